#pragma once
// The month window: the user chooses the latest closed month for the repair.
#include "repair/repair_flow.h"

#include <QDialog>
#include <string>

class QComboBox;

namespace famenu {

class SetMonthWindow final : public QDialog {
    Q_OBJECT
public:
    // latestClosedMonth: the text the main window shows, selected when it is on the list.
    SetMonthWindow(QWidget* owner, const std::string& latestClosedMonth);

    // The window's result is its answer: Accepted when the repair goes on with the month in
    // AppState's closedMonth ("确定" answered Yes, or closed while a month is held).
    // "关闭", Esc and the window manager's close all end here.
    void reject() override;

private:
    void buildControls();
    void confirmMonth();

    QComboBox* cobMonth_ = nullptr;
};

// Shows a fresh month window modally each time the repair flow asks.
class ModalMonthWindow final : public MonthWindow {
public:
    ModalMonthWindow(QWidget* owner, std::string latestClosedMonth)
        : owner_(owner), latestClosedMonth_(std::move(latestClosedMonth))
    {
    }
    bool chooseClosedMonth() override;

private:
    QWidget* owner_;
    std::string latestClosedMonth_;
};

}  // namespace famenu
