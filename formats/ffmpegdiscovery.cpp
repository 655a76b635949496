#include "formats/ffmpegdiscovery.h"

#include "core/errorreporting.h"
#include "formats/ffmpeglaunch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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
    // program has none beside it and runs the one the launcher finds on the PATH.
    const bool found = checkForProgram(QStringLiteral("ffmpeg")) || QDir::isAbsolutePath(FfmpegLaunch::ffmpegProgram());
    if (!found) {
        reportError(QCoreApplication::translate("Cellwright", "Ffmpeg could not be found"),
                    QCoreApplication::translate(
                        "Cellwright",
                        "The Ffmpeg executable could not be found and thuse export as movie has been disabled"));
    }
    return found;
}

} // namespace Cellwright
