#include "services/frameextraction.h"

#include "formats/ffmpeglaunch.h"
#include "formats/ffmpegoutput.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Cellwright::FrameExtraction {

namespace {

const QString frameMark = QStringLiteral("-frame");
const QString frameExtension = QStringLiteral(".png");

// Room for "-frame", a frame number of up to ten digits and ".png" within the
// 255 bytes a file name may have.
constexpr int kLongestStemBytes = 255 - 20;

// The frame number of `name` when it is exactly stem, "-frame", digits and
// ".png"; -1 otherwise.
qint64 frameNumber(const QString& name, const QString& stem)
{
    const QString start = stem + frameMark;
    if (!name.startsWith(start) || !name.endsWith(frameExtension))
        return -1;
    const QStringRef digits = name.midRef(start.size(), name.size() - start.size() - frameExtension.size());
    if (digits.isEmpty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return -1;
    return digits.toLongLong();
}

} // namespace

QString frameStem(const QString& fileName)
{
    QString stem = fileName;
    while (stem.toUtf8().size() > kLongestStemBytes) {
        stem.chop(1);
        if (!stem.isEmpty() && QChar(stem.back()).isHighSurrogate())
            stem.chop(1);
    }
    return stem;
}

QStringList arguments(const QString& inputPath, const QString& demuxer, const QString& folder, const QString& stem,
                      int mostFrames)
{
    // ffmpeg reads "%" in an output name as a pattern; "%%" is a plain percent sign.
    QString output = QFileInfo(folder).absoluteFilePath() + QLatin1Char('/') + stem;
    output.replace(QLatin1Char('%'), QStringLiteral("%%"));
    QStringList arguments = FfmpegOutput::loggingArguments();
    arguments << QStringLiteral("-nostdin") << FfmpegLaunch::localFilesOnly() << QStringLiteral("-f") << demuxer
              << QStringLiteral("-i")
              << QDir::toNativeSeparators(QFileInfo(inputPath).absoluteFilePath())
              // One picture per decoded frame: the default constant-rate output
              // repeats frames of some animations (two GIF frames become eight).
              << QStringLiteral("-fps_mode") << QStringLiteral("passthrough") << QStringLiteral("-frames:v")
              << QString::number(mostFrames) << QStringLiteral("-f") << QStringLiteral("image2")
              << QDir::toNativeSeparators(output + frameMark + QStringLiteral("%03d") + frameExtension);
    return arguments;
}

QStringList framesIn(const QString& folder, const QString& stem)
{
    QList<QPair<qint64, QString>> numbered;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const qint64 number = frameNumber(name, stem);
        if (number >= 0)
            numbered.append({number, name});
    }
    std::sort(numbered.begin(), numbered.end());
    QStringList frames;
    for (const auto& frame : numbered)
        frames << frame.second;
    return frames;
}

} // namespace Cellwright::FrameExtraction
