// The backup through the real driver against the stand-in: the statements on the wire, two
// new verified files whose paths the history gives, a second backup beside the first, SQL
// Server 2000, and the failures: a full disk, a lost link, a cancel in the middle.
#include "repair/server_backup.h"

#include "support/cancelled_backup.h"
#include "support/standin_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace famenu {
namespace {

using testing::StandinConfig;
using testing::StandinFixture;

constexpr const char* kAccountDatabase = "QMDATA_001_2008";

std::string contents(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ServerBackupTest : public ::testing::Test {
protected:
    explicit ServerBackupTest(StandinConfig config = {}) : standin(std::move(config))
    {
        connection.open(standin.settings());
        connection.setDefaultDatabase(kAccountDatabase);
        standin.clearLog();
    }

    BackupFiles run()
    {
        return backup.run([&](const BackupProgress& progress) { percents.push_back(progress.percent); });
    }

    StandinFixture standin;
    DbConnection connection;
    ServerBackup backup{connection, kAccountDatabase};
    std::vector<int> percents;
};

TEST_F(ServerBackupTest, BacksUpVerifiesAndReadsBothPathsFromTheHistory)
{
    EXPECT_FALSE(backup.shiftsDifferentialBase());
    const BackupFiles files = run();

    const std::filesystem::path folder = standin.server().backupFolder();
    const std::regex name(R"((QMSYSTEM|QMDATA_001_2008)_\d{8}_\d{6}\.bak)");
    EXPECT_EQ(std::filesystem::path(files.systemDatabase).parent_path(), folder);
    EXPECT_EQ(std::filesystem::path(files.accountDatabase).parent_path(), folder);
    EXPECT_TRUE(std::regex_match(std::filesystem::path(files.systemDatabase).filename().string(), name));
    EXPECT_TRUE(
        std::filesystem::path(files.accountDatabase).filename().string().starts_with("QMDATA_001_2008_"));
    EXPECT_TRUE(std::filesystem::exists(files.systemDatabase));
    EXPECT_TRUE(std::filesystem::exists(files.accountDatabase));

    const std::vector<std::string> batches = standin.batches();
    ASSERT_EQ(batches.size(), 7u);
    EXPECT_EQ(batches[0], kServerTimeQuery);
    const std::string systemFile = std::filesystem::path(files.systemDatabase).filename().string();
    const std::string accountFile = std::filesystem::path(files.accountDatabase).filename().string();
    const std::regex backupOf(
        R"(BACKUP DATABASE \[(\w+)\] TO DISK = N'([^']+)' WITH COPY_ONLY, CHECKSUM, NOFORMAT, )"
        R"(INIT, MEDIANAME = N'(\w+)', NAME = N'\3', STATS = 10)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(batches[1], match, backupOf)) << batches[1];
    EXPECT_EQ(match[1], "QMSYSTEM");
    EXPECT_EQ(match[2], systemFile);
    const std::string systemSet = match[3];
    ASSERT_TRUE(std::regex_match(batches[2], match, backupOf)) << batches[2];
    EXPECT_EQ(match[1], kAccountDatabase);
    EXPECT_EQ(match[2], accountFile);
    const std::string accountSet = match[3];
    // The paths the server recorded first, then those very files verified.
    EXPECT_EQ(batches[3], backupHistoryQuery("QMSYSTEM", systemSet));
    EXPECT_EQ(batches[4], backupHistoryQuery(kAccountDatabase, accountSet));
    EXPECT_EQ(batches[5], verifyStatement(files.systemDatabase, true));
    EXPECT_EQ(batches[6], verifyStatement(files.accountDatabase, true));

    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    // The server's own progress came through, not only the steps' starts.
    EXPECT_NE(std::find(percents.begin(), percents.end(), 10 * 25 / 100), percents.end());
}

TEST_F(ServerBackupTest, ASecondBackupWritesTwoNewFilesAndLeavesTheFirstAlone)
{
    const BackupFiles first = run();
    const std::string firstSystem = contents(first.systemDatabase);
    const std::string firstAccount = contents(first.accountDatabase);
    const BackupFiles second = run();

    EXPECT_NE(second.systemDatabase, first.systemDatabase);
    EXPECT_NE(second.accountDatabase, first.accountDatabase);
    EXPECT_EQ(contents(first.systemDatabase), firstSystem);
    EXPECT_EQ(contents(first.accountDatabase), firstAccount);
    EXPECT_TRUE(std::filesystem::exists(second.systemDatabase));
    EXPECT_TRUE(std::filesystem::exists(second.accountDatabase));
}

TEST_F(ServerBackupTest, TheHistoryGivesThisBackupsFileWhenSomeoneElseBackedUpLater)
{
    standin.runScript(
        "INSERT INTO msdb.dbo.backupmediafamily (media_set_id, family_sequence_number, physical_device_name, "
        "device_type) VALUES (900, 1, N'/elsewhere/QMSYSTEM_theirs.bak', 2)\n"
        "INSERT INTO msdb.dbo.backupset (backup_set_id, media_set_id, position, name, database_name, "
        "backup_start_date, backup_finish_date, type, is_copy_only, has_backup_checksums, backup_size) VALUES "
        "(900, 900, 1, N'theirs', N'QMSYSTEM', '2099-01-01 00:00:00', '2099-01-01 00:01:00', 'D', 0, 0, 1)");
    const BackupFiles files = run();
    EXPECT_EQ(std::filesystem::path(files.systemDatabase).parent_path(), standin.server().backupFolder());
    for (const std::string& batch : standin.batches())
        EXPECT_EQ(batch.find("QMSYSTEM_theirs"), std::string::npos) << batch;
}

// Another copy of the tool on another machine, in the same second on the server's clock: it
// finds this copy's real backup file under the name it would write, and must not write over it.
TEST_F(ServerBackupTest, ASecondCopyInTheSameSecondDoesNotWriteOverTheFirstCopysFile)
{
    DbConnection otherConnection;
    otherConnection.open(standin.settings());
    otherConnection.setDefaultDatabase(kAccountDatabase);
    const auto stampOf = [](const std::string& path) {
        const std::string name = std::filesystem::path(path).filename().string();
        return name.substr(name.size() - std::string("20081215_143012.bak").size());
    };
    // Started just after the server's clock turns a second, the other copy reads the same
    // second while this one has written its first file; a slow moment may make them miss.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // "…:31.123": the milliseconds are the last three digits.
        while (std::stoi(standin.readValue(kServerTimeQuery)->substr(20)) > 300)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::optional<BackupFailure> otherFailure;
        bool otherRan = false;
        standin.clearLog();
        const BackupFiles first = backup.run([&](const BackupProgress& progress) {
            if (!progress.step.starts_with("正在备份 QMDATA") || otherRan)
                return;
            otherRan = true;
            ServerBackup other(otherConnection, kAccountDatabase);
            try {
                other.run([](const BackupProgress&) {});
            } catch (const BackupFailure& failure) {
                otherFailure = failure;
            }
        });
        std::vector<std::string> systemBackups;
        for (const std::string& batch : standin.batches())
            if (batch.starts_with("BACKUP DATABASE [QMSYSTEM]"))
                systemBackups.push_back(batch);
        ASSERT_EQ(systemBackups.size(), 2u);
        const std::string firstStamp = stampOf(first.systemDatabase);
        if (systemBackups[1].find(firstStamp) == std::string::npos)
            continue;  // the other copy read the next second: no collision to show
        ASSERT_TRUE(otherFailure) << "the other copy wrote over this copy's file";
        EXPECT_NE(std::string(otherFailure->what()).find("QMSYSTEM 和 QMDATA_001_2008 都没有备份"),
                  std::string::npos)
            << otherFailure->what();
        // This copy's file is its own still: it passed its verification after the other copy.
        EXPECT_TRUE(std::filesystem::exists(first.systemDatabase));
        return;
    }
    FAIL() << "the two copies never read the same second";
}

TEST_F(ServerBackupTest, AFullDiskIsReportedInTheServersWordsWithTheHalfWrittenFile)
{
    standin.failWhen(
        "^BACKUP DATABASE \\[QMDATA\\w*\\] TO DISK = N'([^']+)'",
        {3202, 1, 16, "Write on \"D:\\Backup\\$1\" failed: 112(There is not enough space on the disk.)."});
    try {
        run();
        FAIL() << "no failure";
    } catch (const BackupFailure& failure) {
        const std::string text = failure.what();
        EXPECT_FALSE(failure.cancelled());
        EXPECT_NE(text.find("There is not enough space on the disk."), std::string::npos) << text;
        EXPECT_NE(text.find("QMSYSTEM 已备份到服务器上的文件 QMSYSTEM_"), std::string::npos) << text;
        EXPECT_NE(text.find("写了一半的文件“D:\\Backup\\QMDATA_001_2008_"), std::string::npos) << text;
        EXPECT_NE(text.find("修复还没有开始"), std::string::npos) << text;
    }
    const std::vector<std::string> batches = standin.batches();
    EXPECT_EQ(std::count_if(batches.begin(), batches.end(),
                            [](const std::string& b) { return b.starts_with("RESTORE"); }),
              0);
}

TEST_F(ServerBackupTest, AWriteFailureOnAnotherFileNamesNoHalfWrittenFile)
{
    standin.failWhen(
        "^BACKUP DATABASE \\[QMDATA",
        {3202, 1, 16,
         "Write on \"D:\\Backup\\other.bak\" failed: 112(There is not enough space on the disk.)."});
    try {
        run();
        FAIL() << "no failure";
    } catch (const BackupFailure& failure) {
        const std::string text = failure.what();
        EXPECT_NE(text.find("D:\\Backup\\other.bak"), std::string::npos) << text;  // the server's words
        EXPECT_EQ(text.find("写了一半"), std::string::npos) << text;
    }
}

TEST_F(ServerBackupTest, ALostLinkEndsTheBackupWithTheDriversWords)
{
    standin.dropWhen("^RESTORE VERIFYONLY");
    try {
        run();
        FAIL() << "no failure";
    } catch (const BackupFailure& failure) {
        EXPECT_FALSE(failure.cancelled());
        EXPECT_NE(std::string(failure.what()).find("没有通过校验"), std::string::npos) << failure.what();
    }
}

TEST_F(ServerBackupTest, ACancelInTheMiddleEndsTheRunningBackupAndLeavesNoFile)
{
    standin.delayWhen("^BACKUP DATABASE \\[QMSYSTEM", std::chrono::milliseconds(20000));
    const testing::CancelledBackup cancelled = testing::cancelOnceProgressed(backup);
    ASSERT_TRUE(cancelled.failure) << "no cancel";
    EXPECT_TRUE(cancelled.failure->cancelled()) << cancelled.failure->what();
    EXPECT_NE(std::string(cancelled.failure->what()).find("备份已取消"), std::string::npos)
        << cancelled.failure->what();
    const std::filesystem::path folder = standin.server().backupFolder();
    EXPECT_TRUE(!std::filesystem::exists(folder) || std::filesystem::is_empty(folder));
    // The connection goes on serving.
    EXPECT_EQ(connection.query("SELECT 1 AS one").value(0, "one"), "1");
}

TEST_F(ServerBackupTest, ACancelDuringTheVerificationSaysBothFilesAreWrittenButNotVerified)
{
    standin.delayWhen("^RESTORE VERIFYONLY", std::chrono::milliseconds(20000));
    std::thread canceller;
    std::optional<BackupFailure> failure;
    try {
        backup.run([&](const BackupProgress& progress) {
            if (progress.step.starts_with("正在校验") && !canceller.joinable())
                canceller = std::thread([this] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    backup.cancel();
                });
        });
    } catch (const BackupFailure& caught) {
        failure = caught;
    }
    if (canceller.joinable())
        canceller.join();
    ASSERT_TRUE(failure) << "no cancel";
    const std::string text = failure->what();
    EXPECT_TRUE(failure->cancelled()) << text;
    EXPECT_NE(text.find("两个备份文件都已写好"), std::string::npos) << text;
    EXPECT_NE(text.find("校验被取消"), std::string::npos) << text;
    EXPECT_EQ(text.find("没有备份"), std::string::npos) << text;
    const std::filesystem::path folder = standin.server().backupFolder();
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
}

TEST_F(ServerBackupTest, ACancelBetweenTheTwoBackupsSendsNoSecondBackup)
{
    try {
        backup.run([&](const BackupProgress& progress) {
            if (progress.step.starts_with("正在备份 QMDATA"))
                backup.cancel();
        });
        FAIL() << "the cancel was lost";
    } catch (const BackupFailure& failure) {
        EXPECT_TRUE(failure.cancelled());
        EXPECT_NE(std::string(failure.what()).find("QMSYSTEM 已备份到服务器上的文件"), std::string::npos)
            << failure.what();
    }
    for (const std::string& batch : standin.batches())
        EXPECT_FALSE(batch.starts_with("BACKUP DATABASE [QMDATA")) << batch;
}

// The cancel reaches the server after its last progress message, when the file is whole: the
// driver drops the rest of the reply, the server's word that the backup is done with it.
TEST_F(ServerBackupTest, ACancelAfterTheServerFinishedTheBackupSaysItsFileWasWritten)
{
    std::optional<BackupFailure> failure;
    try {
        backup.run([&](const BackupProgress& progress) {
            if (progress.step == "正在备份 QMSYSTEM…" && progress.percent == 25)
                backup.cancel();
        });
    } catch (const BackupFailure& caught) {
        failure = caught;
    }
    ASSERT_TRUE(failure) << "the cancel was lost";
    const std::string text = failure->what();
    EXPECT_TRUE(failure->cancelled());
    const std::filesystem::path folder = standin.server().backupFolder();
    ASSERT_TRUE(std::filesystem::exists(folder));
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_NE(text.find("已备份到服务器上的文件 " + entry.path().filename().string()), std::string::npos)
            << text;
    }
    EXPECT_NE(text.find("QMDATA_001_2008 没有备份"), std::string::npos) << text;
}

