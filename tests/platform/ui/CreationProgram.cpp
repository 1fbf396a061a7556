// A program shaped like the club programs: it creates its objects under the creation guard
// and ends with the guard's exit code. "fail" as argument makes the creation fail.
#include "platform/Exception.h"
#include "platform/ui/GuardedHandlers.h"
#include "platform/ui/TGuardedApplication.h"

#include <QTimer>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    TGuardedApplication application(argc, argv);
    std::unique_ptr<QWidget> mainWindow;
    const int code = RunGuardedCreation([&mainWindow] {
        if (QCoreApplication::arguments().value(1) == u"fail"_s)
            throw Exception(u"Le serveur du club ne répond pas"_s);
        mainWindow = std::make_unique<QWidget>();
    });
    if (code != 0)
        return code;
    QTimer::singleShot(0, &application, &QCoreApplication::quit);
    return application.exec();
}
