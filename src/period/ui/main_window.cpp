#include "period/ui/main_window.h"

#include "period/check_period_state.h"
#include "period/load_period_state.h"
#include "shared/handler_guard.h"
#include "shared/ui/controls.h"
#include "shared/ui/fonts.h"
#include "shared/ui/qt_compat.h"
#include "shared/ui/system_colours.h"
#include "shared/ui/text_conversion.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace famenu {
namespace {

constexpr int kToolbarHeightTwips = 570;

struct ToolbarButton {
    QString key;
    QString caption;
    QString picture;
};

QLabel* addValueLabel(QWidget& window, const QString& name, const QString& text, const TwipsRect& box)
{
    QLabel* label = addLabel(window, name, text, box);
    label->setFont(songFont(12));
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return label;
}

}  // namespace

MainWindow::MainWindow(DbConnection& connection, AppState& state, Messages& messages,
                       const RegionalDates& dates, RunRepair runRepair, UndoRepair undoRepair)
    : connection_(connection),
      state_(state),
      messages_(messages),
      dates_(dates),
      runRepair_(std::move(runRepair)),
      undoRepair_(std::move(undoRepair))
{
    setUpWindow(*this, Qt::Window, u"frmMain"_s, u"固定资产菜单恢复工具"_s, u":/pictures/main_icon.png"_s);
    setBackgroundColour(*this, captionTextColour());
    resizeClientInTwips(*this, 7185, 4815);
    buildControls();
    centreOnScreen(*this);
}

void MainWindow::buildControls()
{
    addPicture(*this, u"Image1"_s, u":/pictures/background.png"_s, {-30, -360, 8100, 5205});
    buildToolbar();

    QLabel* notice =
        addLabel(*this, u"Label2"_s, u"重要提示：使用前务必做好数据备份！"_s, {1380, 1050, 4335, 240});
    notice->setFont(songFont(12, true));
    setTextColour(*notice, Qt::red);
    notice->adjustSize();

    addValueLabel(*this, u"Label4"_s, u"开始使用日期："_s, {450, 1770, 1725, 255});
    txtdStartDate_ = addValueBox(u"txtdStartDate"_s, {2310, 1740, 1275, 315});
    addValueLabel(*this, u"Label5"_s, u"最新会计日期："_s, {3960, 1770, 1725, 255});
    lblFANewDate_ = addValueBox(u"lblFANewDate"_s, {5760, 1740, 1275, 315});
    addValueLabel(*this, u"Label1"_s, u"最新已结账月份："_s, {240, 2415, 1935, 255});
    lblCloseM_ = addValueBox(u"lblCloseM"_s, {2310, 2385, 1275, 315});
    addValueLabel(*this, u"Label3"_s, u"最新可修改月份："_s, {3660, 2415, 2025, 255});
    lblModifyM_ = addValueBox(u"lblModifyM"_s, {5760, 2385, 1275, 315});
    addValueLabel(*this, u"Label7"_s, u"最后分配折旧期间："_s, {0, 3060, 2175, 255});
    lblFPPeriod_ = addValueBox(u"lblFPPeriod"_s, {2310, 3030, 1275, 315});
    addValueLabel(*this, u"Label6"_s, u"最新会计期间："_s, {3990, 3060, 1695, 255});
    lblFANewPeriod_ = addValueBox(u"lblFANewPeriod"_s, {5760, 3030, 1275, 315});

    QPushButton* checkButton = addButton(*this, u"cmdCheck"_s, u"检测"_s, {3810, 4290, 915, 375});
    QPushButton* repairButton = addButton(*this, u"cmdRepair"_s, u"修复"_s, {5010, 4290, 915, 375});
    QPushButton* exitButton = addButton(*this, u"cmdExit"_s, u"退出"_s, {6210, 4290, 915, 375});
    connect(checkButton, &QPushButton::clicked, this, &MainWindow::check);
    connect(repairButton, &QPushButton::clicked, this, &MainWindow::repair);
    connect(exitButton, &QPushButton::clicked, this, &MainWindow::exitRequested);
}