TEST_F(ServerBackupTest, ACancelBeforeTheRunStartsEndsItAndForgetCancelLetsTheNextRun)
{
    backup.cancel();
    try {
        run();
        FAIL() << "the cancel was lost";
    } catch (const BackupFailure& failure) {
        EXPECT_TRUE(failure.cancelled());
        EXPECT_NE(std::string(failure.what()).find("都没有备份"), std::string::npos) << failure.what();
    }
    EXPECT_TRUE(standin.batches().empty());
    backup.forgetCancel();
    EXPECT_NO_THROW(run());
}

// A Chinese installation words every message in Chinese: the progress goes by the numbers.
class ChineseServerBackupTest : public ServerBackupTest {
protected:
    ChineseServerBackupTest() : ServerBackupTest(chineseServer()) {}
    static StandinConfig chineseServer()
    {
        StandinConfig config;
        config.version.language = standin::MessageLanguage::simplifiedChinese;
        return config;
    }
};

TEST_F(ChineseServerBackupTest, TheProgressMovesAndAHalfWrittenFileIsNamed)
{
    run();
    EXPECT_NE(std::find(percents.begin(), percents.end(), 10 * 25 / 100), percents.end());
    EXPECT_NE(std::find(percents.begin(), percents.end(), 25 + 50 * 25 / 100), percents.end());

    standin.failWhen("^BACKUP DATABASE \\[QMSYSTEM\\] TO DISK = N'([^']+)'",
                     {3202, 1, 16, "Write on \"D:\\Backup\\$1\" failed: 112(No space left on device)."});
    try {
        run();
        FAIL() << "no failure";
    } catch (const BackupFailure& failure) {
        const std::string text = failure.what();
        EXPECT_NE(text.find("磁盘空间不足"), std::string::npos) << text;  // the server's own words
        EXPECT_NE(text.find("写了一半的文件“D:\\Backup\\QMSYSTEM_"), std::string::npos) << text;
    }
}

class OldServerBackupTest : public ServerBackupTest {
protected:
    OldServerBackupTest() : ServerBackupTest(oldServer()) {}
    static StandinConfig oldServer()
    {
        StandinConfig config;
        config.version = *standin::parseServerVersion("2000");
        return config;
    }
};

TEST_F(OldServerBackupTest, SqlServer2000GetsAPlainFullBackupWithoutCopyOnlyOrChecksum)
{
    EXPECT_TRUE(backup.shiftsDifferentialBase());
    const BackupFiles files = run();
    EXPECT_TRUE(std::filesystem::exists(files.systemDatabase));
    for (const std::string& batch : standin.batches()) {
        EXPECT_EQ(batch.find("COPY_ONLY"), std::string::npos) << batch;
        EXPECT_EQ(batch.find("CHECKSUM"), std::string::npos) << batch;
    }
}

}  // namespace
}  // namespace famenu
