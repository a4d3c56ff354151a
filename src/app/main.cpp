// The program's start: one running instance per build and user, then the welcome window.
#include "app/instance_guard.h"
#include "app/program_lifetime.h"
#include "app/ui/application_setup.h"
#include "app/ui/navigator.h"
#include "editions/this_build.h"
#include "period/regional_dates.h"
#include "registry/machine_registry.h"
#include "shared/ui/qt_messages.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// Ends the process on the spot: no further handler, no unload event, no teardown of the
// windows or the connection; the operating system releases them with the process.
class ProcessLifetime final : public famenu::ProgramLifetime {
public:
    [[noreturn]] void endAtOnce() override
    {
        std::fflush(nullptr);
        std::_Exit(0);
    }
};

}  // namespace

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

    ProcessLifetime lifetime;
    famenu::Navigator navigator(lifetime, famenu::machineRegistry(), famenu::userRegionalDates(), messages);
    navigator.showWelcomeWindow();
    return QApplication::exec();
}
