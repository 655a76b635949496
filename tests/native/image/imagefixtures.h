#pragma once

#include "image/image.h"

#include <QByteArray>
#include <QMetaType>

#include <array>
#include <functional>
#include <memory>

// Pictures built by the tests themselves, addressed in picture coordinates
// (top row first) unless a name says storage.
namespace Cellwright::Test {

using Bytes = std::array<unsigned char, 4>;

// A width x height image of `type` whose pixel (x, y) holds pixel(x, y); only
// the type's stored bytes are written (3 for RGB_U8, 1 for INDEXED_U8).
std::shared_ptr<Image> makeImage(int width, int height, Type type,
                                 const std::function<Bytes(int x, int y)>& pixel = {});

// An INDEXED_U8 image decoded the real way, from an 8-bit FreeImage bitmap:
// pixel (x, y) holds index(x, y); palette entry i is colour(i) (made opaque
// by the loader for the entries in use).
std::shared_ptr<Image> makeIndexed(int width, int height, const std::function<unsigned char(int x, int y)>& index,
                                   const std::function<Bytes(int entry)>& colour);

Bytes pixelAt(const Image& image, int x, int y);
void setPixel(Image& image, int x, int y, const Bytes& bytes);

// The pixel buffer's bytes (its whole recorded size) and the palette's.
QByteArray pixelBytes(const Image& image);
QByteArray paletteBytes(const Image& image);

// The pixel as a little-endian word, the way the packed walk reports it.
unsigned int word(const Bytes& bytes);

} // namespace Cellwright::Test

Q_DECLARE_METATYPE(Cellwright::Type)
Q_DECLARE_METATYPE(std::shared_ptr<Cellwright::Image>)
Q_DECLARE_METATYPE(Cellwright::Test::Bytes)
