/*
 * Gives one frame's picture in a cell of its own: a source that is already RGBA_U8, not empty,
 * exactly the cell's size and wholly covered by the frame's source rectangle is returned
 * unchanged. Otherwise a new transparent RGBA_U8 cell is made and the frame's source rectangle is
 * copied in, placed by FramePicture::centringOffset.
 */
#include "export/cellpicture.h"

#include "export/framepicture.h"
#include "image/image.h"

namespace Cellwright {

std::shared_ptr<const Image> cellPicture(const std::shared_ptr<const Image>& source, const FramePicture& frame,
                                         const QSize& cell)
{
    // All the tests are needed: another type, another size or a source rectangle that leaves part
    // of the source out each calls for the copy below.
    if (source && source->getType() == Type::RGBA_U8 && !source->isEmpty() && source->getWidth() == cell.width() &&
        source->getHeight() == cell.height() && frame.sourceRect() == QRect(QPoint(0, 0), cell))
        return source;
    // A new picture is transparent black already.
    auto picture = std::make_shared<Image>(static_cast<unsigned short>(cell.width()),
                                           static_cast<unsigned short>(cell.height()), 1, Type::RGBA_U8);
    if (source) {
        const QSize size = frame.cutSize();
        const int dx = FramePicture::centringOffset(cell.width(), size.width());
        const int dy = FramePicture::centringOffset(cell.height(), size.height());
        picture->blitRect(static_cast<unsigned short>(dx), static_cast<unsigned short>(dy), *source,
                          frame.sourceRect());
    }
    return picture;
}

} // namespace Cellwright
