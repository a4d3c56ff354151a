// BACKUP, RESTORE VERIFYONLY and RESTORE through the real driver: the files, what an existing
// file becomes, the progress messages as the work proceeds, a cancel in the middle, the
// release that has no COPY_ONLY, and the msdb history a client reads the paths from.
#include "backup/backup_device.h"
#include "server_test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace standin::test {
namespace {

// Two rows named 笔 and 墨, ordered by id. items() expects them after each restore or refusal, which
// shows that Shop holds what it held when it was backed up.
constexpr const char* kShopScript = R"(CREATE DATABASE Shop
GO
USE Shop
CREATE TABLE Item (id int NOT NULL, name nvarchar(20) NULL)
INSERT INTO Item VALUES (1, N'笔')
INSERT INTO Item VALUES (2, N'墨')
)";

// {set} is replaced with a backup set name. TOP 1 with the newest finish date first picks the
// latest set of that name when several exist.
constexpr const char* kHistoryQuery =
    "SELECT TOP 1 f.physical_device_name FROM msdb.dbo.backupset s JOIN msdb.dbo.backupmediafamily f "
    "ON f.media_set_id = s.media_set_id WHERE s.database_name = N'Shop' AND s.name = N'{set}' "
    "ORDER BY s.backup_finish_date DESC";

// The file name and options are pasted into the statement as given, without any quoting.
std::string backupOf(std::string_view file, std::string_view options)
{
    return "BACKUP DATABASE [Shop] TO DISK = N'" + std::string(file) + "' WITH " + std::string(options);
}

// Keeps what follows the last ']' of each diagnostic. When there is no ']', rfind gives npos, npos
// + 1 wraps to 0, and the whole text is kept.
std::vector<std::string> texts(const Outcome& outcome)
{
    std::vector<std::string> out;
    for (const Diagnostic& d : outcome.diagnostics)
        out.push_back(d.text.substr(d.text.rfind(']') + 1));
    return out;
}

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override { start(currentServerVersion()); }

    // Callable again with another release. The clients are cleared first, so no connection
    // outlives the server it talks to, and the old server is reset before the new one is made.
    // runScript gives a falsy result when the script succeeds.
    void start(const ServerVersion& version)
    {
        clients.clear();
        server.reset();
        ServerOptions options = localOptions();
        options.version = version;
        options.backupDirectory = backupDirectory;
        server = std::make_unique<Server>(options);
        server->start();
        ASSERT_FALSE(server->engine().runScript(kShopScript));
    }

    // Each client is kept behind a unique_ptr, so the reference returned here stays valid as later
    // calls grow the vector.
    OdbcConnection& connect(std::string_view database = "master")
    {
        // The driver speaks the TDS version the server acknowledges, 7.1 for SQL Server 2000.
        auto& client =
            *clients.emplace_back(std::make_unique<OdbcConnection>(connectionTo(*server, database)));
        EXPECT_TRUE(client.connected()) << client.connectOutcome().describe();
        return client;
    }

    // Names are read in id order, and a NULL name comes back as the text NULL.
    std::vector<std::string> items(OdbcConnection& client)
    {
        const Outcome outcome = client.execute("SELECT name FROM Shop..Item ORDER BY id");
        EXPECT_TRUE(outcome.succeeded()) << outcome.describe();
        std::vector<std::string> names;
        for (const auto& row : outcome.resultSets.at(0).rows)
            names.push_back(row.at(0).value_or("NULL"));
        return names;
    }

    // The folder the server actually uses, which is its own temporary folder when backupDirectory
    // is left empty.
    std::filesystem::path folder() const { return server->backupFolder(); }

    std::filesystem::path backupDirectory;  // empty: a temporary folder of the server's own
    std::unique_ptr<Server> server;
    std::vector<std::unique_ptr<OdbcConnection>> clients;
};

