/*
 * Reads the command line's inputs one after another into one frame model, then arranges it and
 * builds export records from it. readInputs keeps the list and nextInput takes from its front: a
 * project file opens through mProjects, and other pictures go through mAnimations.framesOf and
 * their frame urls into mImportQueue. Each time the queue stops running, or a project or batch
 * ends, nextInput runs again, until the list is empty and inputsRead is emitted. arrange, the
 * three record builders and writeProject work on what was read.
 */
#include "cli/commandlinedocument.h"

#include "core/errorreporting.h"
#include "core/keys.h"
#include "document/exportdata.h"
#include "document/frametrimming.h"
#include "document/projectdocument.h"
#include "services/projectrecords.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QLoggingCategory>

#include <cmath>
#include <functional>

// Debug and info lines of this category stay off unless logging rules turn them on.
Q_LOGGING_CATEGORY(lcCommandLine, "cellwright.cli", QtWarningMsg)

namespace Cellwright {

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("CommandLineDocument", text);
}

// `then` with the future's result once it is over, as the window's scripts
// wait on one: at once when it is over already, never for a cancelled one.
template <typename T> void whenFinished(QObject* context, const QFuture<T>& future, std::function<void(const T&)> then)
{
    // A finished future runs `then` before this returns, so a caller may re-enter its own code, as
    // nextInput does through framesExtracted.
    if (future.isFinished()) {
        if (!future.isCanceled())
            then(future.result());
        return;
    }
    // The watcher belongs to `context`, so it dies with it, and it deletes itself once the future
    // is over.
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, then] {
        watcher->deleteLater();
        if (!watcher->isCanceled())
            then(watcher->result());
    });
    // The future is set only after the connection, so a future that finishes in between still
    // reaches `then`.
    watcher->setFuture(future);
}

// The document's part of an export record, the frames `first` to `last`,
// and the export's own `choices`; without the frames' durations when
// `rateOnly`.
QVariantMap exportRecord(const ImageTileModel& frames, int first, int last, const QVariantMap& choices, bool rateOnly)
{
    QVariantMap record = documentExportData(frames);
    if (rateOnly) {
        // The entries are copies, so each changed frame is written back and the list put in again.
        QVariantList entries = record.value(QStringLiteral("Model")).toList();
        for (QVariant& entry : entries) {
            QVariantMap frame = entry.toMap();
            frame.remove(frameDurationKey);
            entry = frame;
        }
        record.insert(QStringLiteral("Model"), entries);
    }
    record.insert(startFrameKey, first);
    record.insert(endFrameKey, last);
    // Choices go in last, so a choice overrides a document value under the same key.
    for (auto choice = choices.begin(); choice != choices.end(); ++choice)
        record.insert(choice.key(), choice.value());
    return record;
}

} // namespace

CommandLineDocument::CommandLineDocument(QObject* parent) : QObject(parent)
{
    // The model and the import queue share one undo stack.
    mFrames.setUndoStack(&mUndo);
    mImportQueue.setFrames(&mFrames);
    mImportQueue.setUndoStack(&mUndo);
    // A run of the command line is over in seconds: pictures in temporary
    // places are read where they are.
    mAnimations.setCopyTemporaryInputs(false);
    connect(&mImportQueue, &ImportQueue::errorReported, this,
            [](const QVariantMap& error) { postErrorRecords({error}); });
    // A queue that has stopped hands over to the next input; nextInput ignores this outside
    // readInputs.
    connect(&mImportQueue, &ImportQueue::runningChanged, this, [this] {
        if (!mImportQueue.isRunning())
            nextInput();
    });
    // The layout's own complaints are the window's to show; what the command
    // line asked for that cannot be done is told by arrange().
    connect(&mFrames, &ImageTileModel::errorReported, this,
            [](const QVariantMap& error) { qCDebug(lcCommandLine) << "the document says" << error; });
}

CommandLineDocument::~CommandLineDocument() = default;

void CommandLineDocument::readInputs(const QList<QUrl>& urls)
{
    mInputs = urls;
    mReading = true;
    nextInput();
}

void CommandLineDocument::nextInput()
{
    // While the queue runs, its runningChanged will call back here, so returning does not stall
    // the reading.
    if (!mReading || mImportQueue.isRunning())
        return;
    if (mInputs.isEmpty()) {
        mReading = false;
        emit inputsRead();
        return;
    }
    const QUrl url = mInputs.takeFirst();
    // A project file is opened alone, and projectOpened continues the reading.
    if (ProjectJobs::isProjectFile(url)) {
        openProject(url);
        return;
    }
    QList<QUrl> batch{url};
    // Pictures that are neither animations nor projects are gathered into one batch. For a.png,
    // b.png, c.gif, d.png, with c.gif taken as an animation: [a, b], then [c] alone, then [d].
    if (!AnimationImport::isAnimation(url)) {
        while (!mInputs.isEmpty() && !AnimationImport::isAnimation(mInputs.first()) &&
               !ProjectJobs::isProjectFile(mInputs.first()))
            batch.append(mInputs.takeFirst());
    }
    whenFinished<QList<QVariant>>(this, mAnimations.framesOf(batch),
                                  [this](const QList<QVariant>& frameUrls) { framesExtracted(frameUrls); });
}

void CommandLineDocument::framesExtracted(const QList<QVariant>& frameUrls)
{
    // No frames means no import, so the next input is read at once.
    if (!frameUrls.isEmpty())
        mImportQueue.start(frameUrls, -1, translated("Import Images"));
    else
        nextInput();
}

