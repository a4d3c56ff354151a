// The backup's cancel under Wine: SQLCancel from another thread while SQLExecDirectW runs on
// this one, through Wine's odbc32 to the host's unixODBC and FreeTDS. Were the cancel lost on
// the way, the backup would finish and the window's 取消 would be a lie. scripts/test-windows.sh
// starts the stand-in that backs up QMSYSTEM slowly and names it in
// FAMENU_WINE_TEST_SERVER_SLOWBACKUP.
#include "db/db_connection.h"
#include "login/login_connection.h"
#include "repair/server_backup.h"
#include "support/cancelled_backup.h"
#include "support/scripted_messages.h"
#include "wine_standin.h"

#include <gtest/gtest.h>
#include <string>

namespace famenu {
namespace {

TEST(WineServerBackup, ACancelFromAnotherThreadEndsTheRunningBackupAndTheConnectionGoesOn)
{
    const auto standin = testing::wineStandin("FAMENU_WINE_TEST_SERVER_SLOWBACKUP");
    if (!standin)
        GTEST_SKIP() << "no stand-in: scripts/test-windows.sh starts it";
    testing::ScriptedMessages messages;
    DbConnection connection;
    ASSERT_TRUE(OpenDbConnection(connection, standin->server, "SA", standin->password, messages));
    connection.setDefaultDatabase("QMDATA_001_2008");
    ServerBackup backup(connection, "QMDATA_001_2008");

    // Cancelled once the server has said how far it is: the progress crossed the bridge too.
    const testing::CancelledBackup cancelled = testing::cancelOnceProgressed(backup);
    EXPECT_TRUE(cancelled.progressed) << "no progress message arrived";
    ASSERT_TRUE(cancelled.failure) << "the backup ran to its end";
    EXPECT_TRUE(cancelled.failure->cancelled()) << cancelled.failure->what();
    EXPECT_NE(std::string(cancelled.failure->what()).find("备份已取消"), std::string::npos)
        << cancelled.failure->what();

    // The server finished no backup, and the connection still serves.
    EXPECT_EQ(connection.query("SELECT COUNT(*) AS sets FROM msdb.dbo.backupset").value(0, "sets"), "0");
    CloseDbConnection(connection);
}

}  // namespace
}  // namespace famenu