TEST_F(BackupTest, ABackupRestoresTheDatabaseAsItWasAndItsPathIsInTheHistory)
{
    OdbcConnection& client = connect();
    const Outcome backup = client.execute(backupOf(
        "shop.bak", "COPY_ONLY, CHECKSUM, NOFORMAT, INIT, MEDIANAME = N'm1', NAME = N'set1', STATS = 25"));
    ASSERT_TRUE(backup.succeeded()) << backup.describe();
    const std::vector<std::string> messages = texts(backup);
    // STATS = 25 yields four progress lines (25, 50, 75 and 100), then the pages line, then the
    // summary, so at least six messages are expected.
    ASSERT_GE(messages.size(), 6u) << backup.describe();
    EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + 4),
              (std::vector<std::string>{"25 percent processed.", "50 percent processed.",
                                        "75 percent processed.", "100 percent processed."}));
    EXPECT_TRUE(messages[4].starts_with("Processed ")) << messages[4];
    EXPECT_TRUE(messages[5].starts_with("BACKUP DATABASE successfully processed ")) << messages[5];
    ASSERT_TRUE(std::filesystem::exists(folder() / "shop.bak"));

    std::string history = kHistoryQuery;
    // 5 is the length of {set}.
    history.replace(history.find("{set}"), 5, "set1");
    const Outcome found = client.execute(history);
    ASSERT_TRUE(found.succeeded()) << found.describe();
    ASSERT_EQ(found.resultSets.at(0).rows.size(), 1u);
    // The history holds the full path inside the folder, not the bare name the client gave.
    EXPECT_EQ(found.resultSets[0].rows[0].at(0), (folder() / "shop.bak").string());

    // Both names become 纸, so only a restore can bring back 笔 and 墨.
    ASSERT_TRUE(client.execute("UPDATE Shop..Item SET name = N'纸'").succeeded());
    const Outcome verified = client.execute("RESTORE VERIFYONLY FROM DISK = N'shop.bak' WITH CHECKSUM");
    ASSERT_TRUE(verified.succeeded()) << verified.describe();
    EXPECT_TRUE(verified.hasNative(3262)) << verified.describe();
    const Outcome restored = client.execute("RESTORE DATABASE [Shop] FROM DISK = N'shop.bak' WITH REPLACE");
    ASSERT_TRUE(restored.succeeded()) << restored.describe();
    EXPECT_EQ(items(client), (std::vector<std::string>{"笔", "墨"}));
}

TEST_F(BackupTest, AnAbsolutePathInTheFolderIsUsedAsGivenAndARestoreCanMakeANewDatabase)
{
    // The full path the history records, as a client reads it back to verify and restore.
    const auto file = std::filesystem::absolute(folder()) / "abs.bak";
    OdbcConnection& client = connect();
    ASSERT_TRUE(client.execute(backupOf(file.string(), "INIT")).succeeded());
    EXPECT_TRUE(std::filesystem::exists(file));
    // Copy does not exist before this, so the restore has to create it, and its two rows show the
    // whole table came along.
    const Outcome restored = client.execute("RESTORE DATABASE [Copy] FROM DISK = N'" + file.string() + "'");
    ASSERT_TRUE(restored.succeeded()) << restored.describe();
    const Outcome copy = client.execute("SELECT COUNT(*) FROM Copy..Item");
    EXPECT_EQ(copy.resultSets.at(0).rows.at(0).at(0), "2");
}

// The server writes and reads in its backup folder only, as a service account allowed nowhere
// else: any other name is a device it cannot open, error 3201 with the operating system's
// error in its text, whether or not a file is there. Numbers as Microsoft documents them
// ("MSSQLSERVER_3201", learn.microsoft.com/sql/relational-databases/errors-events/
// mssqlserver-3201-database-engine-error): 2 the file is not found, 5 access is denied; 8, not
// enough memory, for a file larger than the stand-in reads.
struct DeviceCase {
    const char* name;
    // The placeholder {device} is replaced by the device after that has been expanded.
    const char* statement;  // {device}: the name the client gives
    const char* device;     // {outside}: a folder beside the backup folder, holding a real backup
    // Expected in the error text as a space, the number, then an opening parenthesis, for example
    // " 5(".
    int osError;
};

