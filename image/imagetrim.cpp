#include "image/image.h"
#include "image/pixelformat.h"
#include "image/valuecounter.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace Cellwright {

using namespace PixelFormat;

namespace {

constexpr std::uint64_t alphaBytes = 0xFF000000FF000000ull;

inline std::uint64_t load64(const unsigned char* bytes)
{
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void extendRow(Image::Aabb& box, int first, int last, int y)
{
    box.minX = std::min(box.minX, static_cast<float>(first));
    box.maxX = std::max(box.maxX, static_cast<float>(last));
    box.minY = std::min(box.minY, static_cast<float>(y));
    box.maxY = std::max(box.maxY, static_cast<float>(y));
}

// Extends `box` by the content of each row of `span`: the first and last
// column for which `isContent(row, x)` holds. Scanning in from both ends
// touches only the borders of rows that have content.
template <typename RowAt, typename IsContent>
void extendBySpan(Image::Aabb& box, const Span& span, RowAt rowAt, IsContent isContent)
{
    for (int y = span.top; y <= span.bottom; ++y) {
        const auto row = rowAt(y);
        int first = span.left;
        while (first <= span.right && !isContent(row, first))
            ++first;
        if (first > span.right)
            continue;
        int last = span.right;
        while (last > first && !isContent(row, last))
            --last;
        extendRow(box, first, last, y);
    }
}

// The same for four-byte pixels, four at a time: `differs(a, b)` tells
// whether two 64-bit loads (pixels x..x+3) hold any content, and
// `isContent(pixel)` decides for one pixel within such a group.
template <typename Differs, typename IsContent>
void extendBySpan32(Image::Aabb& box, const Span& span, const unsigned char* data, int width, int height,
                    Differs differs, IsContent isContent)
{
    for (int y = span.top; y <= span.bottom; ++y) {
        const unsigned char* row = data + static_cast<size_t>(height - 1 - y) * width * 4;
        int first = span.left;
        while (first + 3 <= span.right && !differs(load64(row + first * 4), load64(row + first * 4 + 8)))
            first += 4;
        while (first <= span.right && !isContent(row + first * 4))
            ++first;
        if (first > span.right)
            continue;
        int last = span.right;
        while (last - 3 > first && !differs(load64(row + (last - 3) * 4), load64(row + (last - 1) * 4)))
            last -= 4;
        while (last > first && !isContent(row + last * 4))
            --last;
        extendRow(box, first, last, y);
    }
}

// Calls `take(value)` with the packed value of every pixel of `span`, in
// picture order, with the layout decided once rather than per pixel.
template <typename Take>
void forEachPacked(const Image& image, const Span& span, const unsigned char* palette, Take take)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    const int bytes = storedBytesPerPixel(image.getType());
    for (int y = span.top; y <= span.bottom; ++y) {
        const unsigned char* row = image.getData() + static_cast<size_t>(height - 1 - y) * width * bytes;
        switch (image.getType()) {
        case Type::RGBA_U8:
            for (int x = span.left; x <= span.right; ++x)
                take(load32(row + x * 4));
            break;
        case Type::RGB_U8:
            for (int x = span.left; x <= span.right; ++x)
                take(packRgb(row + x * 3));
            break;
        default:
            for (int x = span.left; x <= span.right; ++x)
                take(palette ? load32(palette + row[x] * 4) : 0u);
            break;
        }
    }
}

} // namespace

