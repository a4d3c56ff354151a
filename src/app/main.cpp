// The program's start: one running instance per build and user, then the welcome window.
#include "app/instance_guard.h"
#include "app/start_up.h"
#include "app/ui/application_setup.h"
#include "app/ui/load_hardening.h"
#include "app/ui/navigator.h"
#include "app/ui/process_lifetime.h"
#include "editions/this_build.h"
#include "period/regional_dates.h"
#include "registry/machine_registry.h"
#include "shared/ui/qt_messages.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    famenu::hardenLoading();
    famenu::chooseStyle();
    QApplication application(argc, argv);
    famenu::setUpApplication(application);

    famenu::QtMessages messages;
    famenu::InstanceGuard guard(famenu::instanceNameOf(famenu::thisBuild().deliverable));
    if (!famenu::startUp(guard, messages))
        return 0;

    famenu::ProcessLifetime lifetime;
    famenu::Navigator navigator(lifetime, famenu::machineRegistry(), famenu::userRegionalDates(), messages);
    navigator.showWelcomeWindow();
    return QApplication::exec();
}
