#include "app/cellwrightapplication.h"

#include <QApplication>

int main(int argc, char** argv)
{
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
