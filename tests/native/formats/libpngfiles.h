#pragma once

#include <QByteArray>
#include <QList>

#include <vector>

namespace Cellwright::FormatsTest {

// A PNG file as libpng reads it without any transformation: the header's
// numbers and every row's bytes as the file holds them (16-bit samples most
// significant byte first).
struct RawPng
{
    unsigned width = 0;
    unsigned height = 0;
    int colourType = -1;
    int bitDepth = 0;
    int interlace = -1;
    std::vector<unsigned char> rows;
};

// False when libpng refuses the file (it reports why on standard error).
bool readWithLibpng(const QByteArray& file, RawPng& picture);

// The file libpng's own writer makes of `picture`'s rows, choosing among
// `filters` (PNG_FILTER_* bits) and compressing at zlib's `level` with
// `strategy`; empty when libpng refuses.
QByteArray writeWithLibpng(const RawPng& picture, int filters, int level, int strategy);

// What else the file says about itself.
struct PngExtras
{
    bool interlaced = false;
    double gamma = 0; // a gAMA chunk when above 0
    bool sRGB = false;
};
QByteArray writeWithLibpng(const RawPng& picture, const PngExtras& extras);

// The filtered rows a file's IDAT chunks inflate to, each with its filter
// type byte: what libpng's row filters made. Empty when the stream is broken.
QByteArray inflatedImageData(const QByteArray& file);

// The chunk types of a file in their order ("IHDR", "pHYs", "IDAT", ...).
QList<QByteArray> chunkTypes(const QByteArray& file);

} // namespace Cellwright::FormatsTest
