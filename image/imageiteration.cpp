/*
 * Walks an image's pixels or palette entries with callbacks, either as float channels the callback
 * can edit in place or as packed 32-bit values, and also fills a picture and swaps channels 0 and
 * 2. Picture row y is stored as row height-1-y, so every row pointer is counted from the bottom of
 * the storage. A callback returning false stops the walk, yet the walk still reports true; false
 * only means nothing could be visited. The Async variants run the same walks on a new thread that
 * reaches the image through a pointer.
 */
#include "image/image.h"
#include "image/pixelformat.h"

namespace Cellwright {

using namespace PixelFormat;

namespace {

// Hands one RGBA_U8 or RGB_U8 pixel to a float callback and writes the
// channels back after a true result. RGB_U8 passes an opaque alpha and
// ignores what the callback does with it.
inline bool visitFloat(unsigned char* pixel, bool hasAlpha, float x, float y, const Image::PixelFunction& fn)
{
    float c0 = toChannel(pixel[0]);
    float c1 = toChannel(pixel[1]);
    float c2 = toChannel(pixel[2]);
    float c3 = hasAlpha ? toChannel(pixel[3]) : 1.0f;
    // A false result returns here before the write-back, so that pixel keeps its bytes even if the
    // callback changed the floats.
    if (!fn(Image::Point{x, y}, c0, c1, c2, c3))
        return false;
    // toByte truncates, so 0.5 comes back as 127, while a channel left untouched returns its
    // original byte.
    pixel[0] = toByte(c0);
    pixel[1] = toByte(c1);
    pixel[2] = toByte(c2);
    if (hasAlpha)
        pixel[3] = toByte(c3);
    return true;
}

} // namespace

bool Image::forEach(const PixelFunction& fn) const
{
    if (isEmpty() || !fn)
        return false;
    switch (mType) {
    case Type::RGBA_U8:
    case Type::RGB_U8:
        return forEach(QRect(0, 0, getWidth(), getHeight()), fn);
    case Type::INDEXED_U8: {
        // The whole-picture walk recolours the palette rather than the pixels.
        if (!paletteEntries())
            return false;
        unsigned char* palette = mPalette.getData();
        for (int entry = 0; entry < 256; ++entry) {
            // Each entry is four bytes and is always treated as having alpha; the position passed
            // is (0, 0) for all 256 entries.
            if (!visitFloat(palette + entry * 4, true, 0.0f, 0.0f, fn))
                return true;
        }
        return true;
    }
    default:
        return false;
    }
}

bool Image::forEach(const QRect& rect, const PixelFunction& fn) const
{
    if (isEmpty() || !fn)
        return false;
    const int width = getWidth();
    const int height = getHeight();
    switch (mType) {
    case Type::RGBA_U8:
    case Type::RGB_U8: {
        if (!hasLayout())
            return false;
        const int bytes = storedBytesPerPixel(mType);
        const bool hasAlpha = mType == Type::RGBA_U8;
        // clip drops the parts outside the picture and gives an empty span for a non-positive
        // rectangle, so the loops then run zero times and true is returned.
        const Span span = clip(rect, width, height);
        for (int y = span.top; y <= span.bottom; ++y) {
            // Storage runs bottom-up: with height 10, picture row 0 reads storage row 9.
            unsigned char* row = getData() + static_cast<size_t>(height - 1 - y) * width * bytes;
            for (int x = span.left; x <= span.right; ++x) {
                if (!visitFloat(row + static_cast<size_t>(x) * bytes, hasAlpha, static_cast<float>(x),
                                static_cast<float>(y), fn))
                    return true;
            }
        }
        return true;
    }
    case Type::INDEXED_U8: {
        // Every position of the rectangle, inside the picture or not, with
        // constant opaque channels; whatever the callback writes is dropped.
        if (rect.width() <= 0 || rect.height() <= 0)
            return true;
        // Wide counters: a rectangle may end at the largest int.
        for (long long y = rect.top(); y <= rect.bottom(); ++y) {
            for (long long x = rect.left(); x <= rect.right(); ++x) {
                float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 1.0f;
                if (!fn(Point{static_cast<float>(x), static_cast<float>(y)}, c0, c1, c2, c3))
                    return true;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

bool Image::forEach32(const Pixel32Function& fn) const
{
    return forEach32(QRect(0, 0, getWidth(), getHeight()), fn);
}

bool Image::forEach32(const QRect& rect, const Pixel32Function& fn) const
{
    if (isEmpty() || !fn || !hasLayout())
        return false;
    const int width = getWidth();
    const int height = getHeight();
    const Span span = clip(rect, width, height);
    const int bytes = storedBytesPerPixel(mType);
    // Null when there is no palette; indexed pixels then report the value 0.
    const unsigned char* palette = paletteEntries();
    for (int y = span.top; y <= span.bottom; ++y) {
        const unsigned char* row = getData() + static_cast<size_t>(height - 1 - y) * width * bytes;
        for (int x = span.left; x <= span.right; ++x) {
            const unsigned char* pixel = row + static_cast<size_t>(x) * bytes;
            unsigned int value = 0;
            if (mType == Type::RGBA_U8)
                value = load32(pixel);
            else if (mType == Type::RGB_U8)
                value = packRgb(pixel);
            else if (palette)
                value = load32(palette + *pixel * 4);
            // Changes the callback makes to the value never reach the image, since it is a local.
            if (!fn(Point{static_cast<float>(x), static_cast<float>(y)}, value))
                return true;
        }
    }
    return true;
}

std::unique_ptr<std::thread> Image::forEachAsync(const PixelFunction& fn) const
{
    // fn is copied into the thread, but the image is reached through this, so it must outlive the
    // thread; the returned thread must be joined or detached before it is destroyed, as
    // std::thread requires.
    return std::make_unique<std::thread>([this, fn] { forEach(fn); });
}

std::unique_ptr<std::thread> Image::forEachAsync(const QRect& rect, const PixelFunction& fn) const
{
    return std::make_unique<std::thread>([this, rect, fn] { forEach(rect, fn); });
}

std::unique_ptr<std::thread> Image::forEach32Async(const Pixel32Function& fn) const
{
    return std::make_unique<std::thread>([this, fn] { forEach32(fn); });
}

std::unique_ptr<std::thread> Image::forEach32Async(const QRect& rect, const Pixel32Function& fn) const
{
    return std::make_unique<std::thread>([this, rect, fn] { forEach32(rect, fn); });
}

void Image::fill(float c0, float c1, float c2, float c3)
{
    // Equivalent to a whole-picture float walk that sets every channel, with
    // the write-back rule applied once instead of per pixel.
    if (isEmpty())
        return;
    // Example: fill(1, 0.5, 0, 2) stores the bytes 255, 127, 0, 255.
    const unsigned char colour[4] = {toByte(c0), toByte(c1), toByte(c2), toByte(c3)};
    if (mType == Type::INDEXED_U8) {
        if (!paletteEntries())
            return;
        // An indexed picture is filled by setting all 256 palette entries to the colour, leaving
        // the pixel indices as they are.
        for (int entry = 0; entry < 256; ++entry)
            std::memcpy(mPalette.getData() + entry * 4, colour, 4);
        return;
    }
    if ((mType != Type::RGBA_U8 && mType != Type::RGB_U8) || !hasLayout())
        return;
    const int bytes = storedBytesPerPixel(mType);
    const long long pixels = static_cast<long long>(getWidth()) * getHeight();
    unsigned char* out = getData();
    for (long long i = 0; i < pixels; ++i, out += bytes)
        std::memcpy(out, colour, static_cast<size_t>(bytes));
}

void Image::swapRnB()
{
    if (isEmpty())
        return;
    unsigned char* data = nullptr;
    long long count = 0;
    int stride = 0;
    if (mType == Type::INDEXED_U8) {
        if (!paletteEntries())
            return;
        data = mPalette.getData();
        count = 256;
        stride = 4;
    } else if ((mType == Type::RGBA_U8 || mType == Type::RGB_U8) && hasLayout()) {
        data = getData();
        count = static_cast<long long>(getWidth()) * getHeight();
        stride = storedBytesPerPixel(mType);
    }
    // When neither branch above applies, stride and count stay 0 and neither loop below changes
    // anything.
    if (stride == 4) {
        // Whole words: the same exchange of bytes 0 and 2, a word per pixel.
        for (long long i = 0; i < count; ++i, data += 4) {
            const unsigned int pixel = load32(data);
            // Keeps bits 8-15 and 24-31 and exchanges the low byte with bits 16-23: 0x11223344
            // becomes 0x11443322.
            const unsigned int swapped = (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
            std::memcpy(data, &swapped, 4);
        }
        return;
    }
    // RGB_U8 pixels are three bytes wide, so they are swapped byte by byte.
    for (long long i = 0; i < count; ++i, data += stride)
        std::swap(data[0], data[2]);
}

} // namespace Cellwright
