/*
 * Runs ImageUtil's movie export. processAsMovie checks the export record's format, frame rate,
 * frame range, timing, cell size and target path, builds the ffmpeg runs with MovieCommand, and
 * hands them, with the MovieOutput, to a MovieEncoding held in mMovie. prepareMovie may start an
 * ffmpeg early for a path and rate in mEarlyMovie. processAsMovie adopts that encoding only when
 * it would run the same command line for the same target, and otherwise destroys it. When the
 * encoding emits ended, movieEnded reports the outcome, schedules the encoding's deletion and
 * emits encodingEnded.
 */
#include "export/imageutil.h"

#include "core/errorreporting.h"
#include "core/keys.h"
#include "core/programhost.h"
#include "export/exportrecord.h"
#include "export/exportsteps.h"
#include "export/moviecommand.h"
#include "export/movieencoding.h"
#include "export/movieoutput.h"
#include "export/movietiming.h"
#include "formats/bitmapdecoding.h"
#include "formats/ffmpegconverter.h"
#include "formats/filereplacement.h"
#include "formats/getfic.h"
#include "platform/ownedtemporaries.h"

#include <QFileInfo>

#include <algorithm>

namespace Cellwright {

using namespace ExportSteps;

namespace {

bool isSavableMovieExtension(const QString& ext)
{
    // The extension is compared, lowercased, with getExt of each format the ffmpeg converter
    // returns from supports(false).
    const Supported movies = getFFMPEGIC()->supports(false);
    return std::any_of(movies.begin(), movies.end(),
                       [&](const auto& format) { return format->getExt() == ext.toLower(); });
}

// The frame rate as ffmpeg is given it: a positive number, written plainly.
std::optional<QString> frameRateText(const QString& text)
{
    bool ok = false;
    const double rate = text.trimmed().toDouble(&ok);
    // The negated comparison also refuses NaN. For example, " 30 " gives 30 and "12.50" gives
    // 12.5, while "0", "-5", "1001" and "abc" give none.
    if (!ok || !(rate > 0.0) || rate > 1000.0)
        return std::nullopt;
    // The plain form is what processAsMovie puts into the command line, and what the early run is
    // compared with.
    return QString::number(rate);
}

// The one run of most movies: ffmpeg writes the movie's temporary file and
// may read nothing of the user's.
MovieEncoding::Run movieRun(const MovieCommand::Input& input, const MovieOutput& output)
{
    // processAsMovie rebuilds these arguments to compare them with the early run's, so both must
    // come from this one function.
    return {MovieCommand::encoderArguments(input, output.temporaryPath()), {{}, {output.temporaryPath()}}, false};
}

} // namespace

void ImageUtil::prepareMovie(const QString& path, const QString& frameRate)
{
    // Any earlier early encoding is dropped first, even when this call then declines. Its
    // destructor kills ffmpeg and removes the unfinished movie.
    mEarlyMovie.reset();
    const std::optional<QString> rate = frameRateText(frameRate);
    const QString ext = QFileInfo(path).suffix().toLower();
    // Each refusal here is silent: processAsMovie checks the same things again and reports them.
    if (isEncoding() || !rate || !isSavableMovieExtension(ext) || FileReplacement::specialTargetRefusal(path))
        return;
    auto output = std::make_unique<MovieOutput>(QFileInfo(path).absoluteFilePath(), ext);
    if (!output->prepare())
        return;
    MovieCommand::Input input;
    input.frameRate = *rate;
    // The early run is always untimed, at a fixed rate, in one run. Only exports that turn out the
    // same way can adopt it.
    std::vector<MovieEncoding::Run> runs{movieRun(input, *output)};
    mEarlyMovie = std::make_unique<MovieEncoding>(std::move(runs), std::move(output), nullptr, this);
    mEarlyMovie->start();
}

void ImageUtil::processAsMovie(QVariant dataToProcess, std::optional<QString> saveFileUrl)
{
    const std::optional<ExportRecord> record = ExportRecord::from(dataToProcess);
    if (!record)
        return;
    // The ffmpeg started ahead serves this export or none.
    std::unique_ptr<MovieEncoding> early = std::move(mEarlyMovie);
    QString ext = record->text(fileExtMovieKey);
    const QString title = tr("Export Movie");
    const QString couldNotSave = tr("Could not save") + QStringLiteral("\n");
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
    QString refusal;
    // On failure, read fills `refusal` with the reason, which is shown as it stands.
    const std::optional<MovieTiming> timing =
        MovieTiming::read(record->frames(), range, frameRate->toDouble(), refusal);
    if (!timing) {
        reportError(title, couldNotSave + refusal);
        return;
    }
    const QSize cell = record->size(QStringLiteral("cellSize"));
    // No larger than the largest picture the program opens.
    if (!fitsImageSide(cell.width()) || !fitsImageSide(cell.height()) ||
        isOversized(unsigned(cell.width()), unsigned(cell.height()))) {
        reportError(title, couldNotSave + tr("Could not make frames of ") + QString::number(cell.width()) +
                               QStringLiteral(" x ") + QString::number(cell.height()) + tr(" pixels"));
        return;
    }

    // A file: URL becomes a local path, so the checks below see a path.
    if (saveFileUrl && saveFileUrl->startsWith(QStringLiteral("file:")))
        saveFileUrl = QUrl(*saveFileUrl).toLocalFile();
    const QString chosen = chosenPath(saveFileUrl, ext, *record);
    // An empty path ends the export here without any report of its own.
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

    MovieStream::Frames frames;
    frames.pictures = framePictures(record->frames(), range);
    frames.firstIndex = range.first;
    frames.cell = cell;
    frames.picture = MovieCommand::pictureSize(cell, path);
    MovieCommand::Input input;
    input.frameRate = *frameRate;
    input.timed = !timing->isFixed();
    if (input.timed)
        input.lastDurationMs = timing->durationMs(timing->count() - 1);
    // The product is computed in 64 bits to avoid int overflow. For example, 300 pictures of 512 x
    // 512 pixels at 4 bytes each make 314,572,800 bytes. That exceeds the default 268,435,456, so
    // that GIF takes two runs.
    const qint64 pictureBytes = qint64(frames.picture.width()) * frames.picture.height() * 4 * range.count();
    const bool paletteRun = MovieCommand::isGif(path) && !MovieCommand::gifInOneRun(pictureBytes);

    // The ffmpeg started ahead serves when it runs the command line this
    // export would.
    if (early && (early->hasEnded() || paletteRun || early->output().targetPath() != path ||
                  early->runs().front().arguments != movieRun(input, early->output()).arguments))
        early.reset();
    if (early) {
        mMovie = std::move(early);
    } else {
        auto output = std::make_unique<MovieOutput>(path, ext.toLower());
        if (!output->prepare()) {
            reportError(title, couldNotSave + path + QStringLiteral(": ") + output->failureReason());
            return;
        }
        std::vector<MovieEncoding::Run> runs;
        std::unique_ptr<QTemporaryDir> scratch;
        if (paletteRun) {
            // The palette goes into a folder of the program's own, for the second run to read.
            scratch = std::make_unique<QTemporaryDir>(OwnedTemporaries::locationTemplate());
            if (!scratch->isValid()) {
                reportError(title,
                            couldNotSave + tr("Could not make a folder for the palette: ") + scratch->errorString());
                return;
            }
            const QString palette = MovieCommand::palettePath(scratch->path());
            // The palette run may write only the scratch folder. The second run reads the scratch
            // folder and writes only the movie's temporary file.
            runs.push_back({MovieCommand::paletteArguments(input, palette), {{}, {scratch->path()}}, true});
            runs.push_back({MovieCommand::encoderArguments(input, output->temporaryPath(), palette),
                            {{scratch->path()}, {output->temporaryPath()}},
                            false});
        } else {
            runs.push_back(movieRun(input, *output));
        }
        // The scratch folder moves into the encoding, so the palette stays on disk until the
        // encoding is destroyed.
        mMovie = std::make_unique<MovieEncoding>(std::move(runs), std::move(output), std::move(scratch), this);
        mMovie->start();
    }
    qCDebug(lcExport) << "movie" << path << "of" << range.count() << "frames of" << frames.picture;

    reportProgressStatus(tr("Exporting Movie: ") + path);
    reportProgressDetails(tr("Starting Exporting of Movie"));
    // The end is reported through a queued call at the earliest, so connecting after start()
    // misses no end.
    connect(mMovie.get(), &MovieEncoding::ended, this,
            [this, path](bool made, const QString& problem) { movieEnded(path, made, problem); });
    // The frames are fed only now, after the connection is made. An adopted early ffmpeg has
    // waited for them since prepareMovie.
    mMovie->feed(std::move(frames), *timing);
}

void ImageUtil::updateProgress()
{
    if (mMovie)
        mMovie->forwardOutput();
}

void ImageUtil::movieEnded(const QString& path, bool made, const QString& problem)
{
    // It is still emitting: it goes once the event loop is back.
    mMovie.release()->deleteLater();
    if (!problem.isEmpty())
        reportError(tr("Export Movie"), tr("Could not save") + QStringLiteral("\n") + problem);
    // The status line is the last thing the progress dialog shows: it must
    // not read as a success when the movie was not made.
    reportProgressStatus(made ? tr("Finished") : tr("Export Failed"));
    reportProgressFinished();
    // Only a movie that was made is announced, as one file at its path.
    if (made)
        announceFinished(QStringLiteral("movie"), path, 1);
    Q_EMIT encodingEnded();
}

} // namespace Cellwright
