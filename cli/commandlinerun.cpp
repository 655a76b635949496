/*
 * Carries a command-line run from its options to an exit code. exec checks the output paths and
 * formats first, starts the movie's exporter early when a movie is asked for, reads the inputs
 * into a CommandLineDocument, lays it out, then has writeOutputs call each writer in turn. Reading
 * and writing the project finish later and are waited on with a local event loop. The exports go
 * through exportWith, which also waits for a movie's encoding. Reading and the project count as
 * failed when the reports' record count grew meanwhile, so records must be counted as they are
 * posted.
 */
#include "cli/commandlinerun.h"

#include "cli/commandlinedocument.h"
#include "cli/commandlinereports.h"
#include "cli/outputcheck.h"
#include "core/keys.h"
#include "export/imageutil.h"
#include "services/formatlists.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

namespace Cellwright {

namespace {

// QFileInfo resolves a relative path against the process's current folder, so every path the run
// shows or hands on is absolute.
QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// Runs the event loop until `done` is emitted, unless `busy` says the work
// is over already (it can end before the call that starts it returns).
template <typename Signal>
void waitFor(CommandLineDocument& document, Signal done, const std::function<bool()>& busy,
             const std::function<void()>& start)
{
    QEventLoop loop;
    // Connected before start so no emission is missed; a quit that comes before exec has no
    // effect, which is why busy is asked after start.
    QObject::connect(&document, done, &loop, &QEventLoop::quit);
    start();
    if (busy())
        loop.exec();
}

} // namespace

// Progress lines only go to a terminal and not with quiet; the lines of problem() are printed
// either way.
CommandLineRun::CommandLineRun(CommandLineReports& reports, CommandLineOptions options)
    : mReports(reports), mOptions(std::move(options)), mProgressShown(!mOptions.quiet && isatty(STDERR_FILENO))
{}

CommandLineRun::~CommandLineRun() = default;

void CommandLineRun::progress(const QString& text) const
{
    if (mProgressShown)
        std::fprintf(stderr, "cellwright-cli: %s\n", qPrintable(text));
}

QString CommandLineRun::formatProblem() const
{
    // The suffix is lowercased, so "out.PNG" is checked as "png"; an empty list of bit depths
    // refuses it.
    if (!mOptions.sheet.isEmpty() && bitDepthsOf(QFileInfo(mOptions.sheet).suffix().toLower()).isEmpty())
        return QStringLiteral("--sheet %1: sheets are not saved in the format \"%2\"")
            .arg(mOptions.sheet, QFileInfo(mOptions.sheet).suffix());
    if (!mOptions.framesFolder.isEmpty()) {
        const QList<int> depths = bitDepthsOf(mOptions.framesFormat.toLower());
        if (depths.isEmpty())
            return QStringLiteral("--format %1: frames are not saved in that format").arg(mOptions.framesFormat);
        // A bit depth of 0 or less was not given and takes the first offered later; if the list
        // were 8, 24 and 32, 16 would be refused with "8, 24, 32".
        if (mOptions.bitDepth > 0 && !depths.contains(mOptions.bitDepth)) {
            QStringList offered;
            for (const int depth : depths)
                offered << QString::number(depth);
            return QStringLiteral("--bit-depth %1: %2 frames are saved with %3 bits per pixel")
                .arg(mOptions.bitDepth)
                .arg(mOptions.framesFormat, offered.join(QStringLiteral(", ")));
        }
    }
    if (!mOptions.movie.isEmpty()) {
        // The movie's suffix, lowercased, must be one of the extensions in the movie save list.
        const QStringList movies = FormatLists::movieFormats(-1).value(saveFileDialogFormatsExt).toStringList();
        if (!movies.contains(QFileInfo(mOptions.movie).suffix().toLower()))
            return QStringLiteral("--movie %1: movies are saved as %2")
                .arg(mOptions.movie, movies.join(QStringLiteral(", ")));
    }
    return QString();
}

// Usage problems are found before the movie's exporter starts or any input is read.
CommandLineRun::ExitCode CommandLineRun::exec()
{
    // Check what can be checked before any input is read.
    if (const QString outputs = outputProblem(mOptions); !outputs.isEmpty()) {
        CommandLineReports::problem(outputs);
        return Usage;
    }
    if (const QString formats = formatProblem(); !formats.isEmpty()) {
        CommandLineReports::problem(formats);
        return Usage;
    }

    // ffmpeg takes a while to start: the movie's starts while the inputs are read, and waits for the frames.
    if (!mOptions.movie.isEmpty()) {
        // Kept so that writeMovie hands this same exporter to exportWith.
        mMovieExporter = std::make_unique<ImageUtil>();
        mMovieExporter->prepareMovie(absolute(mOptions.movie), QString::number(mOptions.fps));
    }

    CommandLineDocument document;
    document.setFrameRateOnly(mOptions.fpsGiven);
    // An unreadable input does not stop the run: the frames that were read are still written, and
    // InputUnreadable is returned only when every write succeeded.
    const bool inputsRead = readInputs(document);
    const int frameCount = document.frames().count();
    // No frames is NotWritten, not a usage problem.
    if (frameCount == 0) {
        CommandLineReports::problem(QStringLiteral("there are no frames to write"));
        return NotWritten;
    }
    // A packed sheet's pages take power-of-two sides of their own; the cells stay the frames' size.
    const bool packed = mOptions.layout == QLatin1String("packed");
    // A non-empty text is a layout arrange cannot make from these options.
    const QString layoutProblem = document.arrange(mOptions.trim, mOptions.cell.width(), mOptions.cell.height(),
                                                   mOptions.powerOfTwo && !packed, mOptions.columns);
    if (!layoutProblem.isEmpty()) {
        CommandLineReports::problem(layoutProblem);
        return Usage;
    }
    // The sheet's padding is the document's, as a project keeps it.
    if (mOptions.padding >= 0)
        document.setSheetPadding(QSizeF(mOptions.padding, mOptions.padding));
    // Cell sizes are rounded for the line, so a cell 31.5 wide shows as 32.
    progress(QStringLiteral("%1 frames in %2 columns, cells of %3x%4")
                 .arg(frameCount)
                 .arg(document.frames().columns())
                 .arg(qRound(document.frames().cellWidth()))
                 .arg(qRound(document.frames().cellHeight())));
    const ExitCode written = writeOutputs(document, frameCount);
    // A failed write outranks unreadable inputs in the exit code.
    if (written != Done)
        return written;
    return inputsRead ? Done : InputUnreadable;
}

bool CommandLineRun::readInputs(CommandLineDocument& document)
{
    QList<QUrl> urls;
    for (const QString& input : mOptions.inputs)
        urls.append(QUrl::fromLocalFile(absolute(input)));
    progress(QStringLiteral("reading %1 input files").arg(urls.size()));
    // Any error record posted while reading, on any thread, makes the read count as failed.
    const int recordsBefore = mReports.records();
    waitFor(
        document, &CommandLineDocument::inputsRead, [&document] { return document.reading(); },
        [&document, &urls] { document.readInputs(urls); });
    return mReports.records() == recordsBefore;
}

CommandLineRun::ExitCode CommandLineRun::writeOutputs(CommandLineDocument& document, int frameCount)
{
    // Only the upper end is checked here: with 10 frames, --range 3-12 is refused as "numbered 0
    // to 9".
    const int first = mOptions.range ? mOptions.range->first : 0;
    const int last = mOptions.range ? mOptions.range->second : frameCount - 1;
    if (last >= frameCount) {
        CommandLineReports::problem(
            QStringLiteral("--range %1-%2: the frames are numbered 0 to %3").arg(first).arg(last).arg(frameCount - 1));
        return Usage;
    }
    bool allWritten = true;
    // The writer is called before && so every output is tried even after one has failed.
    if (!mOptions.sheet.isEmpty())
        allWritten = writeSheet(document, first, last) && allWritten;
    if (!mOptions.framesFolder.isEmpty())
        allWritten = writeFrames(document, first, last) && allWritten;
    if (!mOptions.movie.isEmpty())
        allWritten = writeMovie(document, first, last) && allWritten;
    if (!mOptions.project.isEmpty())
        allWritten = writeProject(document) && allWritten;
    return allWritten ? Done : NotWritten;
}

// The extension list is matched exactly, so callers lowercase ext first; a listed extension with
// no depths under bitDepthKey also gives an empty list.
QList<int> CommandLineRun::bitDepthsOf(const QString& ext)
{
    const QVariantMap formats = FormatLists::stillFormats();
    QList<int> depths;
    if (formats.value(saveFileDialogFormatsExt).toStringList().contains(ext)) {
        for (const QVariant& depth : formats.value(bitDepthKey).toMap().value(ext).toList())
            depths.append(depth.toInt());
    }
    return depths;
}

bool CommandLineRun::writeSheet(const CommandLineDocument& document, int first, int last)
{
    const QString path = absolute(mOptions.sheet);
    const QString ext = QFileInfo(path).suffix().toLower();
    progress(QStringLiteral("writing the sheet %1").arg(QDir::toNativeSeparators(path)));
    // The bit depth is the first offered for the extension; no --data-format gives "none", and no
    // --data gives an empty path.
    QVariantMap record =
        document.sheetRecord(first, last, ext, bitDepthsOf(ext).value(0), path,
                             mOptions.dataFormat.isEmpty() ? QStringLiteral("none") : mOptions.dataFormat,
                             mOptions.data.isEmpty() ? QString() : absolute(mOptions.data), mOptions.fps);
    // Only what was asked for: a grid sheet's record stays as it always was.
    const bool packed = mOptions.layout == QLatin1String("packed");
    if (packed) {
        record.insert(sheetLayoutKey, mOptions.layout);
        record.insert(sheetPowerOfTwoKey, mOptions.powerOfTwo);
        record.insert(sheetRotateKey, mOptions.rotate);
        record.insert(sheetDedupeKey, mOptions.dedupe);
    }
    // The keys are held by reference to the namespace's static strings, which outlive the array.
    const std::pair<const QString&, int> gaps[] = {{sheetSpacingKey, mOptions.spacing},
                                                   {sheetBorderKey, mOptions.border},
                                                   {sheetExtrudeKey, mOptions.extrude},
                                                   {sheetMaxSizeKey, mOptions.maxSize}};
    // Only positive values are inserted, so 0 leaves a key out of the record altogether.
    for (const auto& [key, value] : gaps) {
        if (value > 0)
            record.insert(key, value);
    }
    return exportWith([&](ImageUtil& exporter) { exporter.processAsSheet(record, path); });
}

bool CommandLineRun::writeFrames(const CommandLineDocument& document, int first, int last)
{
    const QString folder = absolute(mOptions.framesFolder);
    // An existing path that is not a folder fails mkpath too and is reported here.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        CommandLineReports::problem(
            QStringLiteral("--frames %1: the folder could not be made").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    const QString ext = mOptions.framesFormat.toLower();
    const int bitDepth = mOptions.bitDepth > 0 ? mOptions.bitDepth : bitDepthsOf(ext).value(0);
    progress(
        QStringLiteral("writing frames %1 to %2 into %3").arg(first).arg(last).arg(QDir::toNativeSeparators(folder)));
    const QVariantMap record =
        document.framesRecord(first, last, ext, bitDepth, folder, mOptions.prefix, mOptions.digits);
    return exportWith([&](ImageUtil& exporter) { exporter.processAsFiles(record, QUrl::fromLocalFile(folder)); });
}

bool CommandLineRun::writeMovie(const CommandLineDocument& document, int first, int last)
{
    const QString path = absolute(mOptions.movie);
    progress(QStringLiteral("writing the movie %1").arg(QDir::toNativeSeparators(path)));
    const QVariantMap record = document.movieRecord(first, last, QFileInfo(path).suffix().toLower(), mOptions.fps);
    // The exporter prepared in exec, which exists whenever a movie is asked for.
    return exportWith([&](ImageUtil& exporter) { exporter.processAsMovie(record, path); }, mMovieExporter.get());
}

bool CommandLineRun::exportWith(const std::function<void(ImageUtil&)>& start, ImageUtil* given)
{
    // Used only when no exporter is given.
    ImageUtil fresh;
    ImageUtil& exporter = given ? *given : fresh;
    bool finished = false;
    // The given exporter outlives this call, and must not reach `finished` after it.
    const QMetaObject::Connection told =
        connect(&exporter, &ImageUtil::exportFinished, this, [&finished] { finished = true; });
    // A still export may emit exportFinished before start returns.
    start(exporter);
    // A movie's ffmpeg encodes after the call returns.
    if (exporter.isEncoding()) {
        QEventLoop loop;
        connect(&exporter, &ImageUtil::encodingEnded, &loop, &QEventLoop::quit);
        loop.exec();
    }
    disconnect(told);
    // An export that never emitted exportFinished counts as not written.
    return finished;
}

bool CommandLineRun::writeProject(CommandLineDocument& document)
{
    const QString path = absolute(mOptions.project);
    progress(QStringLiteral("writing the project %1").arg(QDir::toNativeSeparators(path)));
    // Judged like readInputs: any record posted while the project is written fails it.
    const int recordsBefore = mReports.records();
    const bool embedAll = mOptions.embedAll;
    waitFor(
        document, &CommandLineDocument::projectWritten, [&document] { return document.writingProject(); },
        [&document, &path, embedAll] { document.writeProject(QUrl::fromLocalFile(path), embedAll); });
    return mReports.records() == recordsBefore;
}

} // namespace Cellwright
