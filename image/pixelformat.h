#pragma once

#include <QRect>

#include <algorithm>
#include <cstring>

// Small helpers shared by the pixel loops of Image; not part of the public API.
namespace Cellwright::PixelFormat {

// A stored byte as a channel value from 0 to 1. Together with toByte this
// returns every byte unchanged.
inline float toChannel(unsigned char byte)
{
    return static_cast<float>(byte) / 255.0f;
}

// A channel value back into a byte: above 1 saturates, below 0 (and NaN) gives 0,
// anything else is scaled and truncated toward zero.
inline unsigned char toByte(float value)
{
    if (value > 1.0f)
        return 255;
    if (value >= 0.0f)
        return static_cast<unsigned char>(value * 255.0f);
    return 0;
}

inline unsigned int load32(const unsigned char* bytes)
{
    unsigned int value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Bytes 0, 1, 2 of an RGB_U8 pixel with an opaque alpha on top.
inline unsigned int packRgb(const unsigned char* bytes)
{
    return static_cast<unsigned int>(bytes[0]) | static_cast<unsigned int>(bytes[1]) << 8 |
           static_cast<unsigned int>(bytes[2]) << 16 | 0xFF000000u;
}

// The part of a picture-coordinate rectangle (inclusive edges) that lies
// inside a width x height picture. Empty when left > right or top > bottom.
struct Span
{
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool isEmpty() const { return left > right || top > bottom; }
};

inline Span clip(const QRect& rect, int width, int height)
{
    Span span;
    // QRect's width() of an inverted rectangle is not positive: nothing to visit.
    if (rect.width() <= 0 || rect.height() <= 0)
        return span;
    span.left = std::max(rect.left(), 0);
    span.top = std::max(rect.top(), 0);
    span.right = std::min(rect.right(), width - 1);
    span.bottom = std::min(rect.bottom(), height - 1);
    return span;
}

} // namespace Cellwright::PixelFormat
