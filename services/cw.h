#pragma once

#include "core/limits.h"
#include "core/programhost.h"
#include "platform/quickfuture.h"
#include "scene/qimagemodelitem.h"
#include "services/animationimport.h"
#include "services/projectjobs.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <climits>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace Cellwright::V1 {

// The one native object interface scripts call for everything that is not an
// image operation: paths, remembered folders, settings, temporary storage,
// clipboard, the error/log/progress channel and the theme queries.
// One instance per process, created on first use by getInstance(); while it
// lives it is the program's host for the lower rooms (core/programhost.h).
class CW : public QObject, private ProgramHost
{
    Q_OBJECT
    Q_PROPERTY(bool canUpdate READ getCanUpdate WRITE setCanUpdate NOTIFY canUpdateChanged)
    // The most frames one document holds: imports and pastes take what fits.
    Q_PROPERTY(int mostFramesPerDocument READ mostFramesPerDocument CONSTANT)

public:
    static CW* getInstance();
    ~CW() override;

    Q_INVOKABLE void setSettings(QObject* settings);

    Q_INVOKABLE QString randomString(int max);
    Q_INVOKABLE bool canWriteToFolder(QUrl folderPath);
    Q_INVOKABLE QString getBinaryPath();
    Q_INVOKABLE QString getUserHomePath();
    Q_INVOKABLE QString getResourcesPath();
    Q_INVOKABLE QUrl getResourcesUrl(QString suffix);
    Q_INVOKABLE void emitError(QVariantMap error);
    Q_INVOKABLE void emitLogInfo(QVariantMap info);
    Q_INVOKABLE void setClipboardText(QString text);
    Q_INVOKABLE QString getClipboardText();
    Q_INVOKABLE void replaceWithMainTempDirectory(QList<QVariant>& listofUrls);
    // Whether imports copy the user's pictures that lie in temporary places
    // into this program's folder (the default: a document may outlive them there).
    void setCopyTemporaryInputs(bool copy) { mAnimationImport.setCopyTemporaryInputs(copy); }
    Q_INVOKABLE bool isTempDirectory(QUrl path);
    // How a message names the file at `fileUrl`: for the program's copy of a
    // frame or a file, what the user imported ("frame 3 of /home/ann/walk.gif"),
    // else the file's native path. See TemporaryOrigins::nameForUser.
    Q_INVOKABLE QString fileNameForUser(QUrl fileUrl);
    Q_INVOKABLE bool isAnimationFileType(QUrl filePath);
    Q_INVOKABLE QStringList getImportDialogFilter();
    Q_INVOKABLE QVariantMap getOpenFileName();
    Q_INVOKABLE QVariantMap getSaveFileName();
    Q_INVOKABLE QVariantMap getSaveMovieFileNamesFilters(int bitDepth = -1);
    Q_INVOKABLE QString getMovieFileName();
    Q_INVOKABLE QVariantList isURLsSupported(QList<QUrl> urls);
    Q_INVOKABLE QUrl openSaveFileDilaog();
    // A native save dialog; the exporters call it when they need a destination.
    QString getSaveFileNameFromDialog(std::optional<QString> filter,
                                      QString defaultName = tr("UntitledAnimation"));
    Q_INVOKABLE QFuture<QList<QVariant>> getFramesOfAnimations(QList<QUrl> animationsUrls);
    Q_INVOKABLE void cancelImport();
    Q_INVOKABLE QString getMainTempDirectory();
    Q_INVOKABLE QUrl nativePathToUrl(QString path);
    Q_INVOKABLE QString urlToNativePath(QUrl path);
    Q_INVOKABLE QString getLastSavePath();
    Q_INVOKABLE void setLastSavePath(QString path);
    Q_INVOKABLE void saveSetting(QString key, const QVariant& value);
    Q_INVOKABLE void setLastImportPath(QString path);
    Q_INVOKABLE QString getLastImportPath();
    Q_INVOKABLE int checkForUpdate(bool showNoUpdate = true);
    Q_INVOKABLE bool hasDarkMode(QString style);
    Q_INVOKABLE bool isDarkMode(QString style);
    // How a menu shows a key sequence: a sequence text, or a standard key.
    Q_INVOKABLE QString keySequenceText(QVariant sequence);
    Q_INVOKABLE QSize imageSize(QUrl fileName);
    Q_INVOKABLE QSize getTestImageSize(QUrl fileName);
    Q_INVOKABLE QString imageFormat(QUrl fileName);
    Q_INVOKABLE QString filePathFromURL(QUrl fileUrl);
    // The sizes of frame pictures, measured on the thread pool: one entry per
    // id, a size, or a text saying why the picture cannot be shown.
    Q_INVOKABLE QFuture<QList<QVariant>> measurePictures(QVariantList ids);
    // One picture's size or reason, as measurePictures gives it, measured now.
    Q_INVOKABLE QVariant measurePicture(const QString& id);
    // A frame item for the trimming service: `url` is a URL text or a local path.
    Q_INVOKABLE Cellwright::ImageModelv1::QImageModelItem imageModelItem(QRect frame, QString url);
    // The frames of `frames` (the document's model) trimmed as one step in
    // `undoStack` (its undo history), as document/frametrimming.h trims them.
    Q_INVOKABLE void trimFrames(QObject* frames, QObject* undoStack, bool perFrame);
    // The document part of every export record (document/exportdata.h); an
    // empty map when `frames` is not the document's model.
    Q_INVOKABLE QVariantMap documentExportData(QObject* frames);
    // The frames in clipboard text as Copy writes it, checked one by one:
    // {"valid": false, ...} when the text is no JSON array, else {"valid": true,
    // "frames": [frame records with rect and size values], "skipped": count of
    // records that were not frames, "leftOut": records past the first `most`
    // frames, not read}. See FramePaste::framesFromText.
    Q_INVOKABLE QVariantMap framesFromClipboardText(const QString& text, int most = INT_MAX);
    // The clipboard text of `frames` (frame model elements), as the
    // projects write their records.
    Q_INVOKABLE QString framesToClipboardText(const QVariantList& frames);
    // What a frames export of `record` (the record the frames dialog builds)
    // would find in its folder under the names of its files:
    // {"count": how many of the names are taken, "names": those names in
    // frame order, "notReplaceable": the taken names that are folders or
    // links, which the export refuses to replace even when asked to}.
    // With the record key "replaceExistingFiles" true the export replaces the
    // other ones; without it it refuses to write over any.
    Q_INVOKABLE QVariantMap existingFrameFiles(QVariant record);
    // The name a frames export gives the frame numbered `number` (from 0),
    // its number padded with zeros to `numberWidth` digits (0 for none): the
    // frames dialog shows the names it will write.
    Q_INVOKABLE QString frameFileName(const QString& prefix, int number, int numberWidth, const QString& ext);
    // Whether a movie in the format of `ext` ("mp4") gets one more column or
    // row of padding when its frames have an odd width or height.
    Q_INVOKABLE bool movieFormatPadsOddSides(QString ext);
    // Whether a sheet whose atlas data has the form `format` ("hash", "godot",
    // ...) may turn packed frames: only where the form's engines turn them back.
    Q_INVOKABLE bool atlasDataTurnsFrames(const QString& format);
    // The folder of a frame's local source file when it exists as a folder;
    // an empty URL for anything else, which must not be opened.
    Q_INVOKABLE QUrl folderToOpenForFrame(const QString& frameSource);
    // Opens the help page in the desktop's browser (services/cwdesktop.cpp).
    // When nothing opens it, an error record says so and where the page is,
    // instead of nothing happening.
    Q_INVOKABLE void openHelpPage(const QUrl& page);

