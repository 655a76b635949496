#pragma once

#include "formats/freeimagehandles.h"
#include "image/image.h"

namespace Cellwright {

// Whether the image's pixel buffer covers width x height pixels of this size.
bool holdsPixelsFor(const Image& image, int bytesPerPixel);

// The image's red, green, blue, alpha pixels (an RGBA_U8 image composed for
// saving) as FreeImage's 8-bit greyscale.
BitmapHandle greyBitmapFrom(const Image& image);

// A 32- or 24-bit FreeImage bitmap of an RGBA_U8 or RGB_U8 image holding red,
// green, blue (alpha) bytes. Both count rows from the bottom.
BitmapHandle colourBitmapFrom(const Image& image);

} // namespace Cellwright
