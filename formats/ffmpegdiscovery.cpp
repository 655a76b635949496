#include "formats/ffmpegdiscovery.h"

#include "app/errorreporting.h"
#include "services/cw.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Cellwright {

bool checkForProgram(QString name)
{
    const QFileInfo program(V1::CW::getInstance()->getBinaryPath() + QDir::separator() + name);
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
