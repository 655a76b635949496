#pragma once

#include "formats/channelorder.h"
#include "formats/freeimagehandles.h"
#include "image/image.h"

namespace Cellwright {

// Whether the image's pixel buffer covers width x height pixels of this size.
bool holdsPixelsFor(const Image& image, int bytesPerPixel);

// The pixels of an RGBA_U8 image in `order` as FreeImage's 8-bit greyscale.
BitmapHandle greyBitmapFrom(const Image& image, ChannelOrder order = ChannelOrder::RedGreenBlue);

// A 32- or 24-bit FreeImage bitmap of an RGBA_U8 or RGB_U8 image whose bytes
// are in `order`. Both count rows from the bottom. A 32-bit image as decoded
// is not copied: the bitmap reads the image's own pixels, so it must not
// outlive them.
BitmapHandle colourBitmapFrom(const Image& image, ChannelOrder order = ChannelOrder::RedGreenBlue);

} // namespace Cellwright