// Lets gtest print a case by its name.
void PrintTo(const DeviceCase& c, std::ostream* out)
{
    *out << c.name;
}

class DeviceTest : public BackupTest, public ::testing::WithParamInterface<DeviceCase> {
protected:
    // The work folder is keyed by the process id and wiped first, so leftovers from an earlier run
    // cannot skew the checks. backupDirectory must be set before start() so that the server uses
    // work/backup. The planted backup is written inside and then moved outside as real.bak.
    // link.bak points at it, dangling.bak points at a made.bak that does not exist, and huge.bak
    // is a sparse file one byte over kLargestMedia.
    void SetUp() override
    {
        work = std::filesystem::temp_directory_path() / ("standin-device-" + std::to_string(::getpid()));
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work / "outside");
        std::filesystem::create_directories(work / "backup" / "sub");
        backupDirectory = work / "backup";
        start(currentServerVersion());
        // A real backup outside, which a client must neither read, overwrite nor learn of.
        const auto planted = work / "backup" / "planted.bak";
        OdbcConnection& client = connect();
        ASSERT_TRUE(client.execute(backupOf("planted.bak", "FORMAT, MEDIANAME = N'm1'")).succeeded());
        std::filesystem::rename(planted, work / "outside" / "real.bak");
        std::filesystem::create_symlink(work / "outside" / "real.bak", work / "backup" / "link.bak");
        std::filesystem::create_symlink(work / "outside" / "made.bak", work / "backup" / "dangling.bak");
        std::ofstream(work / "backup" / "huge.bak").put('x');
        std::filesystem::resize_file(work / "backup" / "huge.bak", kLargestMedia + 1);  // sparse
    }
    // The clients and the server go down before the folder they use is removed.
    void TearDown() override
    {
        clients.clear();
        server.reset();
        std::filesystem::remove_all(work);
    }

    std::filesystem::path work;
};

TEST_P(DeviceTest, ANameTheServerCannotOpenIsRefusedAndNothingOutsideChanges)
{
    const DeviceCase& c = GetParam();
    std::string device = c.device;
    // 9 is the length of {outside}, which is replaced by the absolute path of the outside folder.
    if (const auto at = device.find("{outside}"); at != std::string::npos)
        device.replace(at, 9, (work / "outside").string());
    std::string statement = c.statement;
    // 8 is the length of {device}.
    statement.replace(statement.find("{device}"), 8, device);
    const auto real = work / "outside" / "real.bak";
    // Size and write time are taken before the statement, so a write through any of the names
    // would show as a change.
    const auto sizeBefore = std::filesystem::file_size(real);
    const auto changedBefore = std::filesystem::last_write_time(real);

    OdbcConnection& client = connect();
    const Outcome outcome = client.execute(statement);
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_TRUE(outcome.hasNative(3201)) << outcome.describe();
    EXPECT_TRUE(outcome.hasNative(3013)) << outcome.describe();
    EXPECT_NE(outcome.describe().find(" " + std::to_string(c.osError) + "("), std::string::npos)
        << "operating system error " << c.osError << ": " << outcome.describe();
    EXPECT_EQ(std::filesystem::file_size(real), sizeBefore);
    EXPECT_EQ(std::filesystem::last_write_time(real), changedBefore);
    // Only real.bak may be in the outside folder. A made.bak there would mean a write went through
    // dangling.bak.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work / "outside"),
                            std::filesystem::directory_iterator()),
              1)
        << "a file was made outside the backup folder";
    // Where ../new.bak would land: work itself, one level above the backup folder.
    EXPECT_FALSE(std::filesystem::exists(work / "new.bak"));
    // Shop still holds its rows, so none of the refused restores replaced it.
    EXPECT_EQ(items(client), (std::vector<std::string>{"笔", "墨"}));
}

