#include "export/moviecommand.h"

#include "formats/ffmpeglaunch.h"
#include "formats/ffmpegoutput.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <atomic>

namespace Cellwright {

namespace {

// Pictures of a GIF that one run may hold at once: a few hundred frames of
// 512 x 512 pixels, or a few thousand small ones.
std::atomic<qint64> gGifOneRunBytes{256LL << 20};

const QString& paletteUse()
{
    static const QString filter = QStringLiteral("paletteuse=alpha_threshold=128");
    return filter;
}

// The pictures on standard input. Only the pipe: the input names no file.
QStringList inputArguments(const MovieCommand::Input& input)
{
    QStringList arguments{QStringLiteral("-f")};
    if (input.timed)
        arguments << QStringLiteral("matroska");
    else
        arguments << QStringLiteral("pam_pipe") << QStringLiteral("-framerate") << input.frameRate;
    arguments << QStringLiteral("-protocol_whitelist") << QStringLiteral("pipe") << QStringLiteral("-i")
              << QStringLiteral("pipe:0");
    return arguments;
}

// Every picture at its own time, and the last one as long as it lasts. The
// encoder counts in milliseconds (a GIF in hundredths of a second, which is
// what it stores); the muxers that would guess the last picture's length
// from the frame rate are given the rate that makes it right.
QStringList timingArguments(const MovieCommand::Input& input, const QString& outputPath)
{
    if (!input.timed)
        return {};
    const bool gif = MovieCommand::isGif(outputPath);
    QStringList arguments{QStringLiteral("-fps_mode"), QStringLiteral("vfr"), QStringLiteral("-enc_time_base"),
                          gif ? QStringLiteral("1/100") : QStringLiteral("1/1000")};
    if (gif)
        arguments << QStringLiteral("-final_delay") << QString::number((input.lastDurationMs + 5) / 10);
    else if (MovieCommand::isApng(outputPath))
        arguments << QStringLiteral("-final_delay") << QStringLiteral("%1/1000").arg(input.lastDurationMs);
    else
        arguments << QStringLiteral("-r") << QStringLiteral("1000/%1").arg(input.lastDurationMs);
    return arguments;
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

QSize MovieCommand::pictureSize(QSize cell, const QString& outputPath)
{
    // Odd frames get one empty column at the right and one row at the
    // bottom, rather than losing a line of their pixels.
    if (!needsEvenSides(outputPath))
        return cell;
    return QSize(cell.width() + cell.width() % 2, cell.height() + cell.height() % 2);
}

bool MovieCommand::gifInOneRun(qint64 pictureBytes)
{
    return pictureBytes <= gGifOneRunBytes;
}

void MovieCommand::setMostGifBytesInOneRun(qint64 bytes)
{
    gGifOneRunBytes = bytes;
}

QString MovieCommand::palettePath(const QString& folder)
{
    return QDir::toNativeSeparators(QUrl::fromLocalFile(folder).toLocalFile()) + QDir::separator() +
           QStringLiteral("palette.png");
}

QStringList MovieCommand::paletteArguments(const Input& input, const QString& palettePath)
{
    QStringList arguments = FfmpegOutput::loggingArguments();
    arguments << QStringLiteral("-xerror") << QStringLiteral("-y") << inputArguments(input) << QStringLiteral("-vf")
              << QStringLiteral("palettegen") << palettePath;
    return arguments;
}

QStringList MovieCommand::encoderArguments(const Input& input, const QString& outputPath, const QString& palettePath)
{
    // Without -xerror ffmpeg reports a movie it could not finish writing (a
    // full disk) with a successful exit.
    QStringList arguments = FfmpegOutput::loggingArguments();
    arguments << QStringLiteral("-xerror") << QStringLiteral("-y") << inputArguments(input);
    if (isGif(outputPath)) {
        if (palettePath.isEmpty()) {
            // The palette is made of every picture before the first is
            // mapped to it: one run holds them all meanwhile.
            arguments << QStringLiteral("-filter_complex")
                      << QStringLiteral("[0:v]split[a][b];[a]palettegen[p];[b][p]") + paletteUse();
        } else {
            arguments << FfmpegLaunch::localFilesOnly() << QStringLiteral("-i") << palettePath
                      << QStringLiteral("-lavfi") << paletteUse();
        }
        arguments << timingArguments(input, outputPath) << QStringLiteral("-gifflags") << QStringLiteral("-offsetting")
                  << outputPath;
        return arguments;
    }
    arguments << timingArguments(input, outputPath);
    if (!isApng(outputPath))
        arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    arguments << outputPath;
    return arguments;
}

} // namespace Cellwright
