/*
 * Imports pictures in numbered batches: start turns the URLs into sources, opens one undo group
 * and sends a first small batch to be measured on a pool of two threads. Each measurement that
 * finishes is stored under its batch number; the one sent last sends the next, twice as large, and
 * addMeasured then adds stored batches strictly in number order through addBatch. addBatch drops
 * repeated URLs and unreadable pictures, trims to the document's room and passes progress to
 * count. finish closes the undo group and reports the failures. mGeneration, raised by each start,
 * cancel and the destructor, makes answers for an import that is over do nothing.
 */
#include "document/importqueue.h"

#include "document/framerecord.h"
#include "document/imagetilemodel.h"
#include "document/undohistory.h"
#include "platform/temporaryorigins.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>

#include <cmath>

// Its progress lines are the interface's debugging lines: shown with CELLWRIGHT_DEBUG.
Q_LOGGING_CATEGORY(lcImportQueue, "cellwright.importqueue", QtInfoMsg)

namespace Cellwright {

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("ImportQueue", text);
}

// The file named by a frame's source as its user knows it.
QString nameForUser(const QString& source)
{
    // Local files are named through TemporaryOrigins; any other source is shown as given.
    const QUrl url(source);
    return url.isLocalFile() ? TemporaryOrigins::nameForUser(url.toLocalFile()) : source;
}

} // namespace

ImportQueue::ImportQueue(QObject* parent) : QObject(parent)
{
    // The clock runs for the object's whole life; import times are differences between its
    // readings.
    mClock.start();
    // One thread measures half of each batch while the other half is
    // measured by the thread that runs the batch.
    mMeasuring.setMaxThreadCount(2);
}

ImportQueue::~ImportQueue()
{
    // Measurements still under way answer nobody.
    ++mGeneration;
    // Waits for any measurement still on the pool before the object goes away.
    mMeasuring.waitForDone();
}

void ImportQueue::setFrames(ImageTileModel* frames)
{
    if (mFrames == frames)
        return;
    mFrames = frames;
    emit framesChanged();
}

void ImportQueue::setUndoStack(UndoHistory* undo)
{
    if (mUndo == undo)
        return;
    mUndo = undo;
    emit undoStackChanged();
}

void ImportQueue::start(const QVariantList& urls, const QVariant& position, const QString& groupName)
{
    QStringList sources;
    sources.reserve(urls.size());
    for (const QVariant& url : urls)
        sources.append(sourceText(url));
    // A running import takes the new URLs onto its queue and its total; they join its undo group
    // and its place in the document.
    if (mRunning) {
        mToImport.append(sources);
        mEndValue += sources.size();
        emit progressChanged();
        return;
    }
    // Without a document nothing is started.
    if (!mFrames)
        return;
    ++mGeneration;
    mLastTime = mClock.elapsed();
    mEndValue = sources.size();
    mProcessed = 0;
    mTotalTime = 0;
    mAverageTime = 0;
    mToImport = sources;
    const double wanted = position.toDouble();
    // Only a whole, finite, non-negative number is a position: 3.0 gives index 3, while 2.5,
    // nothing or NaN give the end.
    const bool whole = position.userType() != QMetaType::UnknownType && !position.isNull() &&
                       position.canConvert<double>() && std::isfinite(wanted) && std::trunc(wanted) == wanted &&
                       wanted >= 0;
    mIndex = whole ? int(wanted) : -1;
    mGroupName = groupName;
    mSeen.clear();
    mFailures.clear();
    mLeftOut = 0;
    mFirstLayout = mFrames->count() == 0 && !mFrames->columnsChosen();
    mSent = 0;
    mAdded = 0;
    mMeasured.clear();
    mRunning = true;
    emit runningChanged();
    emit progressChanged();
    emit processedChanged();
    if (mUndo) {
        mUndo->setAutoCallRedoGroup(true);
        mUndo->beginGroup(groupName);
    }
    // The first step is firstBatchSize, never below 1.
    mStepSize = qMax(1, mFirstBatchSize);
    measureNext(mStepSize);
}

