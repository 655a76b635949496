#include "cli/commandlinerun.h"

#include "app/cellwrightapplication.h"
#include "core/keys.h"
#include "cli/outputcheck.h"
#include "export/imageutil.h"
#include "services/cw.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace Cellwright {

namespace {

QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

QVariant call(QObject* object, const char* method, const QVariantList& arguments = {})
{
    QVariant result;
    QGenericArgument a[9];
    for (int i = 0; i < arguments.size() && i < 9; ++i)
        a[i] = Q_ARG(QVariant, arguments.at(i));
    QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QVariant, result), a[0], a[1], a[2], a[3], a[4], a[5], a[6],
                              a[7], a[8]);
    // Script objects come back wrapped; the exporters read plain maps, as the window's signals hand them over.
    if (result.userType() == qMetaTypeId<QJSValue>())
        return result.value<QJSValue>().toVariant();
    return result;
}

// Calls `method` of the document and waits for its `doneSignal` while its
// `busy` property says the work goes on: the work can be over before the
// call returns (a future that finished at once), and then there is no wait.
void callAndWait(QObject* document, const char* method, const QVariantList& arguments, const char* doneSignal,
                 const char* busy)
{
    QEventLoop loop;
    QObject::connect(document, doneSignal, &loop, SLOT(quit()));
    call(document, method, arguments);
    if (document->property(busy).toBool())
        loop.exec();
}

} // namespace

std::optional<QVariant> CommandLineRun::exportRecord(QObject* document, const char* method,
                                                     const QVariantList& arguments) const
{
    const QVariant record = call(document, method, arguments);
    if (record.toMap().isEmpty()) {
        problem(QStringLiteral("the export could not be prepared (%1)").arg(QLatin1String(method)));
        return std::nullopt;
    }
    return record;
}

CommandLineRun::CommandLineRun(CellwrightApplication& application, CommandLineOptions options)
    : mApplication(application), mOptions(std::move(options)), mProgressShown(!mOptions.quiet && isatty(STDERR_FILENO))
{}

CommandLineRun::~CommandLineRun() = default;

void CommandLineRun::progress(const QString& text) const
{
    if (mProgressShown)
        std::fprintf(stderr, "cellwright-cli: %s\n", qPrintable(text));
}

void CommandLineRun::problem(const QString& text) const
{
    std::fprintf(stderr, "cellwright-cli: %s\n", qPrintable(text));
}

void CommandLineRun::reportRecord(const QVariant& record)
{
    ++mErrorRecords;
    const QVariantMap error = record.toMap();
    problem(error.value(QStringLiteral("title")).toString() + QStringLiteral(": ") +
            error.value(QStringLiteral("description")).toString());
}

