#pragma once
// The first window: greets the user, names this build's edition and tool number, and is
// the gate to the login window.
#include "shared/messages.h"
#include "welcome/edition_profile.h"

#include <QWidget>

class QLabel;

namespace famenu {

class MachineRegistry;

class WelcomeWindow final : public QWidget {
    Q_OBJECT
public:
    // registry: where the installed editions are looked up; profile: filled with this build's
    // edition when the window loads.
    WelcomeWindow(MachineRegistry& registry, EditionProfile& profile, Messages& messages);

signals:
    // "下一步" found this build's edition installed.
    void editionConfirmed();
    // "退出", or the edition is not installed and the user has been told so.
    void exitRequested();

private:
    void buildControls();
    void load();
    void confirmEdition();

    MachineRegistry& registry_;
    EditionProfile& profile_;
    Messages& messages_;
    QLabel* labTitle_ = nullptr;
    QLabel* labVersion_ = nullptr;
    QLabel* labToolNum_ = nullptr;
};

}  // namespace famenu
