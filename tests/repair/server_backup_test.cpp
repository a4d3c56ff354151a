// The backup through the real driver against the stand-in: the statements on the wire, two
// new verified files whose paths the history gives, a second backup beside the first, SQL
// Server 2000, and the failures: a full disk, a lost link, a cancel in the middle.
#include "repair/server_backup.h"

#include "support/cancelled_backup.h"
#include "support/standin_fixture.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iomanip>
#include <regex>
#include <sstream>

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
    EXPECT_EQ(batches[3], verifyStatement(systemFile, true));
    EXPECT_EQ(batches[4], verifyStatement(accountFile, true));
    EXPECT_EQ(batches[5], backupHistoryQuery("QMSYSTEM", systemSet));
    EXPECT_EQ(batches[6], backupHistoryQuery(kAccountDatabase, accountSet));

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

TEST_F(ServerBackupTest, AFileOfTheSameNameOnTheServerIsNotOverwritten)
{
    // Another program's file where the next backup's name will be: one for this second and
    // the two after it on the server's clock.
    const std::filesystem::path folder = standin.server().backupFolder();
    std::filesystem::create_directories(folder);
    std::tm time{};
    std::istringstream(*standin.readValue("SELECT GETDATE() AS now")) >>
        std::get_time(&time, "%Y-%m-%d %H:%M:%S");
    time.tm_isdst = -1;
    const std::time_t now = std::mktime(&time);
    for (std::time_t second = now; second < now + 3; ++second) {
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", std::localtime(&second));
        std::ofstream(folder / ("QMSYSTEM_" + std::string(stamp) + ".bak")) << "not ours";
    }
    try {
        run();
        FAIL() << "the backup went on over an existing file";
    } catch (const BackupFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("QMSYSTEM 和 QMDATA_001_2008 都没有备份"),
                  std::string::npos)
            << failure.what();
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(contents(entry.path().string()), "not ours") << entry.path();
}

TEST_F(ServerBackupTest, AFullDiskIsReportedInTheServersWordsWithTheHalfWrittenFile)
{
    standin.failWhen(
        "^BACKUP DATABASE \\[QMDATA",
        {3202, 1, 16,
         "Write on \"D:\\Backup\\QMDATA_001_2008_x.bak\" failed: 112(There is not enough space on the disk.)"});
    try {
        run();
        FAIL() << "no failure";
    } catch (const BackupFailure& failure) {
        const std::string text = failure.what();
        EXPECT_FALSE(failure.cancelled());
        EXPECT_NE(text.find("There is not enough space on the disk."), std::string::npos) << text;
        EXPECT_NE(text.find("QMSYSTEM 已备份到服务器上的文件 QMSYSTEM_"), std::string::npos) << text;
        EXPECT_NE(text.find("写了一半的文件“D:\\Backup\\QMDATA_001_2008_x.bak”"), std::string::npos) << text;
        EXPECT_NE(text.find("修复还没有开始"), std::string::npos) << text;
    }
    const std::vector<std::string> batches = standin.batches();
    EXPECT_EQ(std::count_if(batches.begin(), batches.end(),
                            [](const std::string& b) { return b.starts_with("RESTORE"); }),
              0);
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
