#pragma once

#include <QSize>

#include <memory>

namespace Cellwright {

class FramePicture;
class Image;

// The picture of a frame in a cell of its own: its part of `source` centred
// in a transparent cell of `cell` pixels, RGBA_U8 in the source's byte order
// (blue, green, red, alpha), bottom row first. A source that fills the cell
// exactly is that picture already and serves as it is. A null source gives a
// transparent cell.
std::shared_ptr<const Image> cellPicture(const std::shared_ptr<const Image>& source, const FramePicture& frame,
                                         const QSize& cell);

} // namespace Cellwright