CommandLineRun::ExitCode CommandLineRun::exec()
{
    // Check what can be checked before any input is read.
    if (const QString outputs = outputProblem(mOptions); !outputs.isEmpty()) {
        problem(outputs);
        return Usage;
    }
    if (!mOptions.sheet.isEmpty() && bitDepthsOf(QFileInfo(mOptions.sheet).suffix().toLower()).isEmpty()) {
        problem(QStringLiteral("--sheet %1: sheets are not saved in the format \"%2\"")
                    .arg(mOptions.sheet, QFileInfo(mOptions.sheet).suffix()));
        return Usage;
    }
    if (!mOptions.framesFolder.isEmpty()) {
        const QList<int> depths = bitDepthsOf(mOptions.framesFormat.toLower());
        if (depths.isEmpty()) {
            problem(QStringLiteral("--format %1: frames are not saved in that format").arg(mOptions.framesFormat));
            return Usage;
        }
        if (mOptions.bitDepth > 0 && !depths.contains(mOptions.bitDepth)) {
            QStringList offered;
            for (const int depth : depths)
                offered << QString::number(depth);
            problem(QStringLiteral("--bit-depth %1: %2 frames are saved with %3 bits per pixel")
                        .arg(mOptions.bitDepth)
                        .arg(mOptions.framesFormat, offered.join(QStringLiteral(", "))));
            return Usage;
        }
    }
    if (!mOptions.movie.isEmpty()) {
        const QStringList movies =
            V1::CW::getInstance()->getSaveMovieFileNamesFilters(-1).value(saveFileDialogFormatsExt).toStringList();
        if (!movies.contains(QFileInfo(mOptions.movie).suffix().toLower())) {
            problem(QStringLiteral("--movie %1: movies are saved as %2")
                        .arg(mOptions.movie, movies.join(QStringLiteral(", "))));
            return Usage;
        }
    }

    // ffmpeg takes a while to start: the movie's starts while the inputs are read, and waits for the frames.
    if (!mOptions.movie.isEmpty()) {
        mMovieExporter = std::make_unique<ImageUtil>();
        mMovieExporter->prepareMovie(absolute(mOptions.movie), QString::number(mOptions.fps));
    }

    QQmlEngine engine;
    mApplication.setUpEngine(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/CommandLineDocument.qml")));
    const std::unique_ptr<QObject> document(component.create());
    if (!document) {
        problem(QStringLiteral("the document could not be made: ") + component.errorString());
        return NotWritten;
    }
    connect(V1::CW::getInstance(), &V1::CW::postError, this, &CommandLineRun::reportRecord);
    V1::CW::getInstance()->setCopyTemporaryInputs(false);

    const bool inputsRead = readInputs(document.get());
    QObject* frames = document->property("frames").value<QObject*>();
    const int frameCount = frames ? frames->property("count").toInt() : 0;
    if (frameCount == 0) {
        problem(QStringLiteral("there are no frames to write"));
        return NotWritten;
    }
    const QString layoutProblem =
        call(document.get(), "arrange",
             {mOptions.trim, mOptions.cell.width(), mOptions.cell.height(), mOptions.powerOfTwo, mOptions.columns})
            .toString();
    if (!layoutProblem.isEmpty()) {
        problem(layoutProblem);
        return Usage;
    }
    // The sheet's padding is the document's, as a project keeps it.
    if (mOptions.padding >= 0)
        document->setProperty("sheetPadding", QSizeF(mOptions.padding, mOptions.padding));
    progress(QStringLiteral("%1 frames in %2 columns, cells of %3x%4")
                 .arg(frameCount)
                 .arg(frames->property("columns").toInt())
                 .arg(frames->property("cellWidth").toInt())
                 .arg(frames->property("cellHeight").toInt()));
    const ExitCode written = writeOutputs(document.get(), frameCount);
    if (written != Done)
        return written;
    return inputsRead ? Done : InputUnreadable;
}

bool CommandLineRun::readInputs(QObject* document)
{
    QVariantList urls;
    for (const QString& input : mOptions.inputs)
        urls.append(QUrl::fromLocalFile(absolute(input)));
    progress(QStringLiteral("reading %1 input files").arg(urls.size()));
    const int recordsBefore = mErrorRecords;
    callAndWait(document, "readInputs", {QVariant(urls)}, SIGNAL(inputsRead()), "reading");
    return mErrorRecords == recordsBefore;
}

CommandLineRun::ExitCode CommandLineRun::writeOutputs(QObject* document, int frameCount)
{
    const int first = mOptions.range ? mOptions.range->first : 0;
    const int last = mOptions.range ? mOptions.range->second : frameCount - 1;
    if (last >= frameCount) {
        problem(
            QStringLiteral("--range %1-%2: the frames are numbered 0 to %3").arg(first).arg(last).arg(frameCount - 1));
        return Usage;
    }
    bool allWritten = true;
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

QList<int> CommandLineRun::bitDepthsOf(const QString& ext)
{
    const QVariantMap formats = V1::CW::getInstance()->getSaveFileName();
    QList<int> depths;
    if (formats.value(saveFileDialogFormatsExt).toStringList().contains(ext)) {
        for (const QVariant& depth : formats.value(bitDepthKey).toMap().value(ext).toList())
            depths.append(depth.toInt());
    }
    return depths;
}

bool CommandLineRun::writeSheet(QObject* document, int first, int last)
{
    const QString path = absolute(mOptions.sheet);
    const QString ext = QFileInfo(path).suffix().toLower();
    progress(QStringLiteral("writing the sheet %1").arg(QDir::toNativeSeparators(path)));
    const std::optional<QVariant> record =
        exportRecord(document, "sheetRecord",
                     {first, last, ext, bitDepthsOf(ext).value(0), path,
                      mOptions.dataFormat.isEmpty() ? QStringLiteral("none") : mOptions.dataFormat,
                      mOptions.data.isEmpty() ? QString() : absolute(mOptions.data), mOptions.fps});
    return record && exportWith([&](ImageUtil& exporter) { exporter.processAsSheet(*record, path); });
}

bool CommandLineRun::writeFrames(QObject* document, int first, int last)
{
    const QString folder = absolute(mOptions.framesFolder);
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        problem(QStringLiteral("--frames %1: the folder could not be made").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    const QString ext = mOptions.framesFormat.toLower();
    const int bitDepth = mOptions.bitDepth > 0 ? mOptions.bitDepth : bitDepthsOf(ext).value(0);
    progress(
        QStringLiteral("writing frames %1 to %2 into %3").arg(first).arg(last).arg(QDir::toNativeSeparators(folder)));
    const std::optional<QVariant> record =
        exportRecord(document, "framesRecord", {first, last, ext, bitDepth, folder, mOptions.prefix, mOptions.digits});
    return record &&
           exportWith([&](ImageUtil& exporter) { exporter.processAsFiles(*record, QUrl::fromLocalFile(folder)); });
}

bool CommandLineRun::writeMovie(QObject* document, int first, int last)
{
    const QString path = absolute(mOptions.movie);
    progress(QStringLiteral("writing the movie %1").arg(QDir::toNativeSeparators(path)));
    const std::optional<QVariant> record =
        exportRecord(document, "movieRecord", {first, last, QFileInfo(path).suffix().toLower(), mOptions.fps});
    return record &&
           exportWith([&](ImageUtil& exporter) { exporter.processAsMovie(*record, path); }, mMovieExporter.get());
}

bool CommandLineRun::exportWith(const std::function<void(ImageUtil&)>& start, ImageUtil* given)
{
    ImageUtil fresh;
    ImageUtil& exporter = given ? *given : fresh;
    bool finished = false;
    connect(&exporter, &ImageUtil::exportFinished, this, [&finished] { finished = true; });
    start(exporter);
    // A movie's ffmpeg encodes after the call returns.
    if (exporter.isEncoding()) {
        QEventLoop loop;
        connect(&exporter, &ImageUtil::encodingEnded, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return finished;
}

bool CommandLineRun::writeProject(QObject* document)
{
    const QString path = absolute(mOptions.project);
    progress(QStringLiteral("writing the project %1").arg(QDir::toNativeSeparators(path)));
    const int recordsBefore = mErrorRecords;
    callAndWait(document, "writeProject", {QUrl::fromLocalFile(path), mOptions.embedAll}, SIGNAL(projectWritten(bool)),
                "writingProject");
    return mErrorRecords == recordsBefore;
}

} // namespace Cellwright
