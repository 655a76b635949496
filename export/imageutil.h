#pragma once

#include "formats/savefailure.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace Cellwright {

class ExportRecord;
class MovieOutput;

// The export pipeline: numbered frame files, one sprite sheet, or a movie
// encoded by ffmpeg from frames written into a temporary folder. The window's
// export signals reach the one-argument slots with an export request record
// (a map, see ExportRecord). Frames and sheets are written before the call
// returns; a movie is encoded by a child process that a 100 ms poll watches,
// forwarding its output to the progress channel. Problems become error records.
class ImageUtil : public QObject
{
    Q_OBJECT

public:
    explicit ImageUtil(QObject* parent = nullptr);
    ~ImageUtil() override;

    // Frames export into the folder `saveFileUrl`, or the record's "saveFolderPath".
    Q_INVOKABLE void processAsFiles(QVariant dateToProcess, std::optional<QUrl> saveFileUrl);
    // Sheet export to the record's "exportFileName", `saveFilePath`, or a path
    // the user picks in a save dialog.
    Q_INVOKABLE void processAsSheet(QVariant dataToProcess, std::optional<QString> saveFilePath);
    // Movie export to `saveFileUrl` (a local path) or a path the user picks.
    Q_INVOKABLE void processAsMovie(QVariant dataToProcess, std::optional<QString> saveFileUrl);

    // Whether a movie export is waiting for or running its encoder.
    bool isEncoding() const { return mPollTimer.isActive(); }

Q_SIGNALS:
    // An export wrote everything it was asked to without a problem:
    // {"kind": "frames", "sheet" or "movie", "path": the frames' folder or the
    // sheet's or movie's file (a native path), "count": how many files were
    // written}. The window shows it as a confirmation that needs no click.
    void exportFinished(QVariant summary);

public Q_SLOTS:
    void processAsFiles(QVariant dateToProcess);
    void processAsSheet(QVariant dataToProcess);
    void processAsMovie(QVariant dataToProcess);
    // The poll of a running movie encoding.
    void updateProgress();

private:
    struct FramesWritten
    {
        // Every frame of the range was read and written.
        bool complete = false;
        long long written = 0;
        long long total = 0;
        // The first frame that could not be saved, which ended the writing.
        std::optional<SaveFailure> failure;
        // The frames whose pictures could not be read (document numbers):
        // then nothing was written.
        std::vector<long long> unreadable;
    };
    // Writes the frames of `record` into `folderPath`, all of them or none.
    // Reports the problems found before writing and the sources that could
    // not be read (then nothing is written); a frame that cannot be saved
    // stops the writing and is handed back unreported.
    // `saveFlags` are FreeImage's save flags for the frames' format.
    FramesWritten writeFrames(const ExportRecord& record, const QString& folderPath, int saveFlags = 0);
    // `givenPath`, or the path the user picks in a save dialog offering the
    // format of `ext` and suggesting the record's name; empty when cancelled.
    QString chosenPath(std::optional<QString> givenPath, const QString& ext, const ExportRecord& record);
    // `path` followed by "." and `ext` unless it ends with `ext` already;
    // empty, with a record, when that completed name is taken by a file the
    // save dialog did not ask about.
    QString withExtension(const QString& path, const QString& ext, bool chosenInDialog, const QString& title);
    // Runs the palette pass of a GIF export, waiting for it at most 30 seconds.
    void makeGifPalette(const QString& frameFolder, const QString& frameName);
    void finishEncoding();
    void announceFinished(const QString& kind, const QString& path, long long count);

    QProcess mEncoder;
    QTimer mPollTimer;
    std::unique_ptr<QTemporaryDir> mFrameFolder;
    std::unique_ptr<MovieOutput> mMovieOutput;
    // True from the poll's start of the encoder until the poll sees it stopped.
    bool mEncoderStarted = false;
    bool mEncoderFailedToStart = false;
    // Everything the encoder wrote to its error channel in this run.
    QString mEncoderErrors;
};

} // namespace Cellwright
