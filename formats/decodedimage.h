#pragma once

#include "image/image.h"

#include <FreeImage.h>
#include <memory>
#include <optional>

namespace Cellwright {

// The pixel type of a decoded bitmap from FreeImage's colour and image type;
// none for greyscale, black-and-white and CMYK, which have no row of their own.
std::optional<Type> pixelTypeOf(FREE_IMAGE_COLOR_TYPE colourType, FREE_IMAGE_TYPE imageType);

// The Image for a decoded bitmap of the given size (at most 65535 a side).
// Types that no image operation understands keep zero-filled pixels of the
// picture's size; greyscale, black-and-white and CMYK become 32-bit colour.
// A null bitmap gives an empty image of the given size.
std::shared_ptr<Image> decodedImage(FIBITMAP* bitmap, unsigned short width, unsigned short height);

} // namespace Cellwright
