#pragma once
// The fixture of the window tests: scripted message boxes, an ending that is recorded
// instead of ending the process, a fake machine registry, fresh program state, and no
// window left over for the next test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include "shared/app_state.h"
#include "welcome/fake_machine_registry.h"
#include "app/program_lifetime.h"
#include "shared/ui/window_services.h"
#include "support/scripted_messages.h"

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

// Shows a window and makes it the active one, so that it gets focus events.
inline void showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appState() = AppState{};
        installWindowServices({messages, lifetime, registry, userRegionalDates()});
    }

    void TearDown() override
    {
        processDeletions();
        QList<QPointer<QWidget>> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->parentWidget() == nullptr) windows.push_back(widget);
        for (const QPointer<QWidget>& window : windows) delete window.data();
        resetWindowServices();
        appState() = AppState{};
    }

    ScriptedMessages messages;
    RecordingLifetime lifetime;
    FakeMachineRegistry registry;
};

}  // namespace famenu::testing
