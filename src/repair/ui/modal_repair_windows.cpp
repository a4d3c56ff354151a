#include "repair/ui/modal_repair_windows.h"

#include "repair/ui/backup_window.h"
#include "repair/ui/set_month_window.h"

namespace famenu {

std::optional<std::int16_t> ModalRepairWindows::chooseClosedMonth(const std::string& latestClosedMonth,
                                                                  std::int32_t startMonth)
{
    std::optional<std::int16_t> chosen;
    auto* window = new SetMonthWindow(owner_, latestClosedMonth, startMonth, context_.messages);
    QObject::connect(window, &SetMonthWindow::monthChosen, [&chosen](std::int16_t month) { chosen = month; });
    window->exec();  // gone when it returns
    return chosen;
}

bool ModalRepairWindows::confirmBackup()
{
    auto* window =
        new BackupWindow(owner_, context_.connection, context_.state.accountDatabase, context_.messages);
    return window->exec() == QDialog::Accepted;
}

}  // namespace famenu
