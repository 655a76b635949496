#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Cellwright::ProjectFile {

// The extension of project files, without its dot.
inline const QString extension = QStringLiteral("cellwright");
// The newest project layout this program writes and the newest it reads.
constexpr int version = 1;

// A document as the frame model gives and takes it:
//   "columns"                          int
//   "cellWidth", "cellHeight"          numbers
//   "customCellSize", "powerOfTwo"     the two layout switches
//   "widthPadding", "heightPadding"    the document's own padding
//   "sheetPadding"                     a size: the sheet dialog's padding
//   "frames"                           frame records as the grid's Copy makes them
//                                      (rectangles as QRectF, sizes as QSizeF)
//
// Saves `document` at `path`: one zip archive holding the document as JSON
// and, stored inside, every frame picture that lives only in this program's
// temporary files (or every one, with `embedAll`). Other pictures are named by
// their path, relative to the project when they lie in its folder or below.
// The archive is checked before it replaces anything at `path`. Returns an
// empty text on success, the reason in plain words otherwise.
QString save(const QString& path, const QVariantMap& document, bool embedAll);

struct Opened
{
    // Empty when the file was refused; `error` says why.
    QVariantMap document;
    // The pictures of frames that could not be found or read, as the user
    // knows them; their frames are kept and point where the files were.
    QStringList missing;
    QString error;
};

// Reads the project at `path`. Pictures stored inside it are written into
// `framesFolder`, which must exist; each frame's source becomes a local file
// URL. Records that are not frames, a damaged archive, and a project from a
// newer version are refused as a whole.
Opened open(const QString& path, const QString& framesFolder);

} // namespace Cellwright::ProjectFile
