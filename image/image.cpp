/*
 * Implements the Image members that work on the whole buffer: construction, clearing with the
 * background colour, the checks that a buffer fits its type, conversion to QImage and comparison.
 * Storage rows are read bottom row first and written to the QImage top row first. Pixel and
 * palette reads go through hasLayout and paletteEntries, so a buffer too short for its type gives
 * a null picture or inequality instead of reads past its end.
 */
#include "image/image.h"

#include <cstring>

namespace Cellwright {

// The bounds run from 0 to width and height, so a 3 by 2 picture asks for 3*2*4 = 24 bytes; a zero
// side asks for 0 bytes, which init ignores, and the image stays empty.
Image::Image(unsigned short width, unsigned short height, unsigned char depth, Type type)
    : mType(type), mSourceType(type), mBounds{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)},
      mDepth(depth)
{
    // Every type reserves four bytes per pixel, so the layout can change later.
    mPixels.init(static_cast<long long>(width) * height * 4);
}

void Image::setBackgroundColor(float red, float green, float blue)
{
    mBackground[0] = red;
    mBackground[1] = green;
    mBackground[2] = blue;
}

int Image::countPixels() const
{
    return static_cast<int>(static_cast<long long>(getWidth()) * getHeight());
}

bool Image::hadAlpha() const
{
    // Only the four RGB types count as without alpha; indexed and every other type report true.
    switch (mSourceType) {
    case Type::RGB_F32:
    case Type::RGB_U32:
    case Type::RGB_U16:
    case Type::RGB_U8:
        return false;
    default:
        return true;
    }
}

void Image::clear()
{
    if (isEmpty())
        return;
    // Channels from 0 to 1 become bytes by truncation: 0.5 gives 127.
    const unsigned char red = static_cast<unsigned char>(mBackground[0] * 255.0f);
    const unsigned char green = static_cast<unsigned char>(mBackground[1] * 255.0f);
    const unsigned char blue = static_cast<unsigned char>(mBackground[2] * 255.0f);
    // Only the two 8-bit colour types are painted; any other type leaves the buffer as it is.
    const int groupSize = mType == Type::RGBA_U8 ? 4 : mType == Type::RGB_U8 ? 3 : 0;
    if (groupSize == 0)
        return;
    // Whole groups over the buffer, beyond the pixels too: an RGB_U8 image
    // made by the constructor has a four-byte-per-pixel buffer.
    const unsigned char group[4] = {red, green, blue, 0};
    // A constructor-made 2 by 2 RGB_U8 image has 16 bytes, giving 5 groups over 15 bytes; the last
    // byte is left alone.
    const long long groups = getDataSize() / groupSize;
    unsigned char* out = getData();
    // Black in four-byte groups is all zero bytes, alpha included, so one memset does the same
    // work as the loop.
    if (groupSize == 4 && red == 0 && green == 0 && blue == 0) {
        std::memset(out, 0, static_cast<size_t>(groups * 4));
        return;
    }
    for (long long i = 0; i < groups; ++i, out += groupSize)
        std::memcpy(out, group, static_cast<size_t>(groupSize));
}

bool Image::hasLayout() const
{
    // A zero byte count marks a type without a pixel layout; for RGBA_U8 at 10 by 10 the buffer
    // needs at least 400 bytes.
    const int bytes = storedBytesPerPixel(mType);
    if (bytes == 0 || isEmpty())
        return false;
    return getDataSize() >= static_cast<long long>(getWidth()) * getHeight() * bytes;
}

const unsigned char* Image::paletteEntries() const
{
    // 256 entries of four bytes each leave room for any 8-bit index, so callers need no bounds
    // check.
    return getPaletteSize() >= 256 * 4 ? getPalette() : nullptr;
}

void Image::releasePixels()
{
    // Assigning empty buffers gives back their files; zeroed bounds make width and height read 0.
    mPixels = Buffer();
    mPalette = Buffer();
    mBounds = Aabb{};
}

Image::operator QImage() const
{
    if (!hasLayout())
        return QImage();
    const int width = getWidth();
    const int height = getHeight();
    QImage result(width, height, QImage::Format_ARGB32);
    if (result.isNull())
        return result;
    const unsigned char* pixels = getData();
    const unsigned char* palette = paletteEntries();
    for (int d = 0; d < height; ++d) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(height - 1 - d));
        switch (mType) {
        case Type::RGBA_U8: {
            const unsigned char* row = pixels + static_cast<size_t>(d) * width * 4;
            // Bytes blue, green, red, alpha read as a little-endian word are
            // 0xAARRGGBB, which is what an ARGB32 line holds on such machines.
            if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
                // This break leaves the switch, skipping the per-pixel loop below.
                std::memcpy(line, row, static_cast<size_t>(width) * 4);
                break;
            }
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = row + static_cast<size_t>(x) * 4;
                line[x] = qRgba(p[2], p[1], p[0], p[3]);
            }
            break;
        }
        case Type::RGB_U8:
            for (int x = 0; x < width; ++x) {
                // RGB_U8 rows are read packed at three bytes per pixel, and alpha is forced to
                // opaque.
                const unsigned char* p = pixels + (static_cast<size_t>(d) * width + x) * 3;
                line[x] = qRgba(p[0], p[1], p[2], 255);
            }
            break;
        default: // INDEXED_U8; without a palette every entry reads as zero
            for (int x = 0; x < width; ++x) {
                const unsigned char index = pixels[static_cast<size_t>(d) * width + x];
                const unsigned char* e = palette ? palette + index * 4 : nullptr;
                line[x] = e ? qRgba(e[0], e[1], e[2], e[3]) : 0;
            }
            break;
        }
    }
    return result;
}

bool Image::operator==(const Image& other) const
{
    // Types are compared by bit count, not by identity, so two types of equal width compare by
    // their bytes.
    if (bitsPerPixel(mType) != bitsPerPixel(other.mType))
        return false;
    if (getWidth() != other.getWidth() || getHeight() != other.getHeight())
        return false;
    // Shared memory, or both images without memory, counts as equal without reading anything.
    if (getData() == other.getData())
        return true;
    const int bytes = storedBytesPerPixel(mType);
    if (bytes == 0 || !hasLayout())
        return false;
    // Only the bytes the layout uses are compared; any further bytes in either buffer, such as the
    // constructor's four-per-pixel reserve, are ignored.
    const long long length = static_cast<long long>(getWidth()) * getHeight() * bytes;
    if (!other.getData() || other.getDataSize() < length)
        return false;
    return std::memcmp(getData(), other.getData(), static_cast<size_t>(length)) == 0;
}

} // namespace Cellwright
