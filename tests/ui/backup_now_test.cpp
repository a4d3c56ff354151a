// The backup window's "立即备份…" against the stand-in through the real driver: the box
// ticked and both server paths shown after a backup, the server's words after a failure, a
// cancel in the middle from the progress area or Esc, the SQL Server 2000 question.
#include "modal_answer.h"
#include "repair/repair_fa.h"
#include "repair/ui/backup_window.h"
#include "repair/ui/modal_repair_windows.h"
#include "shared/ui/qt_compat.h"
#include "support/standin_fixture.h"
#include "window_test.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <filesystem>

using namespace Qt::StringLiterals;

namespace famenu::testing {
namespace {

// Set as both the connection's default database and the state's account database; the tests'
// QMDATA patterns match the backup of this database.
constexpr const char* kAccountDatabase = "QMDATA_001_2008";

template <class T>
T& child(QWidget& window, const QString& name)
{
    // Looks the widget up among the window's descendants by object name. The failure names the
    // widget that was not found.
    T* found = window.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return *found;
}

// Waits, with the window's events running, until the condition holds; false after 20 s.
template <class Condition>
bool waitFor(Condition condition)
{
    // qWaitFor keeps processing events between polls, so the backup's signals reach the window
    // while the test waits.
    return QTest::qWaitFor(condition, 20000);
}

class BackupNowTest : public WindowTest {
protected:
    // Opens a connection to the standin's settings before any test step runs.
    explicit BackupNowTest(StandinConfig config = {}) : standin(std::move(config))
    {
        connection.open(standin.settings());
        connection.setDefaultDatabase(kAccountDatabase);
        state.accountDatabase = kAccountDatabase;
        // Cleared after the connection is set up, so sent() and batches() hold only what the test
        // itself caused.
        standin.clearLog();
    }

    // Shows the window as the repair does and runs the test's steps in it.
    bool showAnd(const std::function<void(BackupWindow&)>& steps)
    {
        // The steps run inside the next BackupWindow shown modally. The handle is kept in a local
        // until confirmBackup has returned, and confirmBackup's result is what the tests read as
        // confirmed: true after 确定, false after 取消.
        const auto answer = answerNextModal<BackupWindow>(steps);
        return ModalRepairWindows(nullptr, repair).confirmBackup();
    }

