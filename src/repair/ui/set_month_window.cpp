#include "repair/ui/set_month_window.h"

#include "shared/handler_guard.h"
#include "shared/ui/controls.h"
#include "shared/ui/fonts.h"
#include "shared/ui/qt_compat.h"
#include "shared/ui/text_conversion.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace famenu {
namespace {

QLabel* addNotice(QWidget& window, const QString& name, const QString& text, const TwipsRect& box)
{
    QLabel* label = addLabel(window, name, text, box);
    label->setFont(songFont(10.5, true));
    setTextColour(*label, Qt::red);
    return label;
}

}  // namespace

SetMonthWindow::SetMonthWindow(QWidget* owner, const std::string& latestClosedMonth, std::int32_t startMonth,
                               Messages& messages)
    : QDialog(owner), messages_(messages)
{
    setObjectName(u"frmSetMonth"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    // No close box; Esc still leaves through reject(), as "关闭" does.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowTitle(u"设置已结账月份"_s);
    fixClientSizeInTwips(*this, 5145, 2670);
    buildControls();
    centreOnScreen(*this);

    const std::vector<std::string> entries = monthEntries(startMonth);
    for (const std::string& entry : entries)
        cobMonth_->addItem(toQString(entry));
    const std::optional<std::size_t> selected = initialMonthSelection(entries, latestClosedMonth);
    cobMonth_->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
}

void SetMonthWindow::buildControls()
{
    addPicture(*this, u"Background"_s, u":/pictures/background.png"_s, {0, 0, 5145, 2670});

    addNotice(*this, u"Label2"_s, u"注意："_s, {300, 150, 675, 210})->adjustSize();
    addNotice(*this, u"Label4"_s, u"1、请根据实际业务日期进行设置；同时在修复时必须退出W7系统；"_s,
              {450, 390, 4215, 510})
        ->setWordWrap(true);
    addNotice(
        *this, u"Label3"_s,
        u"2、修复后请立即进入固定资产系统检查实际业务;如果发现设置错误，请恢复备份重新调整最新结帐月份；"_s,
        {450, 960, 4215, 720})
        ->setWordWrap(true);
    QLabel* prompt = addLabel(*this, u"Label1"_s, u"请选择最新已结账月份："_s, {600, 1740, 2535, 315});
    prompt->setFont(songFont(10.5));

    cobMonth_ = new QComboBox(this);
    cobMonth_->setObjectName(u"cobMonth"_s);
    placeInTwips(*cobMonth_, {2940, 1680, 1545, 300});

    QPushButton* set = addButton(*this, u"cmdSet"_s, u"确定"_s, {3090, 2160, 855, 375});
    QPushButton* close = addButton(*this, u"cmdClose"_s, u"关闭"_s, {4110, 2160, 795, 375});
    withoutDefaultButton(*this);
    connect(set, &QPushButton::clicked, this, &SetMonthWindow::confirmMonth);
    connect(close, &QPushButton::clicked, this, &SetMonthWindow::reject);
}

void SetMonthWindow::confirmMonth()
{
    if (cobMonth_->currentIndex() < 0)
        return;
    runHandler(messages_, [this] {
        const std::optional<std::int16_t> month =
            choice_.confirm(toUtf8(cobMonth_->currentText()), messages_);
        if (month)
            closeWith(month);
    });
}

void SetMonthWindow::reject()
{
    closeWith(choice_.close());
}

void SetMonthWindow::closeWith(std::optional<std::int16_t> month)
{
    if (month)
        emit monthChosen(*month);
    done(month ? Accepted : Rejected);
}

}  // namespace famenu
