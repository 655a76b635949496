#include "export/moviecommand.h"

#include "formats/ffmpeglaunch.h"
#include "formats/ffmpegoutput.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace Cellwright {

namespace {

QString nativeFolder(const QString& frameFolder)
{
    return QDir::toNativeSeparators(QUrl::fromLocalFile(frameFolder).toLocalFile());
}

QString escapedPercent(QString text)
{
    return text.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

} // namespace

bool MovieCommand::isGif(const QString& outputPath)
{
    return outputPath.endsWith(QStringLiteral("gif"), Qt::CaseInsensitive);
}

bool MovieCommand::isApng(const QString& outputPath)
{
    return outputPath.endsWith(QStringLiteral("apng"), Qt::CaseInsensitive);
}

bool MovieCommand::needsEvenSides(const QString& outputPath)
{
    // These containers get H.264 (libx264), whose 4:2:0 pictures have whole
    // chroma samples only for even sides. AVI gets MPEG-4 Part 2, which takes
    // odd sides.
    const QString ext = QFileInfo(outputPath).suffix().toLower();
    return ext == QLatin1String("mp4") || ext == QLatin1String("mov") || ext == QLatin1String("m4v");
}

QString MovieCommand::framePattern(const QString& frameFolder, const QString& frameName)
{
    return escapedPercent(frameFolder) + QDir::separator() + escapedPercent(frameName) + QStringLiteral("%d.png");
}

QString MovieCommand::palettePath(const QString& frameFolder)
{
    return nativeFolder(frameFolder) + QDir::separator() + QStringLiteral("palette.png");
}

QStringList MovieCommand::paletteArguments(const QString& frameFolder, const QString& frameName)
{
    QStringList arguments = FfmpegOutput::loggingArguments();
    arguments << QStringLiteral("-y") << FfmpegLaunch::localFilesOnly() << QStringLiteral("-i")
              << framePattern(nativeFolder(frameFolder), frameName) << QStringLiteral("-vf")
              << QStringLiteral("palettegen") << palettePath(frameFolder);
    return arguments;
}

QStringList MovieCommand::encoderArguments(const QString& frameFolder, const QString& frameName,
                                           const QString& frameRate, const QString& outputPath)
{
    // Without -xerror ffmpeg reports a movie it could not finish writing (a
    // full disk) with a successful exit.
    QStringList arguments = FfmpegOutput::loggingArguments();
    arguments << QStringLiteral("-xerror") << QStringLiteral("-y");
    if (isGif(outputPath)) {
        arguments << QStringLiteral("-framerate") << frameRate << FfmpegLaunch::localFilesOnly() << QStringLiteral("-i")
                  << framePattern(nativeFolder(frameFolder), frameName) << FfmpegLaunch::localFilesOnly()
                  << QStringLiteral("-i") << palettePath(frameFolder) << QStringLiteral("-lavfi")
                  << QStringLiteral("paletteuse=alpha_threshold=128") << QStringLiteral("-gifflags")
                  << QStringLiteral("-offsetting") << outputPath;
        return arguments;
    }
    arguments << QStringLiteral("-r") << frameRate << FfmpegLaunch::localFilesOnly() << QStringLiteral("-f")
              << QStringLiteral("image2") << QStringLiteral("-i") << framePattern(frameFolder, frameName);
    // Odd frames get one empty column at the right and one row at the bottom,
    // rather than losing a line of their pixels.
    if (needsEvenSides(outputPath))
        arguments << QStringLiteral("-vf") << QStringLiteral("pad=ceil(iw/2)*2:ceil(ih/2)*2");
    if (!isApng(outputPath))
        arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    arguments << outputPath;
    return arguments;
}

} // namespace Cellwright