    // Full paths, sorted. The list is empty when the server has not yet made its backup folder.
    std::vector<std::string> backupFiles() const
    {
        std::vector<std::string> names;
        const auto folder = standin.server().backupFolder();
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A prefix match, so "BACKUP" covers every backup statement, while "BACKUP DATABASE [QMDATA"
    // covers only the account database's.
    bool sent(std::string_view start) const
    {
        const std::vector<std::string> batches = standin.batches();
        return std::any_of(batches.begin(), batches.end(),
                           [&](const std::string& b) { return b.starts_with(start); });
    }

    // Mutable so the const helpers above can call into it.
    mutable StandinFixture standin;
    // Built from the base fixture's state, connection, dates and messages, which the constructor
    // body prepares before any test runs.
    const RepairContext repair{state, connection, dates, messages};
};

TEST_F(BackupNowTest, ABackupTicksTheBoxAndShowsBothServerPaths)
{
    const bool confirmed = showAnd([&](BackupWindow& window) {
        auto& tick = child<QCheckBox>(window, u"Check1"_s);
        auto& files = child<QLabel>(window, u"labBackupFiles"_s);
        EXPECT_FALSE(files.isVisible());
        // Ticked first, so that 确定 would be enabled but for the running backup.
        tick.click();
        // 确定 is enabled here by the tick alone, so the check just after the press shows that it is
        // the running backup that disables it.
        ASSERT_TRUE(child<QPushButton>(window, u"OKButton"_s).isEnabled());
        child<QPushButton>(window, u"cmdBackupNow"_s).click();
        EXPECT_TRUE(child<QProgressBar>(window, u"prgBackup"_s).isVisible());
        EXPECT_FALSE(child<QPushButton>(window, u"OKButton"_s).isEnabled())
            << "the repair could start meanwhile";
        EXPECT_FALSE(tick.isEnabled());
        // The tick being enabled again and checked marks the end of a backup that succeeded.
        ASSERT_TRUE(waitFor([&] { return tick.isEnabled() && tick.isChecked(); }));

        const std::vector<std::string> written = backupFiles();
        // One file for each of the two databases that the backup covers.
        ASSERT_EQ(written.size(), 2u);
        EXPECT_TRUE(files.isVisible());
        EXPECT_FALSE(child<QProgressBar>(window, u"prgBackup"_s).isVisible());
        for (const std::string& file : written)
            EXPECT_TRUE(files.text().contains(QString::fromStdString(file))) << files.text().toStdString();
        EXPECT_TRUE(files.textInteractionFlags() & Qt::TextSelectableByMouse);
        // Every wrapped line of the long paths is inside the window.
        EXPECT_GE(files.height(), files.heightForWidth(files.width()));
        EXPECT_LE(files.geometry().bottom(), window.height());
        EXPECT_TRUE(messages.shown().empty());

        // The user may still take the tick back, as after a tick by hand.
        tick.click();
        // Taking the tick back disables 确定 again; ticking it once more lets 确定 confirm, which
        // shows the tick, not the backup itself, decides.
        EXPECT_FALSE(child<QPushButton>(window, u"OKButton"_s).isEnabled());
        tick.click();
        child<QPushButton>(window, u"OKButton"_s).click();
    });
    EXPECT_TRUE(confirmed);
}

TEST_F(BackupNowTest, ASecondPressWritesTwoMoreFilesAndOverwritesNone)
{
    showAnd([&](BackupWindow& window) {
        auto& press = child<QPushButton>(window, u"cmdBackupNow"_s);
        auto& files = child<QLabel>(window, u"labBackupFiles"_s);
        press.click();
        // Waiting for the label as well as the button makes sure the first backup's paths are
        // already shown before the second press.
        ASSERT_TRUE(waitFor([&] { return press.isEnabled() && files.isVisible(); }));
        const QString first = files.text();
        press.click();
        // The wait is on a change of text because the button alone could read as enabled before
        // the second run has shown its paths. Four files mean the second backup wrote new names
        // and overwrote none.
        ASSERT_TRUE(waitFor([&] { return press.isEnabled() && files.text() != first; }));
        EXPECT_EQ(backupFiles().size(), 4u);
        child<QPushButton>(window, u"CancelButton"_s).click();
    });
}

TEST_F(BackupNowTest, AFullDiskShowsTheServersWordsAndLeavesTheBoxAsItWas)
{
    // The standin answers the system database's backup with this server error instead of running
    // it.
    standin.failWhen(
        "^BACKUP DATABASE \\[QMSYSTEM",
        {3202, 1, 16,
         "Write on \"D:\\Backup\\QMSYSTEM_1.bak\" failed: 112(There is not enough space on the disk.)"});
    const bool confirmed = showAnd([&](BackupWindow& window) {
        auto& press = child<QPushButton>(window, u"cmdBackupNow"_s);
        press.click();
        // The failure is reported through the message box. The window then stays as before: no
        // tick, 确定 disabled, and the press enabled for another try.
        ASSERT_TRUE(waitFor([&] { return !messages.shown().empty(); }));
        EXPECT_FALSE(child<QCheckBox>(window, u"Check1"_s).isChecked());
        EXPECT_FALSE(child<QPushButton>(window, u"OKButton"_s).isEnabled());
        EXPECT_TRUE(press.isEnabled());
        child<QPushButton>(window, u"CancelButton"_s).click();
    });
    EXPECT_FALSE(confirmed);
    ASSERT_EQ(messages.shown().size(), 1u);
    const Message& shown = messages.shown().front();
    EXPECT_EQ(shown.style, MessageStyle::ExclamationOk);
    // The message must quote the server's own text, including the file path it names.
    EXPECT_NE(shown.text.find("There is not enough space on the disk."), std::string::npos) << shown.text;
    EXPECT_NE(shown.text.find("D:\\Backup\\QMSYSTEM_1.bak"), std::string::npos) << shown.text;
}

// After a failed second backup nothing on the window may pass for its result: the first
// backup's paths go, and so does the tick that stood for its files.
TEST_F(BackupNowTest, ASecondBackupThatFailsShowsNoPathsAndNoTick)
{
    const bool confirmed = showAnd([&](BackupWindow& window) {
        auto& press = child<QPushButton>(window, u"cmdBackupNow"_s);
        auto& files = child<QLabel>(window, u"labBackupFiles"_s);
        auto& tick = child<QCheckBox>(window, u"Check1"_s);
        press.click();
        ASSERT_TRUE(waitFor([&] { return press.isEnabled() && files.isVisible(); }));
        ASSERT_TRUE(tick.isChecked());

        // The first backup succeeded and ticked the box; from here on the system database's backup
        // fails.
        standin.failWhen(
            "^BACKUP DATABASE \\[QMSYSTEM",
            {3201, 1, 16, "Cannot open backup device 'x.bak'. Operating system error 5(Access is denied.)."});
        press.click();
        EXPECT_TRUE(waitFor([&] { return !messages.shown().empty(); }));
        EXPECT_FALSE(files.isVisible());
        EXPECT_TRUE(files.text().isEmpty()) << files.text().toStdString();
        EXPECT_FALSE(tick.isChecked());
        EXPECT_FALSE(child<QPushButton>(window, u"OKButton"_s).isEnabled());
        child<QPushButton>(window, u"CancelButton"_s).click();
    });
    EXPECT_FALSE(confirmed);
    ASSERT_EQ(messages.shown().size(), 1u);
    // The single message shown must contain this phrase.
    EXPECT_NE(messages.shown().front().text.find("都没有备份"), std::string::npos)
        << messages.shown().front().text;
}

// A tick by hand after the first backup is the user's own word: a failing second backup
// leaves it.
TEST_F(BackupNowTest, ATickByHandStaysThroughAFailingBackup)
{
    showAnd([&](BackupWindow& window) {
        auto& tick = child<QCheckBox>(window, u"Check1"_s);
        // Ticked before any backup has run, so the tick is the user's own and not the mark of a
        // backup's success.
        tick.click();
        standin.failWhen(
            "^BACKUP DATABASE \\[QMSYSTEM",
            {3201, 1, 16, "Cannot open backup device 'x.bak'. Operating system error 5(Access is denied.)."});
        child<QPushButton>(window, u"cmdBackupNow"_s).click();
        EXPECT_TRUE(waitFor([&] { return !messages.shown().empty(); }));
        EXPECT_TRUE(tick.isChecked());
        child<QPushButton>(window, u"CancelButton"_s).click();
    });
}

// Esc straight after the press, before the backup's thread has done much, if anything. The
// server's time comes late, so that the cancel surely lands before the first backup.
TEST_F(BackupNowTest, AnEscapeInTheFirstMillisecondsCancelsTheBackup)
{
    // The standin answers SELECT GETDATE a second late, so the Esc arrives before any BACKUP
    // statement could be sent.
    standin.delayWhen("^SELECT GETDATE", std::chrono::milliseconds(1000));
    showAnd([&](BackupWindow& window) {
        child<QPushButton>(window, u"cmdBackupNow"_s).click();
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return !messages.shown().empty(); }));
        // Esc cancels the backup and leaves the window open; only 取消 closes it.
        EXPECT_TRUE(window.isVisible());
        child<QPushButton>(window, u"CancelButton"_s).click();
    });
    ASSERT_EQ(messages.shown().size(), 1u);
    const std::string& text = messages.shown().front().text;
    // The message must contain both phrases. No file exists and no BACKUP statement of any kind
    // was sent.
    EXPECT_NE(text.find("备份已取消"), std::string::npos) << text;
    EXPECT_NE(text.find("都没有备份"), std::string::npos) << text;
    EXPECT_TRUE(backupFiles().empty());
    EXPECT_FALSE(sent("BACKUP"));
}