void ImportQueue::cancel()
{
    if (!mRunning)
        return;
    ++mGeneration;
    mToImport.clear();
    mMeasured.clear();
    finish(false);
}

void ImportQueue::measureNext(int size)
{
    // Takes the first `size` sources off the queue; a number larger than the queue takes all of
    // it.
    const QStringList batch = mToImport.mid(0, size);
    mToImport = mToImport.mid(size);
    emit progressChanged();
    // The generation and batch number are captured so that a late answer can be dropped or put in
    // its place.
    const int generation = mGeneration;
    const int number = mSent++;
    auto* watcher = new QFutureWatcher<std::vector<PictureMeasure>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, batch, generation, number] {
        watcher->deleteLater();
        if (generation != mGeneration)
            return;
        mMeasured[number] = {batch, watcher->result()};
        // The next batch is measured while this one is added.
        if (number == mSent - 1 && !mToImport.isEmpty()) {
            // Steps double up to batchSize: 16, 32, 64 and so on, until 1024 with the default
            // sizes.
            mStepSize = qMax(1, qMin(mStepSize * 2, mBatchSize));
            measureNext(mStepSize);
        }
        addMeasured();
    });
    QThreadPool* pool = &mMeasuring;
    watcher->setFuture(QtConcurrent::run(pool, [batch, pool] { return measurePictures(batch, pool); }));
}

void ImportQueue::addMeasured()
{
    const int generation = mGeneration;
    // A batch whose predecessor is still being measured waits in mMeasured; cancel or a new import
    // during addBatch ends the loop.
    while (mRunning && generation == mGeneration) {
        const auto next = mMeasured.find(mAdded);
        if (next == mMeasured.end())
            break;
        const auto measured = std::move(next->second);
        mMeasured.erase(next);
        ++mAdded;
        addBatch(measured.first, measured.second);
    }
    // The import ends only when every batch sent has been added and nothing is left to send.
    if (mRunning && generation == mGeneration && mAdded == mSent && mToImport.isEmpty())
        finish(true);
}

