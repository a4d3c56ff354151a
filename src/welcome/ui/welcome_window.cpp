/*
 * Builds the welcome window from controls placed at fixed twip positions, then fills in this
 * build's edition. The constructor's order matters: load appends to texts that setUpWindow and
 * buildControls set, and centring comes after the client size and controls are fixed. Pressing the
 * next button checks the registry and ends in one of the two signals, or in neither when the
 * edition name is empty.
 */
#include "welcome/ui/welcome_window.h"

#include "shared/handler_guard.h"
#include "shared/ui/controls.h"
#include "shared/ui/fonts.h"
#include "shared/ui/qt_compat.h"
#include "shared/ui/system_colours.h"
#include "shared/ui/text_conversion.h"
#include "welcome/deployment.h"
#include "welcome/edition_installed.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace famenu {
namespace {

const QString kProductCaption = u"固定资产菜单修复工具"_s;

QFont contactFont()
{
    return heiFont(10.5, true);
}

// The box gives only the starting position; adjustSize then fits the label to its text in the
// given font.
QLabel* addSelfSizingLabel(QWidget& window, const QString& name, const QString& text, const TwipsRect& box,
                           const QFont& font)
{
    QLabel* label = addLabel(window, name, text, box);
    label->setFont(font);
    label->adjustSize();
    return label;
}

// Word wrap keeps the long deployment texts inside the box's width.
QLabel* addParagraph(QWidget& window, const QString& name, const QString& text, const TwipsRect& box)
{
    QLabel* label = addLabel(window, name, text, box);
    label->setWordWrap(true);
    return label;
}

}  // namespace

WelcomeWindow::WelcomeWindow(MachineRegistry& registry, EditionProfile& profile, Messages& messages)
    : registry_(registry), profile_(profile), messages_(messages)
{
    setUpWindow(*this, Qt::Window, u"frmWelcome"_s, u"ZorvikERP－"_s, u":/pictures/welcome_icon.png"_s);
    setBackgroundColour(*this, captionTextColour());
    fixClientSizeInTwips(*this, 8700, 6030);
    buildControls();
    centreOnScreen(*this);
    load();
}

void WelcomeWindow::buildControls()
{
    addPicture(*this, u"Image1"_s, u":/pictures/banner.png"_s, {0, -30, 8715, 975});

    labTitle_ = addLabel(*this, u"labTitle"_s, u"欢迎使用ZorvikERP-W7"_s, {60, 1020, 8580, 285});
    labTitle_->setFont(heiFont(14.25, true));
    labTitle_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The label holds only its caption at this point; load appends the edition name and sizes the
    // label again.
    labVersion_ =
        addSelfSizingLabel(*this, u"labVersion"_s, u"适用版本："_s, {3510, 1380, 1125, 210}, contactFont());

    addLabel(*this, u"Label6_1"_s, u"尊敬的用户："_s, {480, 1410, 1080, 180})->adjustSize();
    addLabel(*this, u"Label6_2"_s, u"    您好！"_s, {480, 1710, 900, 180})->adjustSize();
    addParagraph(*this, u"Label1"_s, toQString(deployment::kThanksText), {450, 1980, 7800, 420});
    addParagraph(*this, u"Label3"_s, toQString(deployment::kServiceText), {450, 2400, 7800, 735});
    addParagraph(
        *this, u"Label4"_s,
        u"    请您珍惜和保护自己的合法权益不受侵害，如果您有需要，请与我们联系，您的选择就是我们的承诺!"_s,
        {480, 3240, 7800, 375});

    addPicture(*this, u"Image2"_s, u":/pictures/lower_left.png"_s, {0, 3330, 3285, 1935});
    addSelfSizingLabel(*this, u"Label6_0"_s, toQString(deployment::kCompanyName), {5760, 3960, 2250, 210},
                       contactFont());
    addSelfSizingLabel(*this, u"Label5"_s, toQString(deployment::kHotline), {3030, 4740, 3465, 210},
                       contactFont());
    addSelfSizingLabel(*this, u"Label7"_s, toQString(deployment::kWebSite), {3030, 5040, 4425, 210},
                       contactFont());

    auto* line = new QFrame(this);
    line->setObjectName(u"Line1"_s);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain rule one pixel high runs across the window above the tool number and buttons.
    line->setGeometry(0, twipsToPixelsY(*this, 5280), twipsToPixelsX(*this, 8640), 1);

    labToolNum_ =
        addSelfSizingLabel(*this, u"labToolNum"_s, u"工具编号："_s, {210, 5580, 1125, 210}, contactFont());

    QPushButton* next = addButton(*this, u"Cmd_next"_s, u"下一步"_s, {6120, 5490, 1095, 375});
    QPushButton* exit = addButton(*this, u"Cmd_Exit"_s, u"退出"_s, {7560, 5490, 1095, 375});
    connect(next, &QPushButton::clicked, this, &WelcomeWindow::confirmEdition);
    connect(exit, &QPushButton::clicked, this, &WelcomeWindow::exitRequested);
}

void WelcomeWindow::load()
{
    LoadEditionProfile(profile_);
    // Each text is extended rather than replaced, so load must run once, after buildControls.
    labVersion_->setText(labVersion_->text() + toQString(profile_.editionName));
    labVersion_->adjustSize();
    labTitle_->setText(labTitle_->text() + kProductCaption);
    setWindowTitle(windowTitle() + kProductCaption);
    labToolNum_->setText(labToolNum_->text() + toQString(ToolNumberText(profile_.toolNumber)));
    labToolNum_->adjustSize();
}

void WelcomeWindow::confirmEdition()
{
    runHandler(messages_, [this] {
        // load sets editionName; when it is empty the button does nothing, with no message and no
        // signal.
        const std::string& edition = profile_.editionName;
        if (edition.empty())
            return;
        // IsEditionInstalled may show its own messages for registry reads before the result is
        // known.
        if (IsEditionInstalled(edition, registry_, messages_)) {
            emit editionConfirmed();
            return;
        }
        // When the edition is not installed, the user is told which edition is missing, and then
        // the window asks to exit.
        messages_.show("该机器上没有正确安装【" + edition + "】，请确认！", MessageStyle::InformationOk,
                       "版本提示");
        emit exitRequested();
    });
}

}  // namespace famenu
