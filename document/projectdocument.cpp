/*
 * Turns the tile model into the project writer's document: its layout map plus the sheet padding,
 * and a frame count with a per-index accessor over one shared snapshot of the frame records.
 */
#include "document/projectdocument.h"

#include "core/keys.h"
#include "document/imagetilemodel.h"

#include <memory>

namespace Cellwright {

ProjectFile::Document projectDocumentOf(const ImageTileModel& frames, const QSizeF& sheetPadding)
{
    ProjectFile::Document document;
    document.layout = frames.layoutFormMap();
    document.layout.insert(sheetPaddingKey, sheetPadding);
    const std::shared_ptr<const std::vector<FrameRecord>> records = frames.framesSnapshot();
    document.frameCount = qsizetype(records->size());
    document.frameAt = [records](qsizetype index) { return (*records)[std::size_t(index)].copyElement(); };
    return document;
}

} // namespace Cellwright
