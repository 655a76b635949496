#pragma once

#include "formats/savefailure.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace Cellwright {

class ExportRecord;
class FramePicture;
class MovieEncoding;
class ReplacementSet;
namespace AtlasData {
struct Sheet;
}
namespace SheetAtlas {
enum class Format;
}
namespace SheetLayout {
struct Options;
}

// The export pipeline: numbered frame files, one sprite sheet, or a movie
// encoded by ffmpeg from the frames' pictures streamed to it. The window's
// export signals reach the one-argument slots with an export request record
// (a map, see ExportRecord). Frames and sheets are written before the call
// returns; a movie is encoded by a child process after it returns, while
// the interface goes on (MovieEncoding), with its output forwarded to the
// progress channel. Problems become error records.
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
    // Starts ffmpeg for a movie export to `path` at `frameRate` (as the
    // record's "movieFPSKey" gives it) that is to follow, while the caller
    // is still putting the document together: ffmpeg takes a while to
    // start, and then waits for the frames. The next processAsMovie feeds
    // that ffmpeg when it goes to the same path at the same rate and its
    // frames need no other command line; otherwise it ends it. Reports
    // nothing: what goes wrong here is found and told again by the export.
    void prepareMovie(const QString& path, const QString& frameRate);

    // Whether a movie export is running its encoder.
    bool isEncoding() const { return mMovie != nullptr; }

Q_SIGNALS:
    // An export wrote everything it was asked to without a problem:
    // {"kind": "frames", "sheet" or "movie", "path": the frames' folder or the
    // sheet's or movie's file (a native path), "count": how many files were
    // written}. The window shows it as a confirmation that needs no click.
    void exportFinished(QVariant summary);
    // A movie export has ended, made or not: isEncoding() is false from here.
    void encodingEnded();

public Q_SLOTS:
    void processAsFiles(QVariant dateToProcess);
    void processAsSheet(QVariant dataToProcess);
    void processAsMovie(QVariant dataToProcess);
    // Hands what the running movie encoder wrote to the progress details
    // now, rather than at its next 100 ms poll.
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
    void movieEnded(const QString& path, bool made, const QString& problem);
    void announceFinished(const QString& kind, const QString& path, long long count);
    // Why a sheet reading `pictures` (frames from `firstFrame`) may not write
    // its picture or data file `output`: "Could not save OUTPUT: " and the
    // reason (a special file, `otherOutput`'s file when that is given, or a
    // frame's own picture); empty when it may.
    QString sheetOutputRefusal(const QString& output, const QString& otherOutput,
                               const std::vector<FramePicture>& pictures, long long firstFrame) const;
    // A sheet in any layout but the plain grid (sheetlayout.h): composed once
    // every frame is read, then encoded page by page (laidoutsheet.cpp).
    // `pictures` are the range's frames, `options` the record's layout.
    void writeLaidOutSheet(const ExportRecord& record, const QString& path, const QString& dataPath,
                           const SheetLayout::Options& options, const std::vector<FramePicture>& pictures);
    // The sheet's data files staged beside its staged pictures `pages` in
    // `outputs`, then all placed together and the export announced; an error
    // record instead when one cannot be written or placed.
    void placeSheet(ReplacementSet& outputs, const QStringList& pages, SheetAtlas::Format dataFormat,
                    const AtlasData::Sheet& atlas, const QString& dataPath, const QString& title);

    // The movie export under way.
    std::unique_ptr<MovieEncoding> mMovie;
    // The ffmpeg prepareMovie started, waiting for its export.
    std::unique_ptr<MovieEncoding> mEarlyMovie;
};

} // namespace Cellwright
