#include "export/imageutil.h"

#include "core/errorreporting.h"
#include "core/keys.h"
#include "core/programhost.h"
#include "export/exportrecord.h"
#include "export/exportsteps.h"
#include "export/moviecommand.h"
#include "export/movieoutput.h"
#include "formats/ffmpegconverter.h"
#include "formats/ffmpeglaunch.h"
#include "formats/ffmpegoutput.h"
#include "formats/filereplacement.h"
#include "formats/getfic.h"
#include "platform/ownedtemporaries.h"

#include <FreeImage.h>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Cellwright {

namespace {

bool isSavableMovieExtension(const QString& ext)
{
    const Supported movies = getFFMPEGIC()->supports(false);
    return std::any_of(movies.begin(), movies.end(),
                       [&](const auto& format) { return format->getExt() == ext.toLower(); });
}

// The frame rate as ffmpeg is given it: a positive number, written plainly.
std::optional<QString> frameRateText(const QString& text)
{
    bool ok = false;
    const double rate = text.trimmed().toDouble(&ok);
    if (!ok || !(rate > 0.0) || rate > 1000.0)
        return std::nullopt;
    return QString::number(rate);
}

// The intermediate frames of a movie always carry these settings, whatever
// the record says: the encoder reads 32-bit PNG files of this name.
const QString movieFrameName = QStringLiteral("movieFrame");

} // namespace

