#pragma once

#include "formats/freeimagehandles.h"

namespace Cellwright {

// Greyscale, black-and-white and CMYK bitmaps have no row of their own in the
// pixel type table. This turns them into a 32-bit colour bitmap (blue, green,
// red, alpha) that shows the picture as it is: grey levels become equal red,
// green and blue, transparency is kept, CMYK inks are turned into light.
// Null for any other colour type, or when FreeImage cannot convert the bitmap.
BitmapHandle toColourBitmap(FIBITMAP* bitmap);

// Whether toColourBitmap handles this bitmap's colour type.
bool needsColourConversion(FIBITMAP* bitmap);

} // namespace Cellwright