constexpr const char* kFormat = "BACKUP DATABASE [Shop] TO DISK = N'{device}' WITH FORMAT, INIT";
constexpr const char* kVerify = "RESTORE VERIFYONLY FROM DISK = N'{device}'";
constexpr const char* kRestore = "RESTORE DATABASE [Shop] FROM DISK = N'{device}' WITH REPLACE";

INSTANTIATE_TEST_SUITE_P(
    OutsideTheFolder, DeviceTest,
    ::testing::Values(DeviceCase{"FormatUpAndOut", kFormat, "../outside/real.bak", 5},
                      DeviceCase{"FormatANewFileUpAndOut", kFormat, "../new.bak", 5},
                      DeviceCase{"FormatAnAbsolutePath", kFormat, "{outside}/real.bak", 5},
                      DeviceCase{"FormatDownThenUpAndOut", kFormat, "sub/../../outside/real.bak", 5},
                      DeviceCase{"FormatThroughALinkOut", kFormat, "link.bak", 5},
                      DeviceCase{"FormatThroughALinkToNothingOutside", kFormat, "dangling.bak", 5},
                      DeviceCase{"FormatAFolder", kFormat, "sub", 5},
                      DeviceCase{"VerifyUpAndOut", kVerify, "../outside/real.bak", 5},
                      DeviceCase{"VerifyAMissingFileUpAndOutAlike", kVerify, "../outside/none.bak", 5},
                      DeviceCase{"VerifyAnAbsolutePath", kVerify, "{outside}/real.bak", 5},
                      DeviceCase{"VerifyADevice", kVerify, "/dev/zero", 5},
                      DeviceCase{"VerifyThroughALinkOut", kVerify, "link.bak", 5},
                      DeviceCase{"VerifyAFolder", kVerify, "sub", 5},
                      DeviceCase{"VerifyAMissingFileInTheFolder", kVerify, "none.bak", 2},
                      DeviceCase{"VerifyAFileLargerThanTheServerReads", kVerify, "huge.bak", 8},
                      DeviceCase{"RestoreUpAndOut", kRestore, "../outside/real.bak", 5},
                      DeviceCase{"RestoreAnAbsolutePath", kRestore, "{outside}/real.bak", 5}),
    [](const auto& row) { return std::string(row.param.name); });

struct ExistingFileCase {
    const char* name;
    // With "backup", the file starts as a real backup set with media name m1; any other text is
    // written into the file as it stands.
    const char* existing;  // "backup": a backup with media name m1; otherwise the file's text
    const char* options;
    // The error number expected when the server refuses, together with 3013; 0 means the backup is
    // expected to succeed.
    int refusal;    // 0: written
    int validSets;  // sets the file holds afterwards
};

void PrintTo(const ExistingFileCase& c, std::ostream* out)
{
    *out << c.name;
}

class ExistingFileTest : public BackupTest, public ::testing::WithParamInterface<ExistingFileCase> {};

