#include "image/image.h"

#include <FreeImage.h>

#include <cstring>

namespace Cellwright {
namespace {

struct BitmapDeleter
{
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapDeleter>;

} // namespace

bool Image::setBitmap(const FIBITMAP* constBitmap)
{
    // FreeImage's queries take non-const handles but do not modify the bitmap.
    FIBITMAP* bitmap = const_cast<FIBITMAP*>(constBitmap);
    if (!bitmap)
        return false;
    const unsigned int width = FreeImage_GetWidth(bitmap);
    const unsigned int height = FreeImage_GetHeight(bitmap);
    // A side beyond 16 bits would be truncated in the bounds while the pixel
    // copy still covers the whole bitmap; refuse instead and leave no pixels.
    if (width > maxSide || height > maxSide) {
        releasePixels();
        return false;
    }
    mBounds = Aabb{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};

    if (mType == Type::RGBA_U8 || mType == Type::RGB_U8) {
        BitmapPtr converted(FreeImage_ConvertTo32Bits(bitmap));
        if (!converted)
            return false;
        mDepth = 1;
        const unsigned int pitch = FreeImage_GetPitch(converted.get());
        mPixels.init(static_cast<long long>(pitch) * height);
        mType = Type::RGBA_U8;
        // The buffer must hold every row the copy writes; a failed mapping
        // (for example on a full disk) leaves the image empty instead.
        if (isEmpty() || pitch < width * 4)
            return false;
        FreeImage_ConvertToRawBits(getData(), converted.get(), static_cast<int>(pitch),
                                   FreeImage_GetBPP(converted.get()), 0xFF0000, 0x00FF00, 0x0000FF, FALSE);
        return true;
    }

    if (mType == Type::INDEXED_U8) {
        FIBITMAP* converted = FreeImage_ConvertTo8Bits(bitmap);
        if (!converted)
            return false;
        // The conversion may hand back the bitmap itself; only a new one is ours.
        BitmapPtr owned(converted != bitmap ? converted : nullptr);
        mDepth = 1;
        mPalette.init((1LL << FreeImage_GetBPP(converted)) * 4);
        mPixels.init(static_cast<long long>(width) * height);
        const RGBQUAD* sourcePalette = FreeImage_GetPalette(converted);
        unsigned char* palette = getPalette();
        unsigned char* pixels = getData();
        if (!palette || !pixels || !sourcePalette || getPaletteSize() < 256 * 4)
            return false;
        if (width > 0 && height > 0 && !FreeImage_HasPixels(converted))
            return false;
        // Only the entries that pixels use are filled, all opaque; the
        // file's transparency does not travel into the palette.
        for (unsigned int row = 0; row < height; ++row) {
            const BYTE* line = FreeImage_GetScanLine(converted, static_cast<int>(row));
            unsigned char* out = pixels + static_cast<size_t>(row) * width;
            for (unsigned int column = 0; column < width; ++column) {
                const BYTE index = line[column];
                const RGBQUAD& colour = sourcePalette[index];
                unsigned char* entry = palette + index * 4;
                entry[0] = colour.rgbRed;
                entry[1] = colour.rgbGreen;
                entry[2] = colour.rgbBlue;
                entry[3] = 255;
                out[column] = index;
            }
        }
        return true;
    }

    return true;
}

} // namespace Cellwright
