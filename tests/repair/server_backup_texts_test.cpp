// The backup's statements exactly as sent, and what the tool reads out of the server's
// answers: the time for the file names, the progress, a half-written file.
#include "repair/server_backup.h"

#include <gtest/gtest.h>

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

TEST(ServerBackupTexts, ProgressIsReadFromThePercentMessagesOnly)
{
    EXPECT_EQ(percentProcessed({3211, "[FreeTDS][SQL Server]10 percent processed."}), 10);
    EXPECT_EQ(percentProcessed(
                  {3211, "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]100 percent processed."}),
              100);
    EXPECT_EQ(percentProcessed({4035, "[FreeTDS][SQL Server]Processed 300 pages for database 'QMSYSTEM'."}),
              std::nullopt);
    EXPECT_EQ(percentProcessed({3211, "percent processed."}), std::nullopt);
}

TEST(ServerBackupTexts, AHalfWrittenFileIsTheOneTheServerNames)
{
    EXPECT_EQ(
        halfWrittenFile("[SQL Server]Write on \"D:\\Backup\\QMSYSTEM_1.bak\" failed: 112(There is not enough "
                        "space on the disk.)"),
        "D:\\Backup\\QMSYSTEM_1.bak");
    EXPECT_EQ(halfWrittenFile("Write on 'x.bak' failed"), "x.bak");
    EXPECT_EQ(
        halfWrittenFile("Cannot open backup device 'x.bak'. Operating system error 5(Access is denied.)."),
        std::nullopt);
    EXPECT_EQ(halfWrittenFile("Write on \"unterminated"), std::nullopt);
}

}  // namespace
}  // namespace famenu
