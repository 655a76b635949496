/*
 * Turns an Image's pixels into FreeImage bitmaps, either 8-bit grey or 24- or 32-bit colour. The
 * pixels are read either in FreeImage's byte order or as red, green, blue, as the ChannelOrder
 * says. holdsPixelsFor() tells whether an image's data is large enough for a given pixel size.
 */
#include "formats/bitmapfromimage.h"

#include <cstring>
#include <utility>

namespace Cellwright {

bool holdsPixelsFor(const Image& image, int bytesPerPixel)
{
    // The product is taken in long long so that large sides cannot overflow int: 100 x 50 pixels
    // at 4 bytes need 20000 bytes.
    return !image.isEmpty()
           && image.getDataSize() >= static_cast<long long>(image.getWidth()) * image.getHeight() * bytesPerPixel;
}

BitmapHandle greyBitmapFrom(const Image& image, ChannelOrder order)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    // Reads the image as 32-bit pixels of width x 4 bytes a row, whatever its type, with its first
    // row as the bottom scan line.
    BitmapHandle wrapper(FreeImage_ConvertFromRawBits(image.getData(), width, height, width * 4, 32,
                                                      FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK,
                                                      FALSE));
    if (!wrapper)
        return nullptr;
    // The order test sits in the loop condition, so only RedGreenBlue input has each pixel's first
    // and third bytes swapped, trading red and blue.
    for (int row = 0; row < height && order == ChannelOrder::RedGreenBlue; ++row) {
        BYTE* pixel = FreeImage_GetScanLine(wrapper.get(), row);
        for (int x = 0; x < width; ++x, pixel += 4)
            std::swap(pixel[0], pixel[2]);
    }
    // wrapper is freed on return, and a failed conversion returns null.
    return BitmapHandle(FreeImage_ConvertTo8Bits(wrapper.get()));
}

// Both count rows from the bottom, so storage row r is scan line r.
BitmapHandle colourBitmapFrom(const Image& image, ChannelOrder order)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    const int bytesPerPixel = image.getType() == Type::RGBA_U8 ? 4 : 3;
    // Decoded pixels are laid out as a 32-bit FreeImage bitmap's: rows of
    // width x 4 bytes, bottom row first, FreeImage's byte order.
    if (order == ChannelOrder::AsDecoded && bytesPerPixel == 4) {
        // With copySource FALSE the bitmap uses the image's own pixel memory rather than a copy,
        // so the image must outlive it.
        return BitmapHandle(FreeImage_ConvertFromRawBitsEx(FALSE, image.getData(), FIT_BITMAP, width, height,
                                                           width * 4, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                                           FI_RGBA_BLUE_MASK, FALSE));
    }
    BitmapHandle bitmap(FreeImage_Allocate(width, height, bytesPerPixel * 8, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                           FI_RGBA_BLUE_MASK));
    if (!bitmap)
        return nullptr;
    // Rows are copied one at a time because a FreeImage scan line is padded to a multiple of four
    // bytes: a 5-pixel 24-bit row is 15 bytes in the image and 16 in the bitmap.
    const std::size_t rowLength = std::size_t(width) * bytesPerPixel;
    for (int row = 0; row < height; ++row) {
        const unsigned char* source = image.getData() + row * rowLength;
        BYTE* target = FreeImage_GetScanLine(bitmap.get(), row);
        if (order == ChannelOrder::AsDecoded) {
            std::memcpy(target, source, rowLength);
        } else if (bytesPerPixel == 4) {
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
