#pragma once

#include "scene/picturemeasure.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>

#include <map>
#include <vector>

namespace Cellwright {

class ImageTileModel;
class UndoHistory;

// Adds the frames of an import to the document in batches, as fast as the
// sizes of their pictures are measured on the thread pool; the next batch is
// measured while the previous one is added. The whole import is one undo
// group, also when it is cancelled half-way. Frames a full document has no
// room for, and files that cannot be shown, are told of in one record at the
// end. Interface thread only.
class ImportQueue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Cellwright::ImageTileModel* frames READ frames WRITE setFrames NOTIFY framesChanged)
    Q_PROPERTY(Cellwright::UndoHistory* undoStack READ undoStack WRITE setUndoStack NOTIFY undoStackChanged)
    Q_PROPERTY(QStringList imagesToImport READ imagesToImport NOTIFY progressChanged)
    Q_PROPERTY(QString undoGroupName READ undoGroupName NOTIFY runningChanged)
    Q_PROPERTY(int processed READ processed NOTIFY processedChanged)
    Q_PROPERTY(int endValue READ endValue NOTIFY progressChanged)
    Q_PROPERTY(int averageTime READ averageTime NOTIFY processedChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    // Frames measured and added per step: a few at first, so that the first
    // frames show at once, then twice as many each step up to `batchSize`.
    // Every step the window draws again, which costs what the screen shows,
    // not the frames added: steps of many frames make a large import fast,
    // and each stays short enough for Cancel to take effect at once.
    Q_PROPERTY(int firstBatchSize MEMBER mFirstBatchSize NOTIFY batchSizesChanged)
    Q_PROPERTY(int batchSize MEMBER mBatchSize NOTIFY batchSizesChanged)

public:
    explicit ImportQueue(QObject* parent = nullptr);
    ~ImportQueue() override;

    // Adds `urls` at `position` (the end unless a whole number inside the
    // document), in an undo group named `groupName`. An import still running
    // (its dialog closed) takes them on, in its own group.
    Q_INVOKABLE void start(const QVariantList& urls, const QVariant& position, const QString& groupName);
    // Stops at once; the frames added so far stay, as one undo step.
    Q_INVOKABLE void cancel();
    // Milliseconds left as the progress line tells them: "1m:15s:0ms".
    Q_INVOKABLE QString timeLeftText(double left) const;

    ImageTileModel* frames() const { return mFrames; }
    void setFrames(ImageTileModel* frames);
    UndoHistory* undoStack() const { return mUndo; }
    void setUndoStack(UndoHistory* undo);
    QStringList imagesToImport() const { return mToImport; }
    QString undoGroupName() const { return mGroupName; }
    int processed() const { return mProcessed; }
    int endValue() const { return mEndValue; }
    int averageTime() const { return mAverageTime; }
    bool isRunning() const { return mRunning; }

Q_SIGNALS:
    void framesChanged();
    void undoStackChanged();
    void progressChanged();
    void processedChanged();
    void runningChanged();
    void batchSizesChanged();
    // The files of a batch just added, one per line, for the progress dialog's details.
    void detailsAdded(const QString& text);
    // The progress line and the part done (0 to 1).
    void progressed(const QString& status, double value);
    // The import is over; `closeDialog` is false when its dialog is closing already (Cancel).
    void finished(bool closeDialog);
    void errorReported(const QVariantMap& error);

private:
    struct Failure
    {
        QString url;
        QString reason;
    };

    void measureNext(int size);
    void addMeasured();
    void addBatch(const QStringList& batch, const std::vector<PictureMeasure>& measures);
    void count(int counted);
    void finish(bool closeDialog);
    void reportFailures();

    QPointer<ImageTileModel> mFrames;
    QPointer<UndoHistory> mUndo;
    QStringList mToImport;
    // Where the next batch goes, or -1 for the end.
    int mIndex = -1;
    QString mGroupName;
    QElapsedTimer mClock;
    qint64 mLastTime = 0;
    qint64 mTotalTime = 0;
    int mAverageTime = 0;
    int mProcessed = 0;
    int mEndValue = 1;
    bool mRunning = false;
    int mFirstBatchSize = 16;
    int mBatchSize = 1024;
    // The size of the step being measured.
    int mStepSize = 16;
    // Answers for an earlier import (cancelled, or finished) are dropped.
    int mGeneration = 0;
    // Batches are numbered as they are sent to be measured and added in that
    // order, whichever measurement finishes first.
    int mSent = 0;
    int mAdded = 0;
    std::map<int, std::pair<QStringList, std::vector<PictureMeasure>>> mMeasured;
    QSet<QString> mSeen;
    std::vector<Failure> mFailures;
    int mLeftOut = 0;
    // The import fills an empty document whose columns are not the user's.
    bool mFirstLayout = false;
    // Pictures are measured on threads of their own: the shared pool is busy
    // decoding what the tiles on screen draw, and an import must not wait
    // behind its own pictures being drawn.
    QThreadPool mMeasuring;
};

} // namespace Cellwright
