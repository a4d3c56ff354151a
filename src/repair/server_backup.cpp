/*
 * Builds the backup, verification and history statements, and reads the server's time and its
 * notices; ServerBackup::run drives them in a fixed order. It reads the server time, makes one
 * stamp and file names for both databases from it, and backs up QMSYSTEM and then the account
 * database. It then reads both full paths from the server's backup history and verifies each file,
 * reporting 0, 25, 50, 75 and 100 percent as the steps begin and end. cancelled_ is shared with
 * cancel() on another thread and is checked before each statement. Any DbError is turned into one
 * BackupFailure whose text says how far the run got.
 */
#include "repair/server_backup.h"

#include "db/db_error.h"
#include "db/sql_literal.h"

#include <random>

namespace famenu {
namespace {

constexpr std::string_view kSystemDatabase = "QMSYSTEM";
constexpr int kStats = 10;
constexpr int kStepShare = 25;  // four statements report progress: two backups, two verifications

// Quotes an identifier by doubling each ']', so a name a]b becomes [a]]b].
std::string bracketed(std::string_view name)
{
    std::string out = "[";
    for (const char c : name)
        out += c == ']' ? std::string("]]") : std::string(1, c);
    return out + "]";
}

// A Unicode string literal: the N prefix before the literal quotedLiteral makes.
std::string national(std::string_view text)
{
    return "N" + quotedLiteral(text);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Eight hex digits that make a media name no earlier file can carry, so that the server
// refuses to write over any file that already has this name.
std::string uniqueSuffix()
{
    // Thirty-two random bits become eight hex digits, most significant nibble first: shift runs
    // 28, 24 and so on down to 0, so the value 0x1f gives "0000001f".
    std::random_device random;
    const unsigned value = random();
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (int shift = 28; shift >= 0; shift -= 4)
        out += kHex[(value >> static_cast<unsigned>(shift)) & 0xFU];
    return out;
}

// Carried by a cancel found between statements, with the driver's own cancel state HY008, so run's
// catch treats both alike.
constexpr std::string_view kCancelledText = "操作已取消。\nThe operation was cancelled.";

}  // namespace

// copyOnly also adds CHECKSUM; without it, as for servers before version 9, the statement has
// neither. STATS makes the server report progress every ten percent.
std::string backupStatement(std::string_view database, std::string_view fileName, std::string_view setName,
                            bool copyOnly)
{
    // INIT with the media name of this backup alone: an existing file of that name has another
    // media name, so the server refuses it instead of overwriting or appending.
    return "BACKUP DATABASE " + bracketed(database) + " TO DISK = " + national(fileName) + " WITH " +
           (copyOnly ? "COPY_ONLY, CHECKSUM, " : "") + "NOFORMAT, INIT, MEDIANAME = " + national(setName) +
           ", NAME = " + national(setName) + ", STATS = " + std::to_string(kStats);
}

std::string verifyStatement(std::string_view fileName, bool sql2005OrLater)
{
    // run passes its copyOnly flag here, so servers that refuse copy-only backups also get the
    // plain VERIFYONLY.
    return "RESTORE VERIFYONLY FROM DISK = " + national(fileName) +
           (sql2005OrLater ? " WITH CHECKSUM, STATS = " + std::to_string(kStats) : "");
}

std::string backupHistoryQuery(std::string_view database, std::string_view setName)
{
    // TOP 1 with the newest finish date: should several sets carry the name, the latest backup's
    // device wins.
    return "SELECT TOP 1 f.physical_device_name FROM msdb.dbo.backupset s JOIN msdb.dbo.backupmediafamily f "
           "ON f.media_set_id = s.media_set_id WHERE s.database_name = " +
           national(database) + " AND s.name = " + national(setName) + " ORDER BY s.backup_finish_date DESC";
}

// Walks the first nineteen characters against the pattern: digits are copied, separators are
// dropped, and the one at position 10 becomes '_'. That gives fourteen digits with '_' after the
// eighth; characters after the nineteenth, such as fractional seconds, are ignored.
std::optional<std::string> backupStamp(std::string_view serverTime)
{
    // yyyy-mm-dd hh:mi:ss
    static constexpr std::string_view kForm = "dddd-dd-dd dd:dd:dd";
    // A shorter text cannot hold the whole pattern.
    if (serverTime.size() < kForm.size())
        return std::nullopt;
    std::string stamp;
    for (std::size_t i = 0; i < kForm.size(); ++i) {
        const char c = serverTime[i];
        if (kForm[i] == 'd') {
            if (!isDigit(c))
                return std::nullopt;
            stamp += c;
        } else if (c != kForm[i] && !(i == 10 && c == 'T')) {
            return std::nullopt;
        } else if (i == 10) {
            stamp += '_';
        }
    }
    return stamp;
}

std::optional<int> percentProcessed(const ServerNotice& notice)
{
    if (notice.number != kPercentProcessedMessage)
        return std::nullopt;
    std::string_view text = notice.text;
    // "[FreeTDS][SQL Server]", "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]"
    while (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        text.remove_prefix(close + 1);
    }
    // The figure is the first run of digits. The loop stops once it has taken a fourth digit, so
    // "100" is taken whole, while "1000" leaves end - start at 4 and is rejected.
    std::size_t start = 0;
    while (start < text.size() && !isDigit(text[start]))
        ++start;
    std::size_t end = start;
    while (end < text.size() && isDigit(text[end]) && end - start <= 3)
        ++end;
    if (start == end || end - start > 3)
        return std::nullopt;
    // At most three digits, so stoi cannot overflow here.
    const int percent = std::stoi(std::string(text.substr(start, end - start)));
    // Three-digit figures from 101 to 999 are no percentage.
    if (percent > 100)
        return std::nullopt;
    return percent;
}

std::optional<std::string> halfWrittenFile(const ServerNotice& notice, std::string_view requestedFile)
{
    // An empty requestedFile would match at every position of the text.
    if (notice.number != kWriteFailedMessage || requestedFile.empty())
        return std::nullopt;
    const std::string_view text = notice.text;
    // The name in quotes whose last part is the file asked for: "D:\Backup\QMSYSTEM_….bak".
    for (std::size_t at = text.find(requestedFile); at != std::string_view::npos;
         at = text.find(requestedFile, at + 1)) {
        const std::size_t after = at + requestedFile.size();
        if (after >= text.size() || (text[after] != '"' && text[after] != '\''))
            continue;
        // When the match starts the text, the search can find only position at itself, which the
        // next check rejects.
        const std::size_t open = text.rfind(text[after], at == 0 ? 0 : at - 1);
        if (open == std::string_view::npos || open >= at)
            continue;
        const std::string_view name = text.substr(open + 1, after - open - 1);
        if (name.size() == requestedFile.size() || name[name.size() - requestedFile.size() - 1] == '\\' ||
            name[name.size() - requestedFile.size() - 1] == '/')
            return std::string(name);
    }
    return std::nullopt;
}

ServerBackup::ServerBackup(DbConnection& connection, std::string accountDatabase)
    : connection_(connection), accountDatabase_(std::move(accountDatabase))
{
}

bool ServerBackup::shiftsDifferentialBase() const
{
    // Servers below version 9 cannot take copy-only backups.
    return connection_.serverMajorVersion() < kFirstCopyOnlyServerVersion;
}

ServerBackup::Names ServerBackup::namesFor(const std::string& database, const std::string& stamp)
{
    // A file name this object already used gets _2, _3 and so on. The name is recorded even when
    // its backup later fails, and the set name adds eight random hex digits to the file's base
    // name.
    std::string base = database + "_" + stamp;
    for (int again = 2; usedFiles_.contains(base + ".bak"); ++again)
        base = database + "_" + stamp + "_" + std::to_string(again);
    usedFiles_.insert(base + ".bak");
    return {database, base + ".bak", base + "_" + uniqueSuffix()};
}

void ServerBackup::throwIfCancelled() const
{
    if (cancelled_)
        throw DbError(std::string(kCancelledText), "HY008", 0);
}

void ServerBackup::runReporting(const std::string& sql, int fromPercent, const std::string& step,
                                const BackupProgressHandler& onProgress, int doneMessage, Outcome& outcome)
{
    // Reset for each statement, so after a failure it holds only the failing statement's notices
    // and done flag.
    outcome = {};
    throwIfCancelled();
    // The step's start is reported before the server answers.
    onProgress({fromPercent, step});
    connection_.executeReporting(sql, [&](const ServerNotice& notice) {
        outcome.messages.push_back(notice);
        if (notice.number == doneMessage)
            outcome.done = true;
        if (const auto percent = percentProcessed(notice))
            onProgress({fromPercent + *percent * kStepShare / 100, step});
    });
}

std::string ServerBackup::pathFromHistory(const Names& names)
{
    throwIfCancelled();
    const ResultSet result = connection_.query(backupHistoryQuery(names.database, names.setName));
    // No row or a NULL path is a DbError; in run it happens before verifying is set, so the
    // failure text says the paths could not be read.
    if (result.rowCount() < 1 || !result.value(0, "physical_device_name")) {
        throw DbError("服务器的备份历史中没有“" + names.setName +
                          "”这次备份。\nThe server's backup history holds no backup \"" + names.setName +
                          "\".",
                      "HY000", 0);
    }
    return *result.value(0, "physical_device_name");
}

bool ServerBackup::recordedInHistory(const Names& names)
{
    try {
        const ResultSet result = connection_.query(backupHistoryQuery(names.database, names.setName));
        // Any row means the server recorded the backup as finished.
        return result.rowCount() > 0;
    } catch (const DbError&) {
        // Unknown: the failure's text stays with what the run knew for certain.
        return false;
    }
}

BackupFiles ServerBackup::run(const BackupProgressHandler& onProgress)
{
    const std::string system(kSystemDatabase);
    // What exists on the server so far: the failure says so, whatever ended the run.
    std::optional<Names> systemNames;
    std::optional<Names> accountNames;
    bool systemWritten = false;
    bool accountWritten = false;
    BackupFiles files;
    bool verifying = false;
    std::string verifiedFile;              // the file whose verification ran when the run ended
    const std::string* writing = nullptr;  // the file a backup statement wrote when the run ended
    Outcome outcome;
    try {
        throwIfCancelled();
        // The same flag later selects the verification form for servers from version 9 on.
        const bool copyOnly = !shiftsDifferentialBase();
        const ResultSet now = connection_.query(kServerTimeQuery);
        const DbValue& time = now.value(0, "now");
        // A NULL time and a time of another form both end the run before any backup, with state
        // 22007.
        const std::optional<std::string> stamp = time ? backupStamp(*time) : std::nullopt;
        if (!stamp)
            throw DbError("服务器的时间“" + time.value_or("NULL") + "”无法读取。", "22007", 0);
        systemNames = namesFor(system, *stamp);
        accountNames = namesFor(accountDatabase_, *stamp);

        // writing points into the optional's own string, and the catch compares it against
        // systemNames->file to tell the two backups apart.
        writing = &systemNames->file;
        runReporting(backupStatement(system, systemNames->file, systemNames->setName, copyOnly), 0,
                     "正在备份 QMSYSTEM…", onProgress, kBackupDoneMessage, outcome);
        systemWritten = true;
        writing = &accountNames->file;
        runReporting(backupStatement(accountDatabase_, accountNames->file, accountNames->setName, copyOnly),
                     kStepShare, "正在备份 " + accountDatabase_ + "…", onProgress, kBackupDoneMessage,
                     outcome);
        accountWritten = true;
        writing = nullptr;
        // The files the server recorded are the ones verified: a careful administrator's order.
        files = {pathFromHistory(*systemNames), pathFromHistory(*accountNames)};
        verifying = true;
        for (const std::string* path : {&files.systemDatabase, &files.accountDatabase}) {
            verifiedFile = *path;
            runReporting(verifyStatement(*path, copyOnly),
                         path == &files.systemDatabase ? 2 * kStepShare : 3 * kStepShare,
                         "正在校验 " + *path + "…", onProgress, kBackupSetValidMessage, outcome);
        }
        onProgress({100, "备份完成。"});
        return files;
    } catch (const DbError& error) {
        // A cancel counts when the flag is set or when the driver reports HY008 for a cancel it
        // carried out.
        const bool cancelled = cancelled_ || error.sqlState() == "HY008";
        // A cancel that came after the server had finished the backup leaves its file written.
        // The driver drops what the server sent after the cancel, its word that the backup was
        // done with it: the server's history then says whether it was.
        if (writing != nullptr && cancelled && !outcome.done)
            outcome.done = recordedInHistory(writing == &systemNames->file ? *systemNames : *accountNames);
        // A backup whose done message came, or that the history shows, counts as written even
        // though its statement then failed.
        if (writing != nullptr && outcome.done) {
            if (writing == &systemNames->file)
                systemWritten = true;
            else
                accountWritten = true;
            writing = nullptr;
        }
        // Too late: the server had verified both files.
        if (verifying && outcome.done && verifiedFile == files.accountDatabase) {
            onProgress({100, "备份完成。"});
            return files;
        }
        std::string notDone;
        // The branches follow the run's order: nothing written, only QMSYSTEM, both written but no
        // paths, a verification cancelled, a verification failed.
        if (!systemWritten) {
            notDone = "QMSYSTEM 和 " + accountDatabase_ + " 都没有备份。\nNeither QMSYSTEM nor " +
                      accountDatabase_ + " was backed up.";
        } else if (!accountWritten) {
            notDone = "QMSYSTEM 已备份到服务器上的文件 " + systemNames->file + "，但 " + accountDatabase_ +
                      " 没有备份。\nQMSYSTEM was backed up to " + systemNames->file + " on the server, but " +
                      accountDatabase_ + " was not.";
        } else if (!verifying) {
            notDone =
                "两个备份文件都已写好（" + systemNames->file + "、" + accountNames->file +
                "，在服务器的默认备份文件夹中），但没能从服务器的备份历史中读到它们的完整路径，它们也没有经过校验。\n"
                "Both files were written, but their full paths could not be read from the server's backup history, "
                "and they were not verified.";
        } else if (cancelled && !outcome.done) {
            notDone = "两个备份文件都已写好（" + files.systemDatabase + "、" + files.accountDatabase +
                      "），但校验被取消，不能当作可靠的备份。\nBoth files were written (" +
                      files.systemDatabase + ", " + files.accountDatabase +
                      "), but their verification was cancelled: they cannot be relied on.";
        } else {
            notDone = "两个备份文件都已写好，但 " + verifiedFile +
                      " 没有通过校验，不能当作可靠的备份。\nBoth files were written, but " + verifiedFile +
                      " did not pass the verification and cannot be relied on.";
        }
        std::string text = std::string(cancelled ? "备份已取消。" : "备份没有完成。") + "\n" + notDone +
                           "\n\n服务器的回答 (the server's answer):\n" + error.what();
        for (const ServerNotice& message : outcome.messages) {
            // Only the file being written can be half-written; after both backups writing is null
            // and no notice is searched. The first match ends the search.
            const auto file = writing != nullptr ? halfWrittenFile(message, *writing) : std::nullopt;
            if (!file)
                continue;
            text += "\n\n服务器留下了写了一半的文件“" + *file +
                    "”，它不能用于恢复，可以删除。\nThe server left a half-written file \"" + *file +
                    "\"; it cannot be restored and may be deleted.";
            break;
        }
        // The backup runs before any repair statement, so each failure adds this line.
        text +=
            "\n\n修复还没有开始，账套数据没有任何改动。\nThe repair has not started; the data is unchanged.";
        throw BackupFailure(text, cancelled);
    }
}

void ServerBackup::cancel()
{
    // The flag comes first, so a statement about to start after the driver's cancel is stopped by
    // throwIfCancelled.
    cancelled_ = true;
    connection_.cancel();
}

void ServerBackup::forgetCancel()
{
    // Clears both the flag and the driver's cancel state.
    cancelled_ = false;
    connection_.forgetCancel();
}

}  // namespace famenu