// The three ways a user can cancel a running backup.
enum class CancelBy { ProgressAreaButton, Escape, CloseBox };

class CancelTest : public BackupNowTest, public ::testing::WithParamInterface<CancelBy> {};

TEST_P(CancelTest, CancelsTheRunningBackupAndTheWindowStays)
{
    // The system database's backup is held for 20 s, long enough for any of the three cancels to
    // land while it runs.
    standin.delayWhen("^BACKUP DATABASE \\[QMSYSTEM", std::chrono::milliseconds(20000));
    showAnd([&](BackupWindow& window) {
        auto& progress = child<QProgressBar>(window, u"prgBackup"_s);
        child<QPushButton>(window, u"cmdBackupNow"_s).click();
        // The server's own progress arrives while the window keeps running.
        ASSERT_TRUE(waitFor([&] { return progress.value() > 0; }));
        switch (GetParam()) {
            case CancelBy::ProgressAreaButton:
                child<QPushButton>(window, u"cmdBackupCancel"_s).click();
                break;
            case CancelBy::Escape:
                QTest::keyClick(&window, Qt::Key_Escape);
                break;
            case CancelBy::CloseBox:
                // Closing the window while a backup runs cancels the backup instead of closing the
                // window, as the visibility check below shows.
                window.close();
                break;
        }
        ASSERT_TRUE(waitFor([&] { return !messages.shown().empty(); }));
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(child<QCheckBox>(window, u"Check1"_s).isChecked());
        child<QPushButton>(window, u"CancelButton"_s).click();
    });
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown().front().text.find("备份已取消"), std::string::npos)
        << messages.shown().front().text;
    EXPECT_TRUE(backupFiles().empty());
    // No backup of the account database was sent after the cancel.
    EXPECT_FALSE(sent("BACKUP DATABASE [QMDATA"));
}