void ImportQueue::addBatch(const QStringList& batch, const std::vector<PictureMeasure>& measures)
{
    if (!mFrames)
        return;
    QStringList sources;
    std::vector<QSizeF> sizes;
    int counted = 0;
    for (int i = 0; i < batch.size(); ++i) {
        const QString& url = batch.at(i);
        // A URL listed twice is added once, and counted once.
        if (mSeen.contains(url))
            continue;
        mSeen.insert(url);
        ++counted;
        // A missing measurement counts as a failure without a reason.
        const PictureMeasure* measure = size_t(i) < measures.size() ? &measures[size_t(i)] : nullptr;
        if (measure && measure->failure.isEmpty() && measure->size.width() > 0 && measure->size.height() > 0) {
            sources.append(url);
            sizes.push_back(QSizeF(measure->size));
        } else {
            mFailures.push_back({url, measure ? measure->failure : QString()});
        }
    }
    // A full document takes nothing more: what is still to be measured is
    // left out with the rest of this batch.
    const int room = mFrames->room();
    if (sources.size() > room) {
        // With room for 3, 5 good pictures and 10 still queued, 2 + 10 = 12 frames are left out,
        // and the 10 are counted as processed so progress still reaches the end.
        mLeftOut += sources.size() - room + mToImport.size();
        counted += mToImport.size();
        mToImport.clear();
        sources = sources.mid(0, room);
        sizes.resize(size_t(room));
        emit progressChanged();
    }
    if (!sources.isEmpty()) {
        mFrames->addMeasured(sources, sizes, mIndex);
        if (mFirstLayout)
            mFrames->layOutFirstImport(std::ceil(std::sqrt(double(mEndValue))));
        // The next batch goes after this one, not before it.
        if (mIndex >= 0)
            mIndex += sources.size();
        emit detailsAdded(sources.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    if (counted > 0)
        count(counted);
}

void ImportQueue::count(int counted)
{
    mProcessed += counted;
    const qint64 now = mClock.elapsed();
    // The average is the time spent per processed file so far, and the estimate is that average
    // times the files still to come.
    mTotalTime += now - mLastTime;
    mLastTime = now;
    mAverageTime = int(mTotalTime / mProcessed);
    emit processedChanged();
    const QString status = translated("Processing ") + QString::number(mProcessed) + translated(" of ") +
                           QString::number(mEndValue) + translated(" Files Estimated Time To Complete ") +
                           timeLeftText(double(mEndValue - mProcessed) * mAverageTime);
    qCInfo(lcImportQueue).noquote() << status;
    emit progressed(status, double(mProcessed) / mEndValue);
}

QString ImportQueue::timeLeftText(double left) const
{
    // Zero parts are left out, milliseconds never: 3723456 gives "1h:2m:3s:456ms", and 60000 gives
    // "1m:0ms".
    const qint64 total = qint64(left);
    const qint64 ms = total % 1000;
    const qint64 totalSeconds = total / 1000;
    const qint64 minutes = (totalSeconds / 60) % 60;
    const qint64 hours = totalSeconds / 3600;
    const qint64 seconds = totalSeconds % 60;
    QString text;
    if (hours != 0)
        text += QString::number(hours) + QStringLiteral("h:");
    if (minutes != 0)
        text += QString::number(minutes) + QStringLiteral("m:");
    if (seconds != 0)
        text += QString::number(seconds) + QStringLiteral("s:");
    return text + QString::number(ms) + QStringLiteral("ms");
}

void ImportQueue::finish(bool closeDialog)
{
    mRunning = false;
    // The files already taken matter only while the import runs.
    mSeen = {};
    if (mUndo) {
        // A group already closed by someone else is not closed again.
        if (mUndo->isCreatingGroup())
            mUndo->closeGroup();
        mUndo->setAutoCallRedoGroup(false);
    }
    emit finished(closeDialog);
    reportFailures();
    // Last: whoever starts the next import when this one ends finds it all done.
    emit runningChanged();
}

void ImportQueue::reportFailures()
{
    // The lists are taken and emptied first, so the report starts from nothing the next time.
    const std::vector<Failure> failures = std::move(mFailures);
    const int leftOut = mLeftOut;
    mFailures.clear();
    mLeftOut = 0;
    if (failures.empty() && leftOut == 0)
        return;
    const QString leftOutText = mFrames ? mFrames->framesLeftOutText(leftOut) : QString();
    // Frames left out for lack of room, with no failures, get a record of their own.
    if (failures.empty()) {
        emit errorReported({{QStringLiteral("title"), translated("Import Images")},
                            {QStringLiteral("description"), leftOutText},
                            {QStringLiteral("suggestion"), QString()}});
        return;
    }
    const size_t listed = 8;
    QStringList lines;
    // At most eight files are named: with 11 failures, eight lines and "and 3 more".
    for (size_t i = 0; i < failures.size() && i < listed; ++i) {
        const QString path = nameForUser(failures[i].url);
        lines << (failures[i].reason.isEmpty() ? path : path + QStringLiteral(": ") + failures[i].reason);
    }
    if (failures.size() > listed)
        lines << translated("and %1 more").arg(failures.size() - listed);
    if (leftOut > 0)
        lines << leftOutText;
    const QString heading = failures.size() == 1 ? translated("This file could not be imported:")
                                                 : translated("These files could not be imported:");
    emit errorReported({{QStringLiteral("title"), translated("Error: Request Image")},
                        {QStringLiteral("description"), heading + QLatin1Char('\n') + lines.join(QLatin1Char('\n'))},
                        {QStringLiteral("suggestion"), QString()}});
}

} // namespace Cellwright
