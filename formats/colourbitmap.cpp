#include "formats/colourbitmap.h"

#include <algorithm>

namespace Cellwright {

namespace {

// Floating-point greys are meant to lie in 0..1; FreeImage's own conversion
// would either stretch them to the darkest and brightest pixel or round them
// to 0 and 1, so they are scaled here.
BitmapHandle floatGreyToEightBits(FIBITMAP* bitmap)
{
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    BitmapHandle grey(FreeImage_Allocate(width, height, 8));
    if (!grey)
        return nullptr;
    RGBQUAD* palette = FreeImage_GetPalette(grey.get());
    for (int i = 0; i < 256; ++i)
        palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    for (unsigned y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const float*>(FreeImage_GetScanLine(bitmap, y));
        BYTE* target = FreeImage_GetScanLine(grey.get(), y);
        for (unsigned x = 0; x < width; ++x) {
            const float value = source[x];
            // NaN compares false both ways and ends up black.
            target[x] = value > 0.0f ? static_cast<BYTE>(std::min(value, 1.0f) * 255.0f + 0.5f) : 0;
        }
    }
    return grey;
}

// Any greyscale bitmap as a standard (1, 4 or 8 bits per pixel) bitmap that
// FreeImage_ConvertTo32Bits accepts.
BitmapHandle greyToStandard(FIBITMAP* bitmap)
{
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP:
        return BitmapHandle(FreeImage_Clone(bitmap));
    case FIT_UINT16:
        return BitmapHandle(FreeImage_ConvertTo8Bits(bitmap)); // keeps the high byte
    case FIT_FLOAT:
        return floatGreyToEightBits(bitmap);
    default:
        return BitmapHandle(FreeImage_ConvertToStandardType(bitmap, TRUE));
    }
}

// Inks to light, per pixel: each colour is what its ink and the black ink leave.
BitmapHandle cmykToColour(FIBITMAP* bitmap)
{
    BitmapHandle colour(FreeImage_ConvertTo32Bits(bitmap));
    if (!colour || FreeImage_GetBPP(colour.get()) != 32)
        return nullptr;
    const unsigned width = FreeImage_GetWidth(colour.get());
    const unsigned height = FreeImage_GetHeight(colour.get());
    for (unsigned y = 0; y < height; ++y) {
        BYTE* pixel = FreeImage_GetScanLine(colour.get(), y);
        for (unsigned x = 0; x < width; ++x, pixel += 4) {
            // FreeImage keeps cyan, magenta, yellow and black in the red,
            // green, blue and alpha places.
            const unsigned lightLeft = 255u - pixel[FI_RGBA_ALPHA];
            const BYTE red = static_cast<BYTE>((255u - pixel[FI_RGBA_RED]) * lightLeft / 255u);
            const BYTE green = static_cast<BYTE>((255u - pixel[FI_RGBA_GREEN]) * lightLeft / 255u);
            const BYTE blue = static_cast<BYTE>((255u - pixel[FI_RGBA_BLUE]) * lightLeft / 255u);
            pixel[FI_RGBA_RED] = red;
            pixel[FI_RGBA_GREEN] = green;
            pixel[FI_RGBA_BLUE] = blue;
            pixel[FI_RGBA_ALPHA] = 255;
        }
    }
    // The copy is colour now; drop the profile flag that would call it CMYK.
    if (FIICCPROFILE* profile = FreeImage_GetICCProfile(colour.get()))
        profile->flags &= ~FIICC_COLOR_IS_CMYK;
    return colour;
}

} // namespace

bool needsColourConversion(FIBITMAP* bitmap)
{
    switch (FreeImage_GetColorType(bitmap)) {
    case FIC_MINISBLACK:
    case FIC_MINISWHITE:
    case FIC_CMYK:
        return true;
    default:
        return false;
    }
}

BitmapHandle toColourBitmap(FIBITMAP* bitmap)
{
    if (!bitmap || !FreeImage_HasPixels(bitmap) || !needsColourConversion(bitmap))
        return nullptr;
    if (FreeImage_GetColorType(bitmap) == FIC_CMYK)
        return cmykToColour(bitmap);
    const BitmapHandle standard = greyToStandard(bitmap);
    if (!standard)
        return nullptr;
    return BitmapHandle(FreeImage_ConvertTo32Bits(standard.get()));
}

} // namespace Cellwright
