#pragma once

#include "formats/freeimagehandles.h"
#include "image/image.h"

#include <QString>
#include <QUrl>
#include <memory>

namespace Cellwright::FormatsTest {

// The colour of pixel (x, row) of every generated picture; row counts from the
// bottom, as FreeImage and Image storage do.
inline unsigned char patternRed(int x, int row) { return static_cast<unsigned char>(x * 12 + row * 3 + 10); }
inline unsigned char patternGreen(int, int row) { return static_cast<unsigned char>(row * 25 + 20); }
inline unsigned char patternBlue(int x, int row) { return static_cast<unsigned char>(200 - x * 10 - row * 7); }
inline unsigned char patternAlpha(int x, int row) { return static_cast<unsigned char>(255 - (x + row) * 9); }

// A 24- or 32-bit FreeImage bitmap filled with the pattern.
BitmapHandle patternBitmap(int width, int height, int bitsPerPixel);

// An 8-bit palette bitmap using `usedColours` entries of a non-grey palette.
BitmapHandle paletteBitmap(int width, int height, int usedColours);

// An 8-bit greyscale bitmap whose pixel (x, row) has the level (x * 16 + row) & 0xFF.
BitmapHandle greyBitmap(int width, int height);

// An RGBA_U8 image holding the pattern as red, green, blue, alpha bytes: the
// order the saver expects.
std::shared_ptr<Image> patternImage(int width, int height);

// Writes the bitmap with FreeImage; false when FreeImage refuses.
bool writeBitmap(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, const QString& path, int flags = 0);

bool writeBytes(const QString& path, const QByteArray& bytes);

QUrl fileUrl(const QString& path);

} // namespace Cellwright::FormatsTest