TEST_P(ExistingFileTest, IsTreatedAsTheServerTreatsIt)
{
    const ExistingFileCase& c = GetParam();
    OdbcConnection& client = connect();
    const auto file = folder() / "existing.bak";
    // The backup case uses FORMAT so that the file starts with exactly one set.
    if (std::string_view(c.existing) == "backup") {
        ASSERT_TRUE(client.execute(backupOf("existing.bak", "FORMAT, MEDIANAME = N'm1'")).succeeded());
    } else {
        // Needed because no backup has been made yet, so the folder may not exist.
        std::filesystem::create_directories(folder());
        std::ofstream(file) << c.existing;
    }
    const auto sizeBefore = std::filesystem::file_size(file);

    const Outcome outcome = client.execute(backupOf("existing.bak", c.options));
    if (c.refusal != 0) {
        EXPECT_FALSE(outcome.succeeded());
        EXPECT_TRUE(outcome.hasNative(c.refusal)) << outcome.describe();
        EXPECT_TRUE(outcome.hasNative(3013)) << outcome.describe();
        // A refusal must leave the file at its size from before.
        EXPECT_EQ(std::filesystem::file_size(file), sizeBefore) << "the file was written";
        return;
    }
    ASSERT_TRUE(outcome.succeeded()) << outcome.describe();
    // Checks one set past the count as well. For NoinitAppends, with validSets 2, FILE = 1 and 2
    // verify and FILE = 3 must fail. For a refusal case the loop is never reached.
    for (int set = 1; set <= c.validSets + 1; ++set) {
        const Outcome verified = client.execute(
            "RESTORE VERIFYONLY FROM DISK = N'existing.bak' WITH FILE = " + std::to_string(set));
        EXPECT_EQ(verified.succeeded(), set <= c.validSets) << "set " << set << ": " << verified.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(
    FormatInitNoinit, ExistingFileTest,
    ::testing::Values(ExistingFileCase{"NoinitAppends", "backup", "NOINIT, MEDIANAME = N'm1'", 0, 2},
                      ExistingFileCase{"NoinitWithOtherMediaNameIsRefused", "backup",
                                       "NOINIT, MEDIANAME = N'm2'", 4208, 0},
                      ExistingFileCase{"InitOverwritesTheSets", "backup", "INIT, MEDIANAME = N'm1'", 0, 1},
                      ExistingFileCase{"InitWithOtherMediaNameIsRefused", "backup",
                                       "NOFORMAT, INIT, MEDIANAME = N'm2'", 4208, 0},
                      ExistingFileCase{"FormatOverwritesWhateverIsThere", "backup",
                                       "FORMAT, INIT, MEDIANAME = N'm2'", 0, 1},
                      ExistingFileCase{"InitOnAFileThatIsNoBackupIsRefused", "not a backup", "INIT", 3242, 0},
                      ExistingFileCase{"FormatOnAFileThatIsNoBackupWrites", "not a backup", "FORMAT", 0, 1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(BackupTest, ACutFileFailsVerifyAndRestore)
{
    OdbcConnection& client = connect();
    ASSERT_TRUE(client.execute(backupOf("cut.bak", "INIT")).succeeded());
    const auto file = folder() / "cut.bak";
    // Dropping the last 100 bytes leaves a file that exists but is incomplete, which is answered
    // with 3241 rather than the 3201 given for a missing file.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 100);

    const Outcome verified = client.execute("RESTORE VERIFYONLY FROM DISK = N'cut.bak'");
    EXPECT_FALSE(verified.succeeded());
    EXPECT_TRUE(verified.hasNative(3241)) << verified.describe();
    const Outcome restored = client.execute("RESTORE DATABASE [Shop] FROM DISK = N'cut.bak' WITH REPLACE");
    EXPECT_TRUE(restored.hasNative(3241)) << restored.describe();
    EXPECT_EQ(items(client), (std::vector<std::string>{"笔", "墨"}));
    const Outcome missing = client.execute("RESTORE VERIFYONLY FROM DISK = N'nothing.bak'");
    EXPECT_TRUE(missing.hasNative(3201)) << missing.describe();
}

TEST_F(BackupTest, ACancelInTheMiddleLeavesNoFileNoHistoryAndAUsableConnection)
{
    // The three-second delay on the batch gives the client time to cancel after the first progress
    // message arrives.
    server->delayWhen("^BACKUP", std::chrono::milliseconds(3000));
    OdbcConnection& client = connect();
    const Outcome cancelled = client.executeCancellingAfter(
        backupOf("slow.bak", "INIT, NAME = N'slow', STATS = 10"), "10 percent processed.");
    EXPECT_EQ(texts(cancelled).front(), "10 percent processed.") << cancelled.describe();
    EXPECT_FALSE(std::ranges::any_of(texts(cancelled), [](const std::string& t) {
        return t == "100 percent processed.";
    })) << cancelled.describe();
    EXPECT_FALSE(std::filesystem::exists(folder() / "slow.bak"));
    // The cancelled backup must leave no history row, and this query also shows that the same
    // connection still runs statements.
    const Outcome history = client.execute("SELECT COUNT(*) FROM msdb.dbo.backupset WHERE name = N'slow'");
    ASSERT_TRUE(history.succeeded()) << history.describe();
    EXPECT_EQ(history.resultSets.at(0).rows.at(0).at(0), "0");
}

TEST_F(BackupTest, ABackupInsideATransactionIsRefused)
{
    OdbcConnection& client = connect();
    // With autocommit off, the backup runs inside an open transaction.
    ASSERT_TRUE(client.setAutocommit(false).succeeded());
    const Outcome outcome = client.execute(backupOf("tx.bak", "INIT"));
    EXPECT_TRUE(outcome.hasNative(3021)) << outcome.describe();
    client.endTransaction(false);
}

TEST_F(BackupTest, SqlServer2000RefusesCopyOnlyAndChecksumAndTakesAPlainBackup)
{
    // Restarts the server as the 2000 release, and that server runs the Shop script again.
    start(*parseServerVersion("2000"));
    OdbcConnection& client = connect();
    for (const char* option : {"COPY_ONLY", "CHECKSUM"}) {
        const Outcome refused = client.execute(backupOf("old.bak", std::string("INIT, ") + option));
        EXPECT_TRUE(refused.hasNative(155)) << refused.describe();
        EXPECT_NE(refused.describe().find(std::string("'") + option + "' is not a recognized BACKUP option."),
                  std::string::npos)
            << refused.describe();
    }
    // Neither refused statement may create the file.
    EXPECT_FALSE(std::filesystem::exists(folder() / "old.bak"));
    const Outcome plain =
        client.execute(backupOf("old.bak", "NOFORMAT, INIT, MEDIANAME = N'm', NAME = N'n', STATS = 10"));
    ASSERT_TRUE(plain.succeeded()) << plain.describe();
    EXPECT_TRUE(client.execute("RESTORE VERIFYONLY FROM DISK = N'old.bak'").succeeded());
    // On this release, RESTORE also refuses STATS, even though BACKUP took it above.
    const Outcome stats = client.execute("RESTORE VERIFYONLY FROM DISK = N'old.bak' WITH STATS = 10");
    EXPECT_NE(stats.describe().find("'STATS' is not a recognized RESTORE option."), std::string::npos)
        << stats.describe();
}

TEST_F(BackupTest, FaultRulesApplyToBackupsAsToAnyBatch)
{
    // The injected error takes the place of the backup, so no file is written. After clearFaults
    // the same statement succeeds.
    server->failWhen("^BACKUP",
                     {3202, 1, 16, "Write on \"x.bak\" failed: 112(There is not enough space on the disk.)"});
    OdbcConnection& client = connect();
    const Outcome full = client.execute(backupOf("full.bak", "INIT"));
    EXPECT_TRUE(full.hasNative(3202)) << full.describe();
    EXPECT_FALSE(std::filesystem::exists(folder() / "full.bak"));
    server->clearFaults();
    // Dropping the connection on RESTORE VERIFYONLY leaves the driver to report the lost server
    // with its own number.
    server->dropWhen("^RESTORE VERIFYONLY");
    ASSERT_TRUE(client.execute(backupOf("full.bak", "INIT")).succeeded());
    const Outcome lost = client.execute("RESTORE VERIFYONLY FROM DISK = N'full.bak'");
    EXPECT_FALSE(lost.succeeded());
    EXPECT_TRUE(lost.hasNative(20017)) << lost.describe();  // FreeTDS: unexpected EOF from the server
}

}  // namespace
}  // namespace standin::test