void MainWindow::buildToolbar()
{
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(u"Toolbar1"_s);
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize({16, 16});
    placeInTwips(*toolbar_, {0, 0, 7185, kToolbarHeightTwips});

    const ToolbarButton buttons[] = {
        {u"LOGIN"_s, u"登陆"_s, u":/pictures/toolbar_login.png"_s},
        {u"CHECK"_s, u"检测"_s, u":/pictures/toolbar_check.png"_s},
        {u"REP"_s, u"修复"_s, u":/pictures/toolbar_repair.png"_s},
        {u"EXIT"_s, u"退出"_s, u":/pictures/toolbar_exit.png"_s},
        {u"ALL"_s, u"全部检测"_s, u":/pictures/toolbar_check_all.png"_s},
        {u"UNDO"_s, u"撤销修复"_s, u":/pictures/toolbar_undo.png"_s},
    };
    for (const ToolbarButton& button : buttons) {
        QAction* action = toolbar_->addAction(QIcon(button.picture), button.caption);
        action->setObjectName(button.key);
        if (button.key == u"UNDO")
            undoAction_ = action;
    }
    refreshUndo();
    connect(toolbar_, &QToolBar::actionTriggered, this,
            [this](QAction* action) { onToolbarKey(action->objectName()); });
}

QLineEdit* MainWindow::addValueBox(const QString& name, const TwipsRect& box)
{
    auto* valueBox = new QLineEdit(this);
    valueBox->setObjectName(name);
    valueBox->setReadOnly(true);
    placeInTwips(*valueBox, box);
    return valueBox;
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    // The toolbar is aligned to the top edge and spans the window's width.
    toolbar_->resize(width(), toolbar_->height());
    QWidget::resizeEvent(event);
}

MainWindow::Load MainWindow::load()
{
    bool valueMissing = false;
    const bool read = runHandler(messages_, [&] {
        const PeriodLoad loaded =
            LoadPeriodState(connection_, state_.accountId, state_.fiscalYear, dates_, messages_);
        showState(loaded.state);
        if (loaded.startMonth)
            state_.startMonth = *loaded.startMonth;
        valueMissing = loaded.valueMissing;
        if (!valueMissing)
            state_.closedMonth = 0;
    });
    if (!read)
        return Load::Failed;
    refreshUndo();
    return valueMissing ? Load::ValueMissing : Load::Done;
}

void MainWindow::onToolbarKey(const QString& key)
{
    if (key == u"LOGIN")
        emit logInAgainRequested();
    else if (key == u"CHECK")
        check();
    else if (key == u"REP")
        repair();
    else if (key == u"EXIT")
        emit exitRequested();
    else if (key == u"ALL")
        emit surveyRequested();
    else if (key == u"UNDO")
        undo();
}

PeriodState MainWindow::shownState() const
{
    return {.startDate = toUtf8(txtdStartDate_->text()),
            .latestAccountingDate = toUtf8(lblFANewDate_->text()),
            .latestClosedMonth = toUtf8(lblCloseM_->text()),
            .latestModifiableMonth = toUtf8(lblModifyM_->text()),
            .latestAccountingPeriod = toUtf8(lblFANewPeriod_->text()),
            .lastDepreciationPeriod = toUtf8(lblFPPeriod_->text())};
}

void MainWindow::showState(const PeriodState& state)
{
    txtdStartDate_->setText(toQString(state.startDate));
    lblFANewDate_->setText(toQString(state.latestAccountingDate));
    lblCloseM_->setText(toQString(state.latestClosedMonth));
    lblModifyM_->setText(toQString(state.latestModifiableMonth));
    lblFANewPeriod_->setText(toQString(state.latestAccountingPeriod));
    lblFPPeriod_->setText(toQString(state.lastDepreciationPeriod));
}

bool MainWindow::checkShownValues()
{
    needsRepair_ = false;
    needsRepair_ = runConsistencyCheck(shownState(), dates_, messages_);
    return needsRepair_;
}

void MainWindow::check()
{
    runHandler(messages_, [this] { checkShownValues(); });
}

// The repair begins with the check, and goes on only when it found something; the check's
// outcome stays in the window whatever the rest of the repair does.
void MainWindow::repair()
{
    runHandler(messages_, [this] {
        if (checkShownValues())
            runRepair_(*this, shownState());
    });
    refreshUndo();
}

void MainWindow::undo()
{
    if (!undoAction_->isEnabled())
        return;
    runHandler(messages_, [this] { undoRepair_.run(); });
    refreshUndo();
}

void MainWindow::refreshUndo()
{
    undoAction_->setEnabled(undoRepair_.available && undoRepair_.available());
}

}  // namespace famenu
