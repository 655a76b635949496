#include "export/moviecommand.h"

#include "formats/ffmpegoutput.h"

#include <QDir>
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
    arguments << QStringLiteral("-y") << QStringLiteral("-i") << framePattern(nativeFolder(frameFolder), frameName)
              << QStringLiteral("-vf") << QStringLiteral("palettegen") << palettePath(frameFolder);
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
        arguments << QStringLiteral("-framerate") << frameRate << QStringLiteral("-i")
                  << framePattern(nativeFolder(frameFolder), frameName) << QStringLiteral("-i")
                  << palettePath(frameFolder) << QStringLiteral("-lavfi")
                  << QStringLiteral("paletteuse=alpha_threshold=128") << QStringLiteral("-gifflags")
                  << QStringLiteral("-offsetting") << outputPath;
        return arguments;
    }
    arguments << QStringLiteral("-r") << frameRate << QStringLiteral("-f") << QStringLiteral("image2")
              << QStringLiteral("-i") << framePattern(frameFolder, frameName);
    if (!isApng(outputPath))
        arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    arguments << outputPath;
    return arguments;
}

} // namespace Cellwright
