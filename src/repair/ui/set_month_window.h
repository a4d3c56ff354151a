#pragma once
// The month window: the user chooses the latest closed month for the repair.
#include "repair/month_choice.h"
#include "shared/messages.h"

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

class QComboBox;

namespace famenu {

class SetMonthWindow final : public QDialog {
    Q_OBJECT
public:
    // latestClosedMonth: the text the main window shows, selected when it is on the list;
    // startMonth: the first month offered.
    SetMonthWindow(QWidget* owner, const std::string& latestClosedMonth, std::int32_t startMonth,
                   Messages& messages);

    // The window's result is its answer: Accepted when the repair goes on with the month held
    // ("确定" answered Yes, or closed while a month is held), which monthChosen hands over first.
    // "关闭", Esc and the window manager's close all end here.
    void reject() override;

signals:
    // The month the repair goes on with, just before the window closes Accepted.
    void monthChosen(std::int16_t month);

private:
    void buildControls();
    void confirmMonth();
    void closeWith(std::optional<std::int16_t> month);

    MonthChoice choice_;
    Messages& messages_;
    QComboBox* cobMonth_ = nullptr;
};

}  // namespace famenu
