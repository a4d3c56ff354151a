#pragma once
// BACKUP DATABASE, RESTORE VERIFYONLY and RESTORE DATABASE, as a client writes them. They
// run beside the batch engine: the server streams their progress and hears a cancel meanwhile.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace standin {

struct BackupStatement {
    std::string database;
    std::string file;  // as written; a relative name goes into the backup folder
    bool copyOnly = false;
    bool checksum = false;
    // What becomes of a file that exists: FORMAT writes a new media header whatever is there;
    // otherwise INIT overwrites the sets and keeps the header, NOINIT appends a set.
    bool format = false;
    bool init = false;
    std::optional<std::string> mediaName;
    std::optional<std::string> setName;
    int stats = 0;  // a progress message every `stats` percent; 0: none
};

struct VerifyStatement {
    std::string file;
    int fileNumber = 1;  // FILE = n: the backup set on the media
    bool checksum = false;
    int stats = 0;
};

struct RestoreStatement {
    std::string database;
    std::string file;
    int fileNumber = 1;
    bool replace = false;  // accepted; the stand-in replaces an existing database either way
    int stats = 0;
};

using BackupCommand = std::variant<BackupStatement, VerifyStatement, RestoreStatement>;

// nullopt when the batch is not one of these three. Throws TsqlError: a syntax error, or
// 155 for an option that SQL Server 2000 (`release2000`) did not have: COPY_ONLY, CHECKSUM,
// and STATS on VERIFYONLY.
std::optional<BackupCommand> parseBackupCommand(std::string_view sql, bool release2000);

}  // namespace standin
