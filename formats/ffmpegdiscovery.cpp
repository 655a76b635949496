#include "formats/ffmpegdiscovery.h"

#include "core/errorreporting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Cellwright {

bool checkForProgram(QString name)
{
    // Beside the program, where the build puts its helpers.
    const QFileInfo program(QCoreApplication::applicationDirPath() + QDir::separator() + name);
    return program.exists() && program.isExecutable();
}

bool isFfmpegInstalled()
{
    // The build links the system's ffmpeg beside the program; an installed
    // program has none beside it and runs the one on the PATH.
    const bool found = checkForProgram(QStringLiteral("ffmpeg"))
                       || !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
    if (!found) {
        reportError(QCoreApplication::translate("Cellwright", "Ffmpeg could not be found"),
                    QCoreApplication::translate(
                        "Cellwright",
                        "The Ffmpeg executable could not be found and thuse export as movie has been disabled"));
    }
    return found;
}

} // namespace Cellwright
