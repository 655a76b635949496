#include "formats/ffmpegdiscovery.h"

#include "core/errorreporting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Cellwright {

bool checkForProgram(QString name)
{
    // Beside the program, where the build and the installation put its helpers.
    const QFileInfo program(QCoreApplication::applicationDirPath() + QDir::separator() + name);
    return program.exists() && program.isExecutable();
}

bool isFfmpegInstalled()
{
    const bool found = checkForProgram(QStringLiteral("ffmpeg"));
    if (!found) {
        reportError(QCoreApplication::translate("Cellwright", "Ffmpeg could not be found"),
                    QCoreApplication::translate(
                        "Cellwright",
                        "The Ffmpeg executable could not be found and thuse export as movie has been disabled"));
    }
    return found;
}

} // namespace Cellwright
