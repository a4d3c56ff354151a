#pragma once
// The backup the backup window takes on the server before a repair: QMSYSTEM and the account
// database, one new file each in the server's own backup folder, the full path of each read
// back from the server's backup history, and the file at that path verified.
#include "db/db_connection.h"

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace famenu {

// Up to SQL Server 2000 (8.x) a backup cannot be copy-only: a full backup there becomes the
// base of the server's later differential backups.
inline constexpr int kFirstCopyOnlyServerVersion = 9;

inline constexpr std::string_view kSqlServer2000BackupQuestion =
    "服务器是 SQL Server 2000，它的备份不能设为“仅复制”。在它上面做的完整备份会成为服务器以后差异备份的基准："
    "此后服务器按计划做的差异备份将以这次备份为起点，恢复那些差异备份时就需要这次的备份文件。\n"
    "如果服务器有计划的差异备份，请选“否”，请数据库管理员备份。\n是否仍要在服务器上备份？\n\n"
    "The server is SQL Server 2000, which cannot take a copy-only backup. A full backup taken there becomes "
    "the base of the server's later differential backups: they will build on this backup, and restoring them "
    "will need its file.\nIf the server has scheduled differential backups, answer No and ask its "
    "administrator for the backup.\nBack up on the server anyway?";

// How far the backup is, for the window.
struct BackupProgress {
    int percent = 0;   // of the whole: both backups and both verifications
    std::string step;  // what runs now, for the user
};
using BackupProgressHandler = std::function<void(const BackupProgress&)>;

// The two files as the server wrote them, full paths on the server.
struct BackupFiles {
    std::string systemDatabase;
    std::string accountDatabase;
};

// The backup did not end in two verified files. what() is the whole text for the user: the
// server's own words, what was not done, and a half-written file when the server names one.
class BackupFailure : public std::runtime_error {
public:
    BackupFailure(const std::string& text, bool cancelled) : std::runtime_error(text), cancelled_(cancelled)
    {
    }
    bool cancelled() const { return cancelled_; }

private:
    bool cancelled_;
};

// The statements, exactly as they are sent. fileName is relative, so the server puts the file
// into its own default backup folder; setName names the media and the backup set alike.
std::string backupStatement(std::string_view database, std::string_view fileName, std::string_view setName,
                            bool copyOnly);
// SQL Server 2000's VERIFYONLY takes neither CHECKSUM nor STATS.
std::string verifyStatement(std::string_view fileName, bool sql2005OrLater);
std::string backupHistoryQuery(std::string_view database, std::string_view setName);
inline constexpr std::string_view kServerTimeQuery = "SELECT GETDATE() AS now";

// "20081215_143012" from the server's "2008-12-15 14:30:12.345"; nullopt for another form.
std::optional<std::string> backupStamp(std::string_view serverTime);
// The server's messages by number: they are worded in the server's language.
inline constexpr int kPercentProcessedMessage = 3211;  // "N percent processed."
inline constexpr int kBackupDoneMessage = 3014;        // the backup is written
inline constexpr int kBackupSetValidMessage = 3262;    // the verification passed
inline constexpr int kWriteFailedMessage = 3202;       // "Write on "…" failed"

// The figure of a progress message (its text's first number, after the drivers' bracketed
// prefixes); nullopt for any other message or a figure that is no percentage.
std::optional<int> percentProcessed(const ServerNotice& notice);
// The file a failed write left behind, as the server names it, when that is the very file
// asked for (requestedFile, relative: the server names it with its folder).
std::optional<std::string> halfWrittenFile(const ServerNotice& notice, std::string_view requestedFile);

class ServerBackup {
public:
    // connection: open on the account database, used by nothing else while run() runs.
    ServerBackup(DbConnection& connection, std::string accountDatabase);

    // True when the server keeps no copy-only backups: ask the user first. Throws DbError.
    bool shiftsDifferentialBase() const;
    // Backs up, reads the paths and verifies those files; progress is reported on the calling
    // thread. A cancel() that came before it, since forgetCancel(), ends it at once.
    // Throws BackupFailure; nothing else.
    BackupFiles run(const BackupProgressHandler& onProgress);
    // From another thread: ends the statement that runs, and the run with it.
    void cancel();
    // Before a new run starts, on the thread that may cancel it: an earlier cancel is over.
    void forgetCancel();

private:
    struct Names {
        std::string database;
        std::string file;     // relative, "QMSYSTEM_20081215_143012.bak"
        std::string setName;  // the media and set name, unique to this backup
    };

    Names namesFor(const std::string& database, const std::string& stamp);
    // What one statement's reply said, kept when it fails.
    struct Outcome {
        bool done = false;  // the server said its work was done, even where a cancel then came
        std::vector<ServerNotice> messages;
    };

    void throwIfCancelled() const;
    void runReporting(const std::string& sql, int fromPercent, const std::string& step,
                      const BackupProgressHandler& onProgress, int doneMessage, Outcome& outcome);
    std::string pathFromHistory(const Names& names);
    // After a cancel: whether the server finished this backup all the same. Never throws.
    bool recordedInHistory(const Names& names);

    DbConnection& connection_;
    std::string accountDatabase_;
    std::set<std::string> usedFiles_;  // a second backup in the same second never reuses a name
    std::atomic<bool> cancelled_ = false;
};

}  // namespace famenu
