#pragma once
// The repair's questions as the main window asks them: the month window and the backup
// window, a fresh one shown modally each time.
#include "repair/repair_fa.h"

class QWidget;

namespace famenu {

class ModalRepairWindows final : public RepairWindows {
public:
    // The windows belong to owner; the backup window backs up the account database in
    // context's state over its connection.
    ModalRepairWindows(QWidget* owner, const RepairContext& context) : owner_(owner), context_(context) {}

    std::optional<std::int16_t> chooseClosedMonth(const std::string& latestClosedMonth,
                                                  std::int32_t startMonth) override;
    bool confirmBackup() override;

private:
    QWidget* owner_;
    RepairContext context_;
};

}  // namespace famenu
