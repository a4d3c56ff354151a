#pragma once
// The fixture of the window tests: scripted message boxes, an ending that is recorded
// instead of ending the process, a fake machine registry, the user's date conversions,
// a navigator made with those and its fresh context (state and connection), which a window
// made alone gets too, and no window left over for the next test.
#include "app/program_lifetime.h"
#include "app/ui/navigator.h"
#include "period/regional_dates.h"
#include "support/scripted_messages.h"
#include "welcome/fake_machine_registry.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace famenu::testing {

class RecordingLifetime final : public ProgramLifetime {
public:
    void endAtOnce() override { ++endings; }
    int endings = 0;
};

// Runs the deletions that closing a window with WA_DeleteOnClose has scheduled.
inline void processDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The visible windows of a type, e.g. to see which window a step has opened.
template <class T>
QList<T*> visibleWindows()
{
    QList<T*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(widget); window != nullptr && window->isVisible())
            found.push_back(window);
    return found;
}

// Watches a window and counts, the moment it hides, the visible windows of type T: the
// next window must be on the screen before the current one goes.
template <class T>
class NextWindowWatch final : public QObject {
public:
    explicit NextWindowWatch(QWidget& current) { current.installEventFilter(this); }
    // -1 while the watched window has not hidden.
    int visibleWhenHidden = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && visibleWhenHidden < 0)
            visibleWhenHidden = static_cast<int>(visibleWindows<T>().size());
        return QObject::eventFilter(watched, event);
    }
};

// Shows a window and makes it the active one, so that it gets focus events.
inline void showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// A key as the keyboard sends it.
struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Enter on the main keyboard and on the keypad.
inline const KeyPress kEnterKeys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};

// Gives the control the focus in its active window and presses the key where a user's key
// goes: to whatever has the focus.
inline void pressOnFocused(QWidget& control, const KeyPress& press)
{
    control.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(control.window()));
    control.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &control);
    QTest::keyClick(QApplication::focusWidget(), press.key, press.modifiers);
}

class WindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        processDeletions();
        QList<QPointer<QWidget>> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->parentWidget() == nullptr)
                windows.push_back(widget);
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
    }

    ScriptedMessages messages;
    RecordingLifetime lifetime;
    FakeMachineRegistry registry;
    const RegionalDates& dates = userRegionalDates();
    Navigator navigator{lifetime, registry, dates, messages};
    AppState& state = navigator.context().state;
    DbConnection& connection = navigator.context().connection;
};

}  // namespace famenu::testing
