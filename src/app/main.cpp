// The program's start: one running instance per build and user, then the welcome window.
#include <QApplication>
#include <string>

#include "app/instance_guard.h"
#include "app/start_up.h"
#include "app/ui/application_setup.h"
#include "welcome/ui/welcome_window.h"
#include "shared/ui/window_services.h"
#include "editions/this_build.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    famenu::setUpApplication(application);

    famenu::InstanceGuard guard(famenu::instanceNameOf(famenu::thisBuild().deliverable));
    if (!famenu::StartUp(guard, famenu::windowServices().messages)) return 0;

    (new famenu::WelcomeWindow)->show();
    return QApplication::exec();
}