void ImageUtil::processAsMovie(QVariant dataToProcess, std::optional<QString> saveFileUrl)
{
    const std::optional<ExportRecord> record = ExportRecord::from(dataToProcess);
    if (!record)
        return;
    QString ext = record->text(fileExtMovieKey);
    const QString title = tr("Export Movie");
    const QString couldNotSave = tr("Could not save") + QStringLiteral("\n");
    // A second export would take the frame folder from under the running encoder.
    if (isEncoding()) {
        reportError(title, couldNotSave + tr("Another movie is still being exported"));
        return;
    }
    if (!isSavableMovieExtension(ext)) {
        reportError(title, couldNotSave + tr("Movies cannot be saved in the format ") + ext);
        return;
    }
    const std::optional<QString> frameRate = frameRateText(record->text(movieFPSKey));
    if (!frameRate) {
        reportError(title, couldNotSave + tr("The frame rate is not a positive number: ") + record->text(movieFPSKey));
        return;
    }
    const FrameRange range = record->frameRange();
    if (range.count() == 0) {
        reportError(title, couldNotSave + tr("There are no frames from ") + record->text(startFrameKey) + tr(" to ") +
                               record->text(endFrameKey));
        return;
    }

    mFrameFolder = std::make_unique<QTemporaryDir>(OwnedTemporaries::locationTemplate());
    if (!mFrameFolder->isValid()) {
        reportError(title, couldNotSave + tr("Could not make a folder for the frames: ") + mFrameFolder->errorString());
        return;
    }
    const QString frameFolder = mFrameFolder->path();

    if (saveFileUrl && saveFileUrl->startsWith(QStringLiteral("file:")))
        saveFileUrl = QUrl(*saveFileUrl).toLocalFile();
    const QString chosen = chosenPath(saveFileUrl, ext, *record);
    if (chosen.isEmpty())
        return;
    // A name typed with the extension of another movie format asks for that
    // format: "anim.gif" is a GIF whichever format the dialog had selected.
    const QString typedExt = QFileInfo(chosen).suffix();
    if (isSavableMovieExtension(typedExt))
        ext = typedExt.toLower();
    QString path = withExtension(chosen, ext, !saveFileUrl, title);
    if (path.isEmpty())
        return;
    // Absolute, so that ffmpeg never takes the path for an option.
    path = QFileInfo(path).absoluteFilePath();
    if (const std::optional<QString> refusal = FileReplacement::specialTargetRefusal(path)) {
        reportError(title, couldNotSave + *refusal);
        return;
    }

    // ffmpeg reads the frames by the pattern of unpadded numbers, whatever
    // width a frames export of the same record would use.
    const ExportRecord frameRecord = record->with(frameNameKey, movieFrameName)
                                         .with(fileExtKey, QStringLiteral("png"))
                                         .with(bitDepthKey, 32)
                                         .with(numberWidthKey, 0);
    // The encoder reads each frame once: the fastest compression costs the
    // least, and the pixels ffmpeg decodes are the same.
    const FramesWritten written = writeFrames(
        frameRecord, QDir::toNativeSeparators(QUrl::fromLocalFile(frameFolder).toLocalFile()), PNG_Z_BEST_SPEED);
    if (written.failure) {
        // The frame files are the program's own: the record names the movie.
        const QString& reason = written.failure->reason;
        reportError(title, couldNotSave + tr("The movie's frames could not be written for ") + path +
                               (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        return;
    }
    if (!written.complete) {
        reportError(title, couldNotSave + tr("Not every frame could be written, so no movie was made"));
        return;
    }

    auto output = std::make_unique<MovieOutput>(path, ext.toLower());
    if (!output->prepare()) {
        reportError(title, couldNotSave + path + QStringLiteral(": ") + output->failureReason());
        return;
    }
    mMovieOutput = std::move(output);

    if (MovieCommand::isGif(path))
        makeGifPalette(frameFolder, movieFrameName);

    // ffmpeg may read the frames and write the movie's temporary file, nothing else of the user's.
    const QStringList arguments =
        MovieCommand::encoderArguments(frameFolder, movieFrameName, *frameRate, mMovieOutput->temporaryPath());
    FfmpegLaunch::prepare(mEncoder, arguments, {{frameFolder}, {mMovieOutput->temporaryPath()}});
    qCDebug(lcExport) << "movie" << path << "from" << arguments;
    mEncoderStarted = false;
    mEncoderFailedToStart = false;
    mEncoderErrors.clear();
    mPollTimer.start(100);

    reportProgressStatus(tr("Exporting Movie: ") + path);
    reportProgressDetails(tr("Starting Exporting of Movie"));
}

void ImageUtil::makeGifPalette(const QString& frameFolder, const QString& frameName)
{
    QProcess palette;
    FfmpegLaunch::prepare(palette, MovieCommand::paletteArguments(frameFolder, frameName),
                          {{frameFolder}, {frameFolder}});
    palette.start(QIODevice::ReadWrite);
    palette.closeWriteChannel();
    // Without a finished palette the encoder fails and reports why.
    if (!palette.waitForFinished(30000) && palette.state() != QProcess::NotRunning) {
        palette.kill();
        palette.waitForFinished(3000);
    }
}

void ImageUtil::updateProgress()
{
    // Only a configured movie export has an encoder to run.
    if (!mMovieOutput)
        return;
    if (mEncoder.state() == QProcess::NotRunning && !mEncoderStarted) {
        mEncoderStarted = true;
        mEncoder.start(QIODevice::ReadWrite);
        // Nothing is ever written to ffmpeg: an open input could leave it waiting on a question.
        mEncoder.closeWriteChannel();
    }
    const bool ended = mEncoderStarted && mEncoder.state() == QProcess::NotRunning;

    const QString output = FfmpegOutput::text(mEncoder.readAllStandardOutput());
    const QString errors = FfmpegOutput::text(mEncoder.readAllStandardError());
    mEncoderErrors += errors;
    const QString shown = FfmpegOutput::readable(output + errors);
    if (!shown.isEmpty())
        reportProgressDetails(shown);

    if (ended)
        finishEncoding();
}

void ImageUtil::finishEncoding()
{
    mEncoderStarted = false;
    std::optional<QString> problem;
    const QString target = mMovieOutput->targetPath();
    const std::optional<QString> notStarted =
        FfmpegLaunch::startFailure(mEncoder, mEncoderFailedToStart, mEncoderErrors);
    if (notStarted) {
        problem = tr("ffmpeg could not be started to make ") + target + QStringLiteral(": ") +
                  FfmpegOutput::notStarted(*notStarted);
    } else if (mEncoder.exitStatus() != QProcess::NormalExit || mEncoder.exitCode() != 0) {
        // ffmpeg names the file it writes, which is the hidden one beside the user's.
        const QString reason = FfmpegOutput::failure(mEncoderErrors, mEncoder.exitStatus() == QProcess::CrashExit,
                                                     mEncoder.exitCode(), mMovieOutput->temporaryPath(), target);
        problem = tr("ffmpeg could not make ") + target + QStringLiteral(":\n") + reason;
    } else if (!mMovieOutput->commit()) {
        problem =
            tr("The movie could not be written to ") + target + QStringLiteral(": ") + mMovieOutput->failureReason();
    }
    if (problem)
        reportError(tr("Export Movie"), tr("Could not save") + QStringLiteral("\n") + *problem);
    mMovieOutput.reset();
    mEncoderErrors.clear();

    mPollTimer.stop();
    // The status line is the last thing the progress dialog shows: it must
    // not read as a success when the movie was not made.
    reportProgressStatus(problem ? tr("Export Failed") : tr("Finished"));
    reportProgressFinished();
    if (!problem)
        announceFinished(QStringLiteral("movie"), target, 1);
}

} // namespace Cellwright
