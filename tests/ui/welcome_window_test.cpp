// The welcome window of the W7.10SP build (tool number 38).
#include "welcome/ui/welcome_window.h"

#include "shared/ui/qt_compat.h"
#include "shared/ui/text_conversion.h"
#include "welcome/deployment.h"
#include "welcome/edition_installed.h"
#include "window_test.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace famenu::testing {
namespace {

QString labelText(const QWidget& window, const QString& name)
{
    const auto* label = window.findChild<QLabel*>(name);
    return label != nullptr ? label->text() : u"<no label %1>"_s.arg(name);
}

class WelcomeWindowTest : public WindowTest {
protected:
    void installEdition()
    {
        registry.addKey(std::string(kUninstallKeyPath) + std::string(deployment::kProductCodes[0]),
                        std::string("W7 10SP\0", 8));
    }

    static void click(WelcomeWindow& window, const QString& name)
    {
        window.findChild<QPushButton*>(name)->click();
    }
};

TEST_F(WelcomeWindowTest, LoadCompletesTheCaptionsWithThisBuildsEditionAndToolNumber)
{
    WelcomeWindow window(registry, navigator.context().profile, messages);

    EXPECT_EQ(window.windowTitle(), u"ZorvikERP－固定资产菜单修复工具"_s);
    EXPECT_EQ(labelText(window, u"labTitle"_s), u"欢迎使用ZorvikERP-W7固定资产菜单修复工具"_s);
    EXPECT_EQ(labelText(window, u"labVersion"_s), u"适用版本：W7.10SP"_s);
    EXPECT_EQ(labelText(window, u"labToolNum"_s), u"工具编号：038"_s);
}

TEST_F(WelcomeWindowTest, ShowsTheFixedTextsAndTheDeploymentsContactBlock)
{
    WelcomeWindow window(registry, navigator.context().profile, messages);

    EXPECT_EQ(labelText(window, u"Label6_1"_s), u"尊敬的用户："_s);
    EXPECT_EQ(labelText(window, u"Label6_2"_s), u"    您好！"_s);
    EXPECT_EQ(
        labelText(window, u"Label4"_s),
        u"    请您珍惜和保护自己的合法权益不受侵害，如果您有需要，请与我们联系，您的选择就是我们的承诺!"_s);
    EXPECT_EQ(labelText(window, u"Label6_0"_s), toQString(deployment::kCompanyName));
    EXPECT_EQ(labelText(window, u"Label5"_s), toQString(deployment::kHotline));
    EXPECT_EQ(labelText(window, u"Label7"_s), toQString(deployment::kWebSite));
    EXPECT_EQ(window.findChild<QPushButton*>(u"Cmd_next"_s)->text(), u"下一步"_s);
    EXPECT_EQ(window.findChild<QPushButton*>(u"Cmd_Exit"_s)->text(), u"退出"_s);
}

TEST_F(WelcomeWindowTest, PlacesItsControlsFromTwipsAtTheScreensDpi)
{
    WelcomeWindow window(registry, navigator.context().profile, messages);

    // Twips at 96 dpi: 15 to the pixel. The 144-dpi screen has a test of its own.
    ASSERT_EQ(window.logicalDpiX(), 96);
    EXPECT_EQ(window.size(), QSize(580, 402));
    EXPECT_EQ(window.findChild<QPushButton*>(u"Cmd_next"_s)->geometry(), QRect(408, 366, 73, 25));
    EXPECT_EQ(window.findChild<QLabel*>(u"labTitle"_s)->geometry(), QRect(4, 68, 572, 19));
    EXPECT_EQ(window.findChild<QLabel*>(u"labToolNum"_s)->pos(), QPoint(14, 372));
}

// System colour 9, the caption text's: white here and on Wine's default scheme; Windows
// answers from its own scheme.
TEST_F(WelcomeWindowTest, BackgroundIsTheCaptionTextColour)
{
    WelcomeWindow window(registry, navigator.context().profile, messages);

    EXPECT_TRUE(window.autoFillBackground());
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(WelcomeWindowTest, InstalledEditionIsConfirmedWithoutAWord)
{
    installEdition();
    WelcomeWindow window(registry, navigator.context().profile, messages);
    QSignalSpy confirmed(&window, &WelcomeWindow::editionConfirmed);
    QSignalSpy exit(&window, &WelcomeWindow::exitRequested);

    click(window, u"Cmd_next"_s);

    EXPECT_EQ(confirmed.count(), 1);
    EXPECT_EQ(exit.count(), 0);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(WelcomeWindowTest, MissingEditionIsNamedInAMessageAndThenTheWindowAsksToExit)
{
    WelcomeWindow window(registry, navigator.context().profile, messages);
    QSignalSpy confirmed(&window, &WelcomeWindow::editionConfirmed);
    std::size_t messagesBeforeExit = 0;
    QObject::connect(&window, &WelcomeWindow::exitRequested, &window,
                     [&] { messagesBeforeExit = messages.shown().size(); });

    click(window, u"Cmd_next"_s);

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "该机器上没有正确安装【W7.10SP】，请确认！");
    EXPECT_EQ(messages.shown()[0].style, MessageStyle::InformationOk);
    EXPECT_EQ(messages.shown()[0].title, "版本提示");
    EXPECT_EQ(messagesBeforeExit, 1u);
    EXPECT_EQ(confirmed.count(), 0);
}

TEST_F(WelcomeWindowTest, ExitAsksToExitWithoutAWord)
{
    WelcomeWindow window(registry, navigator.context().profile, messages);
    QSignalSpy exit(&window, &WelcomeWindow::exitRequested);

    click(window, u"Cmd_Exit"_s);

    EXPECT_EQ(exit.count(), 1);
    EXPECT_TRUE(messages.shown().empty());
}

// As on Windows: Enter presses the button that has the focus.
TEST_F(WelcomeWindowTest, EnterPressesTheFocusedButton)
{
    installEdition();
    for (const KeyPress& enter : kEnterKeys) {
        SCOPED_TRACE(enter.key);
        WelcomeWindow window(registry, navigator.context().profile, messages);
        QSignalSpy confirmed(&window, &WelcomeWindow::editionConfirmed);
        QSignalSpy exit(&window, &WelcomeWindow::exitRequested);
        showActive(window);

        pressOnFocused(*window.findChild<QPushButton*>(u"Cmd_next"_s), enter);
        EXPECT_EQ(confirmed.count(), 1);
        EXPECT_EQ(exit.count(), 0);

        pressOnFocused(*window.findChild<QPushButton*>(u"Cmd_Exit"_s), enter);
        EXPECT_EQ(confirmed.count(), 1);
        EXPECT_EQ(exit.count(), 1);
    }
}

}  // namespace
}  // namespace famenu::testing
