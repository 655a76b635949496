#pragma once

#include "project/projectfile.h"

#include <QSizeF>

namespace Cellwright {

class ImageTileModel;

// The document as the project writer takes it: its layout, the sheet's
// padding, and its frames as they are now, each made a record's map only when
// the writer, on its own thread, comes to it. Later edits leave them as they are.
ProjectFile::Document projectDocumentOf(const ImageTileModel& frames, const QSizeF& sheetPadding);

} // namespace Cellwright
