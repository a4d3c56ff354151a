#pragma once
// The stand-in's backup files: a media header, then backup sets, each a copy of one
// database's SQLite image with its size and SHA-256, so that verify and restore can tell a
// whole set from a cut or damaged one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace standin {

using Image = std::vector<std::uint8_t>;

struct BackupSetHeader {
    std::string database;
    std::string name;
    bool copyOnly = false;
    bool checksum = false;
};

struct BackupSet {
    BackupSetHeader header;
    Image image;
};

struct BackupMedia {
    std::string mediaName;
    std::vector<BackupSet> sets;
};

// What a file holds: nullopt when it is no backup media of the stand-in at all.
// std::runtime_error for a set that is cut short or whose checksum does not match.
std::optional<BackupMedia> readBackupMedia(const std::filesystem::path& file);

// The bytes of the media header, and of a set's header, which its image follows in the file.
std::vector<std::uint8_t> encodeMediaHeader(const std::string& mediaName);
std::vector<std::uint8_t> encodeSetHeader(const BackupSetHeader& header, const Image& image);

}  // namespace standin
