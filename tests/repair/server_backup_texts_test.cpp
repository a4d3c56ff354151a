// The backup's statements exactly as sent, and what the tool reads out of the server's
// answers: the time for the file names, the progress, a half-written file.
#include "repair/server_backup.h"

#include <gtest/gtest.h>
#include <optional>

namespace famenu {
namespace {

TEST(ServerBackupTexts, StatementsAreSentExactlySo)
{
    EXPECT_EQ(
        backupStatement("QMSYSTEM", "QMSYSTEM_20081215_143012.bak", "QMSYSTEM_20081215_143012_0a1b2c3d",
                        true),
        "BACKUP DATABASE [QMSYSTEM] TO DISK = N'QMSYSTEM_20081215_143012.bak' WITH COPY_ONLY, CHECKSUM, "
        "NOFORMAT, INIT, MEDIANAME = N'QMSYSTEM_20081215_143012_0a1b2c3d', NAME = "
        "N'QMSYSTEM_20081215_143012_0a1b2c3d', STATS = 10");
    // SQL Server 2000 knows neither COPY_ONLY nor CHECKSUM.
    EXPECT_EQ(backupStatement("QMDATA_001_2008", "a.bak", "a", false),
              "BACKUP DATABASE [QMDATA_001_2008] TO DISK = N'a.bak' WITH NOFORMAT, INIT, MEDIANAME = N'a', "
              "NAME = N'a', STATS = 10");
    EXPECT_EQ(
        backupStatement("we]ird'db", "we]ird'db.bak", "x", false),
        "BACKUP DATABASE [we]]ird'db] TO DISK = N'we]ird''db.bak' WITH NOFORMAT, INIT, MEDIANAME = N'x', "
        "NAME = N'x', STATS = 10");
    EXPECT_EQ(verifyStatement("a.bak", true),
              "RESTORE VERIFYONLY FROM DISK = N'a.bak' WITH CHECKSUM, STATS = 10");
    EXPECT_EQ(verifyStatement("a.bak", false), "RESTORE VERIFYONLY FROM DISK = N'a.bak'");
    EXPECT_EQ(
        backupHistoryQuery("QMSYSTEM", "s'1"),
        "SELECT TOP 1 f.physical_device_name FROM msdb.dbo.backupset s JOIN msdb.dbo.backupmediafamily f "
        "ON f.media_set_id = s.media_set_id WHERE s.database_name = N'QMSYSTEM' AND s.name = N's''1' "
        "ORDER BY s.backup_finish_date DESC");
}

TEST(ServerBackupTexts, TheServersTimeGivesTheStampToTheSecond)
{
    EXPECT_EQ(backupStamp("2008-12-15 14:30:12.347"), "20081215_143012");
    EXPECT_EQ(backupStamp("2008-12-15T14:30:12"), "20081215_143012");
    for (const char* bad :
         {"", "2008-12-15", "2008/12/15 14:30:12", "20x8-12-15 14:30:12", "Dec 15 2008  2:30PM"})
        EXPECT_EQ(backupStamp(bad), std::nullopt) << bad;
}

// By number, in any language: the server words its messages in its installation's language.
TEST(ServerBackupTexts, ProgressIsTheFirstNumberOfMessage3211Only)
{
    struct Case {
        const char* name;
        ServerNotice notice;
        std::optional<int> percent;
    };
    const Case cases[] = {
        {"english", {3211, "[FreeTDS][SQL Server]10 percent processed."}, 10},
        {"chinese", {3211, "[FreeTDS][SQL Server]已处理百分之 30。"}, 30},
        {"driver name with a number",
         {3211, "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]100 percent processed."},
         100},
        {"other number, same words",
         {4035, "[FreeTDS][SQL Server]Processed 20 percent processed."},
         std::nullopt},
        {"no number", {3211, "[FreeTDS][SQL Server]percent processed."}, std::nullopt},
        {"above 100", {3211, "[FreeTDS][SQL Server]250 percent processed."}, std::nullopt},
        {"far above 100", {3211, "[FreeTDS][SQL Server]99999 percent processed."}, std::nullopt},
        {"unclosed prefix", {3211, "[FreeTDS 10 percent processed."}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(percentProcessed(c.notice), c.percent) << c.name;
}

TEST(ServerBackupTexts, AHalfWrittenFileIsNamedOnlyByAWriteFailureOnTheFileAskedFor)
{
    struct Case {
        const char* name;
        ServerNotice notice;
        std::optional<std::string> file;
    };
    const std::string asked = "QMSYSTEM_20081215_143012.bak";
    const Case cases[] = {
        {"english",
         {3202,
          "[SQL Server]Write on \"D:\\Backup\\QMSYSTEM_20081215_143012.bak\" failed: 112(There is not "
          "enough space on the disk.)"},
         "D:\\Backup\\QMSYSTEM_20081215_143012.bak"},
        {"chinese, posix folder",
         {3202,
          "[SQL Server]在 \"/var/backup/QMSYSTEM_20081215_143012.bak\" 上写入失败: 112(磁盘空间不足。)。"},
         "/var/backup/QMSYSTEM_20081215_143012.bak"},
        {"single quotes, no folder", {3202, "Write on 'QMSYSTEM_20081215_143012.bak' failed"}, asked},
        {"another file", {3202, "Write on \"D:\\Backup\\QMDATA_001_2008_x.bak\" failed: 112"}, std::nullopt},
        {"a longer name ending alike",
         {3202, "Write on \"D:\\Backup\\OLD_QMSYSTEM_20081215_143012.bak\" failed"},
         std::nullopt},
        {"the words under another number",
         {3201, "Write on \"D:\\Backup\\QMSYSTEM_20081215_143012.bak\" failed"},
         std::nullopt},
        {"unquoted", {3202, "Write on D:\\Backup\\QMSYSTEM_20081215_143012.bak failed"}, std::nullopt},
        {"unterminated", {3202, "Write on \"QMSYSTEM_20081215_143012.bak"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(halfWrittenFile(c.notice, asked), c.file) << c.name;
}

}  // namespace
}  // namespace famenu
