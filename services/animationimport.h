#pragma once

#include <QFuture>
#include <QFutureInterface>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <vector>

namespace Cellwright {

// The first step of an import: animated files and movies broken into frame
// files by ffmpeg, one file after another, one step at a time from the event
// loop, so that the caller never waits on ffmpeg. Stills need no conversion
// and are taken as they are. What fails is told in error records
// (core/errorreporting.h), each file's own, and the import goes on with the
// others. Each extracted frame's duration in its animation is remembered
// with its origin (platform/temporaryorigins.h), where the document finds it
// when the frame is added; the future holds the frames' URLs alone, as
// scripts have always received them. The service object offers this to the window's scripts; the
// command line uses it directly. Interface thread only.
class AnimationImport : public QObject
{
    Q_OBJECT

public:
    explicit AnimationImport(QObject* parent = nullptr);
    ~AnimationImport() override;

    // Whether the file is an animation or movie ffmpeg breaks into frames, by its extension.
    static bool isAnimation(const QUrl& file);

    // The frame files of `files`, in their order, as URL texts: each still
    // itself, each animation's frames. One import at a time: a request while
    // one runs is refused with a cancelled future.
    QFuture<QList<QVariant>> framesOf(const QList<QUrl>& files);
    // Stops the running import; its frames go with their folder.
    void cancel();

    // Whether imports copy the user's pictures that lie in temporary places
    // into this program's folder (the default: a document may outlive them
    // there). A run of the command line, over in seconds, reads them in place.
    void setCopyTemporaryInputs(bool copy) { mCopyTemporaryInputs = copy; }
    // Files in temporary places among `urls` (URL texts) replaced by their
    // copies in this run's own folder: the frames extracted here move there,
    // other files are copied (when copying is on).
    void moveIntoMainFolder(QList<QVariant>& urls);

    // This run's own folder in the temporary location, made on first use;
    // empty when it cannot be made.
    static QString mainTemporaryFolder();
    // Whether the file lies in a temporary location of the system.
    static bool isInTemporaryLocation(const QUrl& file);

Q_SIGNALS:
    // What the import is doing, for a progress dialog's details: the stills
    // taken, one a line, and what ffmpeg tells as it works.
    void progressDetails(const QString& text);

private:
    void importStep();
    void continueImport();
    bool importRunning() const;
    void readConversionOutput();
    void startConversion(const QUrl& url);
    void collectConvertedFrames();
    void reportImportProgress(const QString& text);
    void finishImport();
    void failImport(const QString& reason);
    // Why the ffmpeg run that just ended converted nothing, for the user.
    QString conversionFailure() const;
    // The error record of a failed import of the file being converted.
    QVariantMap importError(const QString& reason) const;
    void ensureImportMachinery();

    std::unique_ptr<QFutureInterface<QList<QVariant>>> mImportFuture;
    QTimer* mImportTimer = nullptr;
    QProcess* mConversionProcess = nullptr;
    std::vector<std::unique_ptr<QTemporaryDir>> mImportFolders;
    bool mCopyTemporaryInputs = true;
    QList<QUrl> mPendingFiles;
    QList<QVariant> mImportResults;
    int mRequestedCount = 0;
    bool mConversionStarted = false;
    bool mConversionFailedToStart = false;
    QString mCurrentFolder;
    // The file being converted, where its frames go, the name they start
    // with, and what ffmpeg has said on its error channel so far.
    QString mConversionSource;
    QString mConversionFolder;
    QString mConversionName;
    QString mConversionErrors;
    // ffmpeg's listing of the packets' times, for the frames' durations.
    QByteArray mConversionListing;
    // File names already extracted in this request: a second animation of the
    // same name writes into a folder of its own.
    QSet<QString> mExtractedNames;
};

} // namespace Cellwright