// The repair waits behind the window: after a cancelled backup and 取消 nothing of it is sent.
TEST_F(BackupNowTest, ACancelledBackupSendsNothingOfTheRepair)
{
    standin.delayWhen("^BACKUP DATABASE \\[QMDATA", std::chrono::milliseconds(20000));
    // Gives the repair an account, a year and a closed month so it has something to change once it
    // gets past the window.
    state.accountId = "001";
    state.fiscalYear = "2008";
    state.closedMonth = 3;
    // Registered directly, because here it is RepairFA itself that shows the window.
    const auto answer = answerNextModal<BackupWindow>([&](BackupWindow& window) {
        child<QPushButton>(window, u"cmdBackupNow"_s).click();
        // Progress must pass 25 before the cancel is pressed.
        ASSERT_TRUE(waitFor([&] { return child<QProgressBar>(window, u"prgBackup"_s).value() > 25; }));
        child<QPushButton>(window, u"cmdBackupCancel"_s).click();
        ASSERT_TRUE(waitFor([&] { return !messages.shown().empty(); }));
        EXPECT_FALSE(child<QCheckBox>(window, u"Check1"_s).isChecked());
        child<QPushButton>(window, u"CancelButton"_s).click();
    });
    ModalRepairWindows windows(nullptr, repair);
    RepairFA(repair, windows, repairInputs(repair, "2008-03-15"));

    // The only message is the cancel notice, and no update, insert or statement naming
    // fa_VtsObject reached the server.
    EXPECT_EQ(messages.shown().size(), 1u) << "no word of the repair";
    for (const std::string& batch : standin.batches()) {
        EXPECT_FALSE(batch.starts_with("update") || batch.starts_with("insert")) << batch;
        EXPECT_EQ(batch.find("fa_VtsObject"), std::string::npos) << batch;
    }
}

INSTANTIATE_TEST_SUITE_P(BackupNow, CancelTest,
                         ::testing::Values(CancelBy::ProgressAreaButton, CancelBy::Escape,
                                           CancelBy::CloseBox));

class OldServerTest : public BackupNowTest {
protected:
    OldServerTest() : BackupNowTest(oldServer()) {}
    static StandinConfig oldServer()
    {
        StandinConfig config;
        // The standin reports itself as SQL Server 2000.
        config.version = *standin::parseServerVersion("2000");
        return config;
    }
};

TEST_F(OldServerTest, SqlServer2000AsksFirstAndNoSendsNoBackup)
{
    // Answers the first question No and the second Yes.
    messages.answer({MessageAnswer::No, MessageAnswer::Yes});
    showAnd([&](BackupWindow& window) {
        auto& press = child<QPushButton>(window, u"cmdBackupNow"_s);
        press.click();
        // Checked with no wait: after the No, the press sends nothing at all.
        EXPECT_FALSE(sent("BACKUP"));
        press.click();
        // After the Yes, the backup runs and ticks the box when it is done.
        ASSERT_TRUE(waitFor([&] { return child<QCheckBox>(window, u"Check1"_s).isChecked(); }));
        child<QPushButton>(window, u"CancelButton"_s).click();
    });
    ASSERT_EQ(messages.shown().size(), 2u);
    // Both presses asked the same question, in the same style and under the application's title.
    for (const Message& question : messages.shown()) {
        EXPECT_EQ(question.text, kSqlServer2000BackupQuestion);
        EXPECT_EQ(question.style, MessageStyle::YesNoDefaultNo);
        EXPECT_EQ(question.title, kApplicationTitle);
    }
    EXPECT_TRUE(sent("BACKUP DATABASE [QMSYSTEM]"));
}

}  // namespace
}  // namespace famenu::testing