    // Projects (services/cwprojects.cpp). Saving and opening run on the
    // thread pool and answer with the maps of services/projectjobs.h.
    // `frames` is the document (an ImageTileModel), whose records are taken
    // as they are rather than handed over as script objects, and
    // `sheetPadding` the sheet export's padding that the project keeps.
    Q_INVOKABLE QFuture<QVariantMap> saveProject(QUrl fileUrl, QObject* frames, QSizeF sheetPadding, bool embedAll);
    Q_INVOKABLE QFuture<QVariantMap> openProject(QUrl fileUrl);
    // Asks for a project to save to (with the project extension added when
    // the name has none) or to open; an empty URL when the user cancels.
    Q_INVOKABLE QUrl projectFileToSave(QUrl suggested);
    Q_INVOKABLE QUrl projectFileToOpen();
    // Whether a URL or path names a project file by its extension.
    Q_INVOKABLE bool isProjectFile(QUrl fileUrl);
    // This run's recovery copy of the unsaved document (project/recovery.h),
    // written on the thread pool; answers {"error": text, empty on success}.
    Q_INVOKABLE QFuture<QVariantMap> saveRecovery(QObject* frames, QSizeF sheetPadding, QString projectPath);
    Q_INVOKABLE void discardRecovery();
    // The newest copy left by a run that is gone: {"url", "written" (a
    // local date and time text), "projectPath" (only a suggestion of where
    // to save)}; an empty map when there is none.
    Q_INVOKABLE QVariantMap recoveryLeftBehind();
    // Removes that one copy (as recoveryLeftBehind gave its URL), when it is
    // one left by a run that is gone; every other copy stays. Whether that
    // copy is gone now.
    Q_INVOKABLE bool discardRecoveryLeftBehind(QUrl copyUrl);
    // Whether a frame's picture was missing when its project was opened.
    Q_INVOKABLE bool isMissingPicture(const QString& frameSource);

    QVariant getSetting(QString key);
    void setUpdateFunction(const std::function<int(bool)>& fn);
    bool getCanUpdate() const;
    void setCanUpdate(bool newCanUpdate);
    void emitImageImported(QVariant id);
    int mostFramesPerDocument() const { return Limits::framesPerDocument; }

Q_SIGNALS:
    void postError(QVariant signaledError);
    void logInfo(QVariant signaledInfo);
    void progressDetails(QVariant detials);
    void progressValue(QVariant value);
    void progressFinished();
    void progressStatus(QVariant status);
    void canUpdateChanged(bool newCanUpdate);
    void imageImported(QVariant);

private:
    CW();

    // The host's side: records and progress become this object's signals,
    // the save question its save dialog.
    void postErrorRecord(const QVariantMap& record) override;
    void tellProgressStatus(const QString& status) override;
    void tellProgressDetails(const QString& details) override;
    void tellProgressFinished() override;
    QString chooseSavePath(const QString& filter, const QString& suggestedName) override;

    QString saveFileFromDialog(const QString& initialPath, const QString& filter);
    // A remembered folder, or the documents folder when none is stored.
    QString rememberedFolder(const QString& key);
    // Stores a folder when it is given and usable (writable or readable, as the caller checked).
    void rememberFolder(const QString& key, const QString& path, bool usable);

    // Animated files broken into frames for the window's imports.
    AnimationImport mAnimationImport;
    // Where the pictures stored inside opened projects are taken out to.
    ProjectJobs mProjectJobs;
    QSet<QString> mDarkCapableStyles{QStringLiteral("material"), QStringLiteral("universal")};
    std::function<int(bool)> mUpdateFunction;
    bool mCanUpdate = false;
    QObject* mSettings = nullptr;
};

} // namespace Cellwright::V1

namespace Cellwright {
QObject* getCW();
}
