// The repair flow as the main window runs it, with the real month and backup windows.
#include "repair/ui/modal_repair_windows.h"

#include "modal_answer.h"
#include "repair/repair_fa.h"
#include "repair/ui/backup_window.h"
#include "repair/ui/set_month_window.h"
#include "shared/ui/qt_compat.h"
#include "window_test.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace famenu::testing {
namespace {

// Values whose check finds one thing to repair: the month of the accounting date.
PeriodState needingRepair()
{
    return {.startDate = "2008-01-01",
            .latestAccountingDate = "2008-05-31",
            .latestClosedMonth = "3",
            .latestModifiableMonth = "4",
            .latestAccountingPeriod = "4",
            .lastDepreciationPeriod = "3"};
}

class RepairWithWindowsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        state.startMonth = 1;
        // As the login window leaves them: the repair refuses values out of form.
        state.accountId = "001";
        state.fiscalYear = "2008";
        owner = new QWidget;  // a window, so the fixture's tear-down deletes it
        owner->show();
    }

    RepairFlowEnd repair()
    {
        const RepairContext context{state, connection, dates, messages};
        ModalRepairWindows windows(owner, context);
        return runRepairFlow(needingRepair(), windows, context);
    }

    QWidget* owner = nullptr;
};

TEST_F(RepairWithWindowsTest, WhileNoMonthIsChosenTheMonthWindowOfTheOwnerComesAndClosingItStops)
{
    const auto monthAnswer = answerNextModal<SetMonthWindow>([&](SetMonthWindow& month) {
        EXPECT_EQ(month.parentWidget(), owner);
        month.findChild<QPushButton*>(u"cmdClose"_s)->click();
    });

    EXPECT_EQ(repair(), RepairFlowEnd::NoMonthChosen);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(RepairWithWindowsTest, WithAChosenMonthTheQuestionFollowsAtOnceAndNoStops)
{
    state.closedMonth = 3;
    messages.answer({MessageAnswer::No});

    EXPECT_EQ(repair(), RepairFlowEnd::RepairDeclined);

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, kRepairQuestion);
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::YesNo);
    EXPECT_TRUE(visibleWindows<SetMonthWindow>().isEmpty());
    EXPECT_TRUE(visibleWindows<BackupWindow>().isEmpty());
}

TEST_F(RepairWithWindowsTest, TheBackupWindowBelongsToTheOwner)
{
    state.closedMonth = 3;
    const auto backupAnswer = answerNextModal<BackupWindow>([&](BackupWindow& backup) {
        EXPECT_EQ(backup.parentWidget(), owner);
        backup.findChild<QPushButton*>(u"CancelButton"_s)->click();
    });

    repair();

    EXPECT_EQ(messages.texts().back(), kRepairQuestion) << "a cancelled backup says nothing more";
}

}  // namespace
}  // namespace famenu::testing
