// What a client reads the backup history with: TOP, one inner JOIN with qualified and
// ambiguous columns, GETDATE(); and the msdb tables every engine starts with.
#include "engine_test_support.h"

#include <gtest/gtest.h>

namespace standin::testing {
namespace {

class JoinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runScriptOk(*engine_, R"(USE msdb
INSERT INTO backupmediafamily (media_set_id, family_sequence_number, physical_device_name) VALUES (1, 1, N'/b/one.bak')
INSERT INTO backupmediafamily (media_set_id, family_sequence_number, physical_device_name) VALUES (2, 1, N'/b/two.bak')
INSERT INTO backupset (backup_set_id, media_set_id, name, database_name, backup_finish_date)
  VALUES (1, 1, N'a', N'QMSYSTEM', '2008-01-01 10:00:00')
INSERT INTO backupset (backup_set_id, media_set_id, name, database_name, backup_finish_date)
  VALUES (2, 2, N'a', N'QMSYSTEM', '2008-01-02 10:00:00')
)");
        session_ = engine_->openSession("master");
    }

    std::unique_ptr<Engine> engine_ = makeSqliteEngine();
    std::unique_ptr<Session> session_;
};

TEST_F(JoinTest, TheNewestBackupsFileComesFirstThroughTheJoin)
{
    EXPECT_EQ(
        query(
            *session_,
            "SELECT TOP 1 f.physical_device_name FROM msdb.dbo.backupset s JOIN msdb.dbo.backupmediafamily f "
            "ON f.media_set_id = s.media_set_id WHERE s.database_name = N'qmsystem' AND s.name = N'a' "
            "ORDER BY s.backup_finish_date DESC"),
        (Rows{{"'/b/two.bak'"}}));
    EXPECT_EQ(
        query(*session_,
              "SELECT TOP (5) backupset.backup_set_id, physical_device_name FROM msdb..backupset INNER JOIN "
              "msdb..backupmediafamily ON backupmediafamily.media_set_id = backupset.media_set_id "
              "ORDER BY 1"),
        (Rows{{"1", "'/b/one.bak'"}, {"2", "'/b/two.bak'"}}));
}

TEST_F(JoinTest, AColumnOfBothTablesMustBeQualified)
{
    const BatchResult result = session_->execute(
        "SELECT media_set_id FROM msdb.dbo.backupset s JOIN msdb.dbo.backupmediafamily f ON f.media_set_id = "
        "s.media_set_id");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->number, 209);
    const BatchResult unbound = session_->execute(
        "SELECT x.name FROM msdb.dbo.backupset s JOIN msdb.dbo.backupmediafamily f ON f.media_set_id = s.media_set_id");
    ASSERT_TRUE(unbound.error);
    EXPECT_EQ(unbound.error->number, 4104);
}

TEST_F(JoinTest, GetdateIsADatetimeOfToday)
{
    const StatementResult result = runOk(*session_, "SELECT GETDATE() AS now");
    ASSERT_TRUE(result.columns);
    EXPECT_EQ((*result.columns)[0].type, SqlType::DateTime);
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(result.rows[0][0]).size(), 23u);  // 2008-01-02 10:00:00.000
}

}  // namespace
}  // namespace standin::testing