void CommandLineDocument::openProject(const QUrl& url)
{
    whenFinished<QVariantMap>(this, mProjects.open(url), [this](const QVariantMap& result) { projectOpened(result); });
}

void CommandLineDocument::projectOpened(const QVariantMap& result)
{
    // A project counts as opened when its error text is empty.
    const bool opened = result.value(QStringLiteral("error")).toString().isEmpty();
    const QVariantMap document = result.value(QStringLiteral("document")).toMap();
    if (!opened) {
        postErrorRecords({ProjectRecords::openFailed(result)});
    } else if (mFrames.count() == 0) {
        mFrames.loadDocumentForm(document);
        mSheetPadding = document.value(sheetPaddingKey).toSizeF();
        mLayoutFromProject = true;
    } else {
        const QVariantList frames = document.value(QStringLiteral("frames")).toList();
        if (!frames.isEmpty())
            mFrames.insertModelObjects(frames, mFrames.count());
    }
    if (opened) {
        // Missing pictures are reported only for a project that did open.
        const QVariantMap missing = ProjectRecords::picturesMissing(result);
        if (!missing.isEmpty())
            postErrorRecords({missing});
    }
    nextInput();
}

QString CommandLineDocument::arrange(const QString& trim, int cellWidth, int cellHeight, bool powerOfTwo, int columns)
{
    // Any other trim value leaves the frames as they are; "each" trims each frame alone.
    if (trim == QLatin1String("each") || trim == QLatin1String("all"))
        FrameTrimming::trimFrames(mFrames, &mUndo, trim == QLatin1String("each"));
    // Without columns asked for, a layout not from a project gets a near-square grid: 10 frames
    // give ceil(sqrt(10)) = 4 columns.
    if (columns > 0 || !mLayoutFromProject)
        mFrames.setColumns(columns > 0 ? columns : int(std::ceil(std::sqrt(double(mFrames.count())))));
    // The cell size changes only when both sides are positive. A refused update still passes if
    // the cell already has that size.
    if (cellWidth > 0 && cellHeight > 0) {
        mFrames.setOverideLargestFrameSize(true);
        const QSizeF largest = mFrames.largestFrameSize();
        // The height is not tried once the width is refused.
        if ((!mFrames.updateCellWidth(cellWidth) && mFrames.cellWidth() != cellWidth) ||
            (!mFrames.updateCellHeight(cellHeight) && mFrames.cellHeight() != cellHeight))
            return translated("The cell %1x%2 is smaller than the largest frame, %3x%4.")
                .arg(cellWidth)
                .arg(cellHeight)
                .arg(largest.width())
                .arg(largest.height());
    }
    if (powerOfTwo) {
        // Fails when the call is refused or power of two ends up off.
        if (!mFrames.setPowerOfTwo(true) || !mFrames.powerOftwo())
            return translated("No layout of these frames makes a sheet whose sides are powers of two.");
        // Columns asked for keep their place among those power of two allows.
        if (columns > 0)
            mFrames.setColumns(columns);
    }
    // An empty text means the layout was done.
    return QString();
}

QVariantMap CommandLineDocument::sheetRecord(int first, int last, const QString& ext, int bitDepth, const QString& path,
                                             const QString& dataFormat, const QString& dataPath, int fps) const
{
    QVariantMap choices{{fileExtKey, ext},
                        {bitDepthKey, bitDepth},
                        {QStringLiteral("exportFileName"), path},
                        {sheetPaddingKey, mSheetPadding},
                        {atlasDataFormatKey, dataFormat},
                        {framesPerSecondKey, fps}};
    // The data file's name goes in only when one was given.
    if (!dataPath.isEmpty())
        choices.insert(atlasDataFileNameKey, dataPath);
    return exportRecord(mFrames, first, last, choices, mFrameRateOnly);
}

QVariantMap CommandLineDocument::framesRecord(int first, int last, const QString& ext, int bitDepth,
                                              const QString& folder, const QString& prefix, int numberWidth) const
{
    return exportRecord(mFrames, first, last,
                        {{saveFolderPathKey, folder},
                         {frameNameKey, prefix},
                         {numberWidthKey, numberWidth},
                         {fileExtKey, ext},
                         {bitDepthKey, bitDepth},
                         // The command names its output: files of the export's names are written over.
                         {replaceExistingFilesKey, true}},
                        mFrameRateOnly);
}

QVariantMap CommandLineDocument::movieRecord(int first, int last, const QString& ext, int fps) const
{
    // The movie's frames go through still files of their own first.
    return exportRecord(mFrames, first, last,
                        {{movieFPSKey, fps},
                         {frameNameKey, QStringLiteral("movieFrame")},
                         {fileExtKey, QStringLiteral("png")},
                         {bitDepthKey, 32},
                         {fileExtMovieKey, ext}},
                        mFrameRateOnly);
}

void CommandLineDocument::writeProject(const QUrl& url, bool embedAll)
{
    // Stays true until the save's result has come back.
    mWritingProject = true;
    whenFinished<QVariantMap>(this, ProjectJobs::save(url, projectDocumentOf(mFrames, mSheetPadding), embedAll),
                              [this](const QVariantMap& result) {
        // Each record from the save is posted on its own.
        for (const QVariant& record : ProjectRecords::afterSave(result))
            postErrorRecords({record.toMap()});
        mWritingProject = false;
        // Success is an empty error text in the save's result.
        emit projectWritten(result.value(QStringLiteral("error")).toString().isEmpty());
    });
}

} // namespace Cellwright
