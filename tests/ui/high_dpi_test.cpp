// Sizes given in twips follow the screen's logical dpi, as text in points does.
#include "app/program_context.h"
#include "period/regional_dates.h"
#include "period/ui/main_window.h"
#include "shared/ui/qt_compat.h"
#include "support/scripted_messages.h"
#include "welcome/fake_machine_registry.h"
#include "welcome/ui/welcome_window.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace famenu {
namespace {

TEST(HighDpi, WindowsAndControlsScaleWithTheScreen)
{
    testing::FakeMachineRegistry registry;
    testing::ScriptedMessages messages;
    ProgramContext context{messages};
    WelcomeWindow welcome(registry, context.profile, messages);
    ASSERT_EQ(welcome.logicalDpiX(), 144) << "the test main sets 144 dpi";

    // 1440 twips are one inch: 144 pixels here, 96 on an ordinary screen.
    EXPECT_EQ(welcome.size(), QSize(870, 603));
    EXPECT_EQ(welcome.findChild<QPushButton*>(u"Cmd_next"_s)->geometry(), QRect(612, 549, 110, 38));

    MainWindow main(context.connection, context.state, messages, userRegionalDates(), {});
    EXPECT_EQ(main.size(), QSize(719, 482));
    EXPECT_EQ(main.findChild<QLabel*>(u"Label2"_s)->pos(), QPoint(138, 105));
}

TEST(HighDpi, TextInPointsScalesWithTheScreen)
{
    testing::ScriptedMessages messages;
    ProgramContext context{messages};
    MainWindow main(context.connection, context.state, messages, userRegionalDates(), {});
    const QLabel* notice = main.findChild<QLabel*>(u"Label2"_s);
    EXPECT_EQ(QFontInfo(notice->font()).pixelSize(), 24) << "12 points at 144 dpi";
}

}  // namespace
}  // namespace famenu
