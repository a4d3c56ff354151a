#pragma once
// The month window: the user chooses the latest closed month for the repair.
#include <QDialog>
#include <string>

#include "repair/repair_flow.h"

class QComboBox;

namespace famenu {

class SetMonthWindow final : public QDialog {
    Q_OBJECT
public:
    // latestClosedMonth: the text the main window shows, selected when it is on the list.
    SetMonthWindow(QWidget* owner, const std::string& latestClosedMonth);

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
    void chooseClosedMonth() override;

private:
    QWidget* owner_;
    std::string latestClosedMonth_;
};

}  // namespace famenu
