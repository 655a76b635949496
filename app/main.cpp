#include "app/cellwrightapplication.h"

#include <QApplication>
#include <QLoggingCategory>

int main(int argc, char** argv)
{
    // The interface's debugging chatter stays off the terminal unless a
    // developer asks for it with CELLWRIGHT_DEBUG (or with Qt's own logging
    // rules, which come after these); warnings and error records still show.
    if (qEnvironmentVariableIsEmpty("CELLWRIGHT_DEBUG"))
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    int exitCode = 0;
    {
        Cellwright::CellwrightApplication application;
        application.main(argc, argv, std::nullopt);
        if (Cellwright::setupUpdateFunction() != 0)
            exitCode = 0;
        else if (!QCoreApplication::instance())
            exitCode = -1;
        else if (!application.windowLoaded())
            exitCode = 1;
        else
            exitCode = QApplication::exec();
    }
    return exitCode;
}
