#pragma once

#include "document/imagetilemodel.h"
#include "document/importqueue.h"
#include "document/undohistory.h"
#include "services/animationimport.h"
#include "services/projectjobs.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace Cellwright {

// The document of a run of the command line, without a window: the window's
// own frame model, undo history, import queue, trimming and export records,
// driven in the order the command line gives. What goes wrong is posted as
// error records (core/errorreporting.h). Needs the event loop while it reads
// inputs and writes a project.
class CommandLineDocument : public QObject
{
    Q_OBJECT

public:
    explicit CommandLineDocument(QObject* parent = nullptr);
    ~CommandLineDocument() override;

    const ImageTileModel& frames() const { return mFrames; }

    // Reads the files at `urls` (pictures, animations, movies and projects)
    // in order: stills go to the import together, each animation alone
    // through the frame extraction, so that one ffmpeg cannot read fails
    // alone. The first project, or one read while the document is empty,
    // brings its layout and sheet padding; later ones add their frames.
    // inputsRead() tells that every input has been read or reported.
    void readInputs(const QList<QUrl>& urls);
    bool reading() const { return mReading; }

    // Lays the frames (at least one) out: trimming ("none", "each" or
    // "all"), a custom cell size (0 x 0 for the largest frame's, or the
    // project's), power of two, and the columns (0 for the project's or a
    // near-square sheet). The problem in words, or an empty text when done.
    QString arrange(const QString& trim, int cellWidth, int cellHeight, bool powerOfTwo, int columns);

    QSizeF sheetPadding() const { return mSheetPadding; }
    void setSheetPadding(const QSizeF& padding) { mSheetPadding = padding; }

    // Whether the export records leave the frames' own durations out, so
    // that every frame shows at the records' frame rate (--fps).
    void setFrameRateOnly(bool rateOnly) { mFrameRateOnly = rateOnly; }

    // The export records, as the window's dialogs build theirs.
    QVariantMap sheetRecord(int first, int last, const QString& ext, int bitDepth, const QString& path,
                            const QString& dataFormat, const QString& dataPath, int fps) const;
    QVariantMap framesRecord(int first, int last, const QString& ext, int bitDepth, const QString& folder,
                             const QString& prefix, int numberWidth) const;
    QVariantMap movieRecord(int first, int last, const QString& ext, int fps) const;

    // Saves the document as a project file at `url`; with `embedAll` every
    // picture goes inside it, as the window's "Save with all frames
    // inside...". projectWritten() follows, once its records are posted.
    void writeProject(const QUrl& url, bool embedAll);
    bool writingProject() const { return mWritingProject; }

Q_SIGNALS:
    void inputsRead();
    // `written`: saved (a record may tell of pictures left outside); else its record was posted.
    void projectWritten(bool written);

private:
    void nextInput();
    void openProject(const QUrl& url);
    void projectOpened(const QVariantMap& result);
    void framesExtracted(const QList<QVariant>& frameUrls);

    UndoHistory mUndo;
    ImageTileModel mFrames;
    ImportQueue mImportQueue;
    AnimationImport mAnimations;
    ProjectJobs mProjects;
    QList<QUrl> mInputs;
    bool mFrameRateOnly = false;
    bool mReading = false;
    bool mWritingProject = false;
    // A project read into the empty document brings its layout, which holds
    // where the command line sets none.
    bool mLayoutFromProject = false;
    QSizeF mSheetPadding{0, 0};
};

} // namespace Cellwright
