/*
 * Gathers the model's cell size, grid counts and canvas size into one map, with version stored as
 * the double 1.0 and the frames, as the model's json() gives them, under "Model".
 */
#include "document/exportdata.h"

#include "document/imagetilemodel.h"

#include <QSizeF>

namespace Cellwright {

QVariantMap documentExportData(const ImageTileModel& frames)
{
    return {{QStringLiteral("version"), 1.0},
            {QStringLiteral("cellSize"), QSizeF(frames.cellWidth(), frames.cellHeight())},
            {QStringLiteral("columns"), frames.columns()},
            {QStringLiteral("rows"), frames.rows()},
            {QStringLiteral("canvasSize"), frames.canvasSize()},
            {QStringLiteral("Model"), frames.json()}};
}

} // namespace Cellwright
