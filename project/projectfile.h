#pragma once

#include "core/limits.h"

#include <QList>
#include <QString>
#include <functional>
#include <QStringList>
#include <QVariantMap>

namespace Cellwright::ProjectFile {

// The extension of project files, without its dot.
inline const QString extension = QStringLiteral("cellwright");
// The newest project layout this program writes and the newest it reads.
constexpr int version = 1;

// What one project may hold and cost, each checked before it is paid for.
// The frames: as many as a document holds (Limits::framesPerDocument), so
// that whatever the window made can be saved, and a copy kept for recovery.
constexpr int kMostFrames = Limits::framesPerDocument;
// A frame record takes about 400 bytes of text, 2.5 KB with two paths of
// 1000 characters: a full document of those fits. More text could only be
// longer names.
constexpr long long kLargestDocumentText = 64LL * 1024 * 1024;
// Columns beyond any sheet's width; cell sides and paddings stay within the
// largest picture side (FramePaste::kLargestSide).
constexpr int kMostColumns = 65535;
// The largest picture the program decodes, 100 megapixels, at 8 bytes a
// pixel (16-bit RGBA, uncompressed) takes 800,000,000 bytes; 800 MB leaves
// some 38 MB for its header and metadata. No picture it opens is larger.
constexpr long long kLargestStoredPicture = 800LL * 1024 * 1024;
// All pictures stored in one project, which opening writes to the temporary folder.
constexpr long long kMostStoredBytes = 2LL * 1024 * 1024 * 1024;

// A document as the frame model gives and takes it:
//   "columns"                          int
//   "cellWidth", "cellHeight"          numbers
//   "customCellSize", "powerOfTwo"     the two layout switches
//   "widthPadding", "heightPadding"    the document's own padding
//   "sheetPadding"                     a size: the sheet dialog's padding
//   "frames"                           frame records as the grid's Copy makes them
//                                      (rectangles as QRectF, sizes as QSizeF)

// A document being saved: its layout values (every key above but "frames")
// and its frames, asked for one at a time, so that a large document is never
// held as maps all at once while it is written.
struct Document
{
    QVariantMap layout;
    qsizetype frameCount = 0;
    std::function<QVariantMap(qsizetype)> frameAt;

    // The document of the map form above.
    static Document of(const QVariantMap& document);
};

// A picture that should have gone inside a project and did not: its frame
// names it by its path instead.
struct LeftOutside
{
    QString path;
    // Short words for a list: "not a picture", "a named pipe", "missing", ...
    QString reason;
};

struct Saved
{
    // Empty on success; the reason in plain words otherwise.
    QString error;
    // Pictures not stored inside, each once, in the order of their frames.
    QList<LeftOutside> leftOutside;
};

// Saves `document` at `path`: one zip archive holding the document as JSON
// and, stored inside, every frame picture that lives only in this program's
// temporary files (or every one, with `embedAll`). Other pictures are named by
// their path, relative to the project when they lie in its folder or below.
// Only a picture that is one, told by its content, goes inside, within the
// limits above; any other keeps its path and is listed in `leftOutside`. The
// archive is checked before it replaces anything at `path`.
Saved save(const QString& path, const Document& document, bool embedAll);
Saved save(const QString& path, const QVariantMap& document, bool embedAll);

struct Opened
{
    // Empty when the file was refused; `error` says why.
    QVariantMap document;
    // The pictures of frames that could not be found or read, as the user
    // knows them; their frames are kept and point where the files were.
    QStringList missing;
    QString error;
};

// Reads the project at `path`, a regular file (anything else is refused
// without waiting on it). Pictures stored inside it are written into
// `framesFolder`, which must exist; each frame's source becomes a local file
// URL. Records that are not frames, a damaged archive, a project from a newer
// version, and one over any of the limits above are refused as a whole,
// before the limit's cost is paid.
Opened open(const QString& path, const QString& framesFolder);

} // namespace Cellwright::ProjectFile
