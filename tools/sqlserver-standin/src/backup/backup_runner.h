#pragma once
// Runs BACKUP DATABASE, RESTORE VERIFYONLY and RESTORE DATABASE on a session, on the
// stand-in's backup files (backup_media.h): progress messages as the work proceeds, the
// client's cancel heard between steps, the history kept in msdb as the server keeps it.
#include "backup/backup_statements.h"
#include "engine/engine.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace standin {

// Where the messages of a running command go, and how it learns of a cancel.
class BackupProgress {
public:
    virtual ~BackupProgress() = default;
    // An informational message, for the client now.
    virtual void message(const ServerMessage& info) = 0;
    // Waits up to `pause` (zero: only looks); true once the client has cancelled.
    virtual bool cancelled(std::chrono::milliseconds pause) = 0;
};

// The command failed with these errors, in the order the server sends them.
class BackupFailed : public std::runtime_error {
public:
    explicit BackupFailed(std::vector<ServerMessage> errors);
    const std::vector<ServerMessage>& errors() const { return errors_; }

private:
    std::vector<ServerMessage> errors_;
};

// The client cancelled; a file being written is gone.
class BackupCancelled : public std::runtime_error {
public:
    BackupCancelled() : std::runtime_error("cancelled") {}
};

struct BackupPlace {
    std::filesystem::path folder;        // where relative file names go, made when first needed;
                                         // no file is read or written outside it
    std::chrono::milliseconds slowness;  // spread over the work: a slow disk
};

// Throws BackupFailed or BackupCancelled.
void runBackupCommand(const BackupCommand& command, Session& session, const BackupPlace& place,
                      BackupProgress& progress);

}  // namespace standin
