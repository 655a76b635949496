#include "formats/bitmapfromimage.h"

#include <utility>

namespace Cellwright {

bool holdsPixelsFor(const Image& image, int bytesPerPixel)
{
    return !image.isEmpty()
           && image.getDataSize() >= static_cast<long long>(image.getWidth()) * image.getHeight() * bytesPerPixel;
}

// The image's red, green, blue, alpha pixels as FreeImage's 8-bit greyscale.
BitmapHandle greyBitmapFrom(const Image& image)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    BitmapHandle wrapper(FreeImage_ConvertFromRawBits(image.getData(), width, height, width * 4, 32,
                                                      FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK,
                                                      FALSE));
    if (!wrapper)
        return nullptr;
    for (int row = 0; row < height; ++row) {
        BYTE* pixel = FreeImage_GetScanLine(wrapper.get(), row);
        for (int x = 0; x < width; ++x, pixel += 4)
            std::swap(pixel[0], pixel[2]);
    }
    return BitmapHandle(FreeImage_ConvertTo8Bits(wrapper.get()));
}

// A FreeImage bitmap of an RGBA_U8 (red, green, blue, alpha) or RGB_U8 image.
// Both count rows from the bottom, so storage row r is scan line r.
BitmapHandle colourBitmapFrom(const Image& image)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    const int bytesPerPixel = image.getType() == Type::RGBA_U8 ? 4 : 3;
    BitmapHandle bitmap(FreeImage_Allocate(width, height, bytesPerPixel * 8, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                           FI_RGBA_BLUE_MASK));
    if (!bitmap)
        return nullptr;
    const std::size_t rowLength = std::size_t(width) * bytesPerPixel;
    for (int row = 0; row < height; ++row) {
        const unsigned char* source = image.getData() + row * rowLength;
        BYTE* target = FreeImage_GetScanLine(bitmap.get(), row);
        if (bytesPerPixel == 4) {
            for (int x = 0; x < width; ++x, source += 4, target += 4) {
                target[FI_RGBA_BLUE] = source[2];
                target[FI_RGBA_GREEN] = source[1];
                target[FI_RGBA_RED] = source[0];
                target[FI_RGBA_ALPHA] = source[3];
            }
        } else {
            for (int x = 0; x < width; ++x, source += 3, target += 3) {
                target[FI_RGBA_BLUE] = source[2];
                target[FI_RGBA_GREEN] = source[1];
                target[FI_RGBA_RED] = source[0];
            }
        }
    }
    return bitmap;
}

} // namespace Cellwright
