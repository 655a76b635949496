/*
 * Builds the test pictures: 24- or 32-bit FreeImage bitmaps and an RGBA_U8 Image filled with the
 * header's per-pixel pattern, plus an 8-bit palette bitmap and an 8-bit grey bitmap, along with
 * thin wrappers that save a bitmap, write raw bytes or turn a path into a file URL. Each builder
 * allocates first, then writes every pixel row by row, so nothing of the allocation is left unset.
 * The bitmaps come back owned by a BitmapHandle.
 */
#include "fixtures.h"
#include "shared/testutils.h"

#include <QFile>

namespace Cellwright::FormatsTest {

BitmapHandle patternBitmap(int width, int height, int bitsPerPixel)
{
    BitmapHandle bitmap(FreeImage_Allocate(width, height, bitsPerPixel, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                           FI_RGBA_BLUE_MASK));
    // Bytes per pixel: 24 bits give 3 and 32 give 4. Channels go to FreeImage's FI_RGBA_* offsets,
    // so the byte order follows FreeImage's in-memory layout rather than assuming red first.
    const int step = bitsPerPixel / 8;
    for (int row = 0; row < height; ++row) {
        // Row 0 is the bottom scan line, matching the pattern's coordinates. Each row is fetched
        // on its own because scan lines can be padded past width * step.
        BYTE* pixel = FreeImage_GetScanLine(bitmap.get(), row);
        for (int x = 0; x < width; ++x, pixel += step) {
            pixel[FI_RGBA_RED] = patternRed(x, row);
            pixel[FI_RGBA_GREEN] = patternGreen(x, row);
            pixel[FI_RGBA_BLUE] = patternBlue(x, row);
            // Only 32-bit bitmaps have an alpha byte; for 24-bit ones that offset would land on
            // the next pixel.
            if (step == 4)
                pixel[FI_RGBA_ALPHA] = patternAlpha(x, row);
        }
    }
    return bitmap;
}

BitmapHandle paletteBitmap(int width, int height, int usedColours)
{
    BitmapHandle bitmap(FreeImage_Allocate(width, height, 8));
    RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
    // All 256 entries are set even when fewer are used. The casts wrap, so i = 100 gives red 300 →
    // 44 and blue 700 → 188.
    for (int i = 0; i < 256; ++i) {
        palette[i].rgbRed = static_cast<BYTE>(i * 3);
        palette[i].rgbGreen = static_cast<BYTE>(255 - i);
        palette[i].rgbBlue = static_cast<BYTE>(i * 7);
    }
    for (int row = 0; row < height; ++row) {
        BYTE* line = FreeImage_GetScanLine(bitmap.get(), row);
        // Indices cycle through 0..usedColours-1 along diagonals: with usedColours 4, x = 5 and
        // row = 2 give 7 % 4 = 3. usedColours must be at least 1.
        for (int x = 0; x < width; ++x)
            line[x] = static_cast<BYTE>((x + row) % usedColours);
    }
    return bitmap;
}

BitmapHandle greyBitmap(int width, int height)
{
    BitmapHandle bitmap(FreeImage_Allocate(width, height, 8));
    RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
    // An identity grey palette, so a pixel's index equals its grey level.
    for (int i = 0; i < 256; ++i)
        palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    for (int row = 0; row < height; ++row) {
        BYTE* line = FreeImage_GetScanLine(bitmap.get(), row);
        // For example, x = 17 and row = 3 give 275 & 0xFF = 19.
        for (int x = 0; x < width; ++x)
            line[x] = static_cast<BYTE>((x * 16 + row) & 0xFF);
    }
    return bitmap;
}

std::shared_ptr<Image> patternImage(int width, int height)
{
    auto image = std::make_shared<Image>(static_cast<unsigned short>(width), static_cast<unsigned short>(height), 1,
                                         Type::RGBA_U8);
    // The image's bytes are written as one unpadded run, four per pixel, starting with row 0.
    unsigned char* pixel = image->getData();
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x, pixel += 4) {
            pixel[0] = patternRed(x, row);
            pixel[1] = patternGreen(x, row);
            pixel[2] = patternBlue(x, row);
            pixel[3] = patternAlpha(x, row);
        }
    return image;
}

bool writeBitmap(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, const QString& path, int flags)
{
    // QFile::encodeName turns the path into the local 8-bit file name that FreeImage's char* API
    // takes. flags goes unchanged to the format's saver.
    return FreeImage_Save(format, bitmap, QFile::encodeName(path).constData(), flags);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    return Cellwright::Test::writeFile(path, bytes);
}

QUrl fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace Cellwright::FormatsTest