Image::Aabb Image::emptyBox()
{
    return Aabb{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
}

bool Image::isAlpha(const QRect& rect) const
{
    // Only RGBA_U8 carries alpha; the other layouts count as opaque.
    if (mType != Type::RGBA_U8 || !hasLayout())
        return false;
    const int width = getWidth();
    const int height = getHeight();
    const Span span = clip(rect, width, height);
    for (int y = span.top; y <= span.bottom; ++y) {
        const unsigned char* row = getData() + static_cast<size_t>(height - 1 - y) * width * 4;
        int x = span.left;
        for (; x + 3 <= span.right; x += 4) {
            if ((load64(row + x * 4) & load64(row + x * 4 + 8) & alphaBytes) != alphaBytes)
                return true;
        }
        for (; x <= span.right; ++x) {
            if (row[x * 4 + 3] != 255)
                return true;
        }
    }
    return false;
}

unsigned int Image::getChromaKey(const QRect& rect) const
{
    if (!hasLayout())
        return 0;
    ValueCounter counts;
    // Runs of one colour are common in backgrounds: count a run at once.
    unsigned int runValue = 0;
    long long runLength = 0;
    forEachPacked(*this, clip(rect, getWidth(), getHeight()), paletteEntries(), [&](unsigned int value) {
        if (runLength > 0 && value == runValue) {
            ++runLength;
            return;
        }
        if (runLength > 0)
            counts.add(runValue, runLength);
        runValue = value;
        runLength = 1;
    });
    if (runLength > 0)
        counts.add(runValue, runLength);
    return counts.mostFrequent();
}

void Image::extendBox(Aabb& box, const QRect& rect) const
{
    if (!hasLayout())
        return;
    const int width = getWidth();
    const int height = getHeight();
    const Span span = clip(rect, width, height);
    const int bytes = storedBytesPerPixel(mType);
    const auto rowAt = [&](int y) { return getData() + static_cast<size_t>(height - 1 - y) * width * bytes; };

    if (isAlpha(rect)) {
        const auto anyVisible = [](std::uint64_t a, std::uint64_t b) { return ((a | b) & alphaBytes) != 0; };
        const auto visible = [](const unsigned char* pixel) { return pixel[3] != 0; };
        extendBySpan32(box, span, getData(), width, height, anyVisible, visible);
        return;
    }

    const unsigned int key = getChromaKey(rect);
    switch (mType) {
    case Type::RGBA_U8: {
        const std::uint64_t keys = static_cast<std::uint64_t>(key) << 32 | key;
        const auto anyOther = [keys](std::uint64_t a, std::uint64_t b) { return ((a ^ keys) | (b ^ keys)) != 0; };
        const auto other = [key](const unsigned char* pixel) { return load32(pixel) != key; };
        extendBySpan32(box, span, getData(), width, height, anyOther, other);
        break;
    }
    case Type::RGB_U8:
        extendBySpan(box, span, rowAt, [key](const unsigned char* row, int x) {
            return packRgb(row + static_cast<size_t>(x) * 3) != key;
        });
        break;
    case Type::INDEXED_U8: {
        const unsigned char* palette = paletteEntries();
        extendBySpan(box, span, rowAt, [key, palette](const unsigned char* row, int x) {
            return (palette ? load32(palette + row[x] * 4) : 0u) != key;
        });
        break;
    }
    default:
        break;
    }
}

Image::Aabb Image::trim(const QRect& rect) const
{
    Aabb box = emptyBox();
    extendBox(box, rect);
    return box;
}

Image::Aabb Image::multiTrim(const QRect& rect, const std::vector<std::shared_ptr<Image>>& images)
{
    Aabb box = emptyBox();
    for (const auto& image : images) {
        if (image)
            image->extendBox(box, rect);
    }
    return box;
}

std::vector<Image::Aabb> Image::multiTrimVector(const QRect& rect, const std::vector<std::shared_ptr<Image>>& images)
{
    std::vector<Aabb> boxes;
    boxes.reserve(images.size());
    for (const auto& image : images)
        boxes.push_back(image ? image->trim(rect) : emptyBox());
    return boxes;
}

bool Image::isBlank() const
{
    // Without pixels there is nothing to see; an opaque picture always shows
    // something. A picture with alpha is blank when no pixel is visible.
    if (isEmpty())
        return true;
    const QRect whole(0, 0, getWidth(), getHeight());
    if (!isAlpha(whole))
        return false;
    const Aabb box = trim(whole);
    return box.minX > box.maxX;
}

} // namespace Cellwright
