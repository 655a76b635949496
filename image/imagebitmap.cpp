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

// FreeImage's queries take non-const handles but do not modify the bitmap.
FIBITMAP* mutableBitmap(const FIBITMAP* bitmap)
{
    return const_cast<FIBITMAP*>(bitmap);
}

} // namespace

std::optional<Image::BitmapLayout> Image::bitmapLayout(const FIBITMAP* constBitmap, Type storageType)
{
    FIBITMAP* bitmap = mutableBitmap(constBitmap);
    if (!bitmap)
        return std::nullopt;
    BitmapLayout layout;
    layout.width = FreeImage_GetWidth(bitmap);
    layout.height = FreeImage_GetHeight(bitmap);
    // A side beyond 16 bits would be truncated in the bounds while the pixel
    // copy still covers the whole bitmap.
    if (layout.width > maxSide || layout.height > maxSide)
        return std::nullopt;
    layout.type = storageType;
    if (storageType == Type::RGBA_U8 || storageType == Type::RGB_U8) {
        // Both arrive as 32-bit rows; a 32-bit FreeImage row needs no padding.
        layout.type = Type::RGBA_U8;
        layout.pixelBytes = static_cast<long long>(layout.width) * 4 * layout.height;
    } else if (storageType == Type::INDEXED_U8) {
        layout.pixelBytes = static_cast<long long>(layout.width) * layout.height;
        layout.paletteBytes = 256 * 4;
    }
    return layout;
}

bool Image::allocateFor(const BitmapLayout& layout)
{
    mBounds = Aabb{0.0f, 0.0f, static_cast<float>(layout.width), static_cast<float>(layout.height)};
    mDepth = 1;
    mType = layout.type;
    if (layout.pixelBytes == 0)
        return true; // no pixel layout: the zero-filled pixels stay
    mPixels.init(layout.pixelBytes);
    if (layout.paletteBytes > 0)
        mPalette.init(layout.paletteBytes);
    // A failed mapping (for example on a full disk) leaves the image empty.
    return !isEmpty() && (layout.paletteBytes == 0 || getPalette() != nullptr);
}

bool Image::adoptPixels(const BitmapLayout& layout, Buffer& pixels, Buffer& palette)
{
    if (layout.pixelBytes <= 0 || !pixels.shrinkTo(layout.pixelBytes))
        return false;
    if (layout.paletteBytes > 0 && !palette.shrinkTo(layout.paletteBytes))
        return false;
    mBounds = Aabb{0.0f, 0.0f, static_cast<float>(layout.width), static_cast<float>(layout.height)};
    mDepth = 1;
    mType = layout.type;
    mPixels.swap(pixels);
    if (layout.paletteBytes > 0)
        mPalette.swap(palette);
    return !isEmpty();
}

bool Image::writeBitmapPixels(const FIBITMAP* constBitmap, const BitmapLayout& layout, unsigned char* pixels,
                              unsigned char* palette)
{
    FIBITMAP* bitmap = mutableBitmap(constBitmap);
    if (!bitmap || layout.pixelBytes == 0)
        return true;
    if (!pixels)
        return false;
    const unsigned int width = layout.width;
    const unsigned int height = layout.height;

    if (layout.type == Type::RGBA_U8) {
        // A 32-bit bitmap is already in the wanted form; converting it would
        // only clone it first.
        BitmapPtr converted;
        FIBITMAP* colour = bitmap;
        if (FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != 32) {
            converted.reset(FreeImage_ConvertTo32Bits(bitmap));
            colour = converted.get();
        }
        if (!colour || FreeImage_GetPitch(colour) != width * 4)
            return false;
        FreeImage_ConvertToRawBits(pixels, colour, static_cast<int>(width * 4), FreeImage_GetBPP(colour), 0xFF0000,
                                   0x00FF00, 0x0000FF, FALSE);
        return true;
    }

    if (layout.type == Type::INDEXED_U8) {
        FIBITMAP* converted = FreeImage_ConvertTo8Bits(bitmap);
        if (!converted)
            return false;
        // The conversion may hand back the bitmap itself; only a new one is ours.
        BitmapPtr owned(converted != bitmap ? converted : nullptr);
        const RGBQUAD* sourcePalette = FreeImage_GetPalette(converted);
        if (!palette || !sourcePalette || FreeImage_GetBPP(converted) != 8)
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

bool Image::setBitmap(const FIBITMAP* bitmap)
{
    if (!bitmap)
        return false;
    const std::optional<BitmapLayout> layout = bitmapLayout(bitmap, mType);
    if (!layout) {
        releasePixels();
        return false;
    }
    if (layout->pixelBytes == 0) {
        // No pixel layout: the size is taken, the zero-filled pixels stay.
        mBounds = Aabb{0.0f, 0.0f, static_cast<float>(layout->width), static_cast<float>(layout->height)};
        return true;
    }
    return allocateFor(*layout) && writeBitmapPixels(bitmap, *layout, getData(), getPalette());
}

} // namespace Cellwright
