#pragma once

#include <QVariantMap>

namespace Cellwright {

class ImageTileModel;

// The document's part of every export record, which the export dialogs and
// the command line complete with their own choices: "version", "cellSize",
// "columns", "rows", "canvasSize", and under "Model" the frames in their
// export form. The exporters read it through export/exportrecord.h.
QVariantMap documentExportData(const ImageTileModel& frames);

} // namespace Cellwright
