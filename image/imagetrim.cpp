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

// Finds content in runs of a row: first(y, from, to) is the first column in
// from..to of row y that holds content (to + 1 when none), last(y, from, to)
// the last one (from - 1 when none).
template <typename First, typename Last>
struct RowScan
{
    First first;
    Last last;
};

template <typename First, typename Last>
RowScan<First, Last> rowScan(First first, Last last)
{
    return RowScan<First, Last>{first, last};
}

// A scan that tests one pixel at a time with `isContent(y, x)`.
template <typename IsContent>
auto pixelScan(IsContent isContent)
{
    return rowScan(
        [isContent](int y, int from, int to) {
            while (from <= to && !isContent(y, from))
                ++from;
            return from;
        },
        [isContent](int y, int from, int to) {
            while (to >= from && !isContent(y, to))
                --to;
            return to;
        });
}

// A scan of four-byte pixels, four at a time: `differs(a, b)` tells whether
// two 64-bit loads (four pixels) hold any content, `isContent(pixel)`
// decides for one pixel.
template <typename Differs, typename IsContent>
auto quadScan(const unsigned char* data, int width, int height, Differs differs, IsContent isContent)
{
    const auto rowOf = [data, width, height](int y) {
        return data + static_cast<size_t>(height - 1 - y) * width * 4;
    };
    return rowScan(
        [=](int y, int from, int to) {
            const unsigned char* row = rowOf(y);
            while (from + 3 <= to && !differs(load64(row + from * 4), load64(row + from * 4 + 8)))
                from += 4;
            while (from <= to && !isContent(row + from * 4))
                ++from;
            return from;
        },
        [=](int y, int from, int to) {
            const unsigned char* row = rowOf(y);
            while (to - 3 >= from && !differs(load64(row + (to - 3) * 4), load64(row + (to - 1) * 4)))
                to -= 4;
            while (to >= from && !isContent(row + to * 4))
                --to;
            return to;
        });
}

// Grows `box` by the content of `span`. Work goes from the edges inward and
// stops at the first content it meets: rows from the top down to the first
// row with content, rows from the bottom up to the last one, and in the rows
// between only the columns outside the box found so far, until the box
// reaches the span's sides. Pixels inside the box cannot grow it, so the part
// of the incoming box (other pictures' content) is never searched either.
template <typename Scan>
void growBySpan(Image::Aabb& box, const Span& span, const Scan& scan)
{
    if (span.isEmpty())
        return;
    // Known: the incoming box within the span, in whole pixels; none yet when
    // left > right.
    int left = span.right + 1, right = span.left - 1, top = 0, bottom = -1;
    if (box.minX <= box.maxX && box.minY <= box.maxY) {
        left = std::max(span.left, static_cast<int>(box.minX));
        right = std::min(span.right, static_cast<int>(box.maxX));
        top = std::max(span.top, static_cast<int>(box.minY));
        bottom = std::min(span.bottom, static_cast<int>(box.maxY));
        if (left > right || top > bottom)
            left = span.right + 1, right = span.left - 1, top = 0, bottom = -1;
    }
    const bool known = left <= right;
    // Whole rows: true when row y has content, which then widens the box.
    const auto takeRow = [&](int y) {
        const int first = scan.first(y, span.left, span.right);
        if (first > span.right)
            return false;
        left = std::min(left, first);
        right = std::max(right, scan.last(y, first, span.right));
        return true;
    };

    const int above = known ? top - 1 : span.bottom;
    int y = span.top;
    while (y <= above && !takeRow(y))
        ++y;
    if (y <= above)
        top = y;
    else if (!known)
        return; // no content anywhere in the span
    bottom = std::max(bottom, top);
    for (y = span.bottom; y > bottom; --y) {
        if (takeRow(y)) {
            bottom = y;
            break;
        }
    }
    for (y = top; y <= bottom && (left > span.left || right < span.right); ++y) {
        left = std::min(left, scan.first(y, span.left, left - 1));
        right = std::max(right, scan.last(y, right + 1, span.right));
    }
    box.minX = std::min(box.minX, static_cast<float>(left));
    box.maxX = std::max(box.maxX, static_cast<float>(right));
    box.minY = std::min(box.minY, static_cast<float>(top));
    box.maxY = std::max(box.maxY, static_cast<float>(bottom));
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
        growBySpan(box, span, quadScan(getData(), width, height, anyVisible, visible));
        return;
    }

    const unsigned int key = getChromaKey(rect);
    switch (mType) {
    case Type::RGBA_U8: {
        const std::uint64_t keys = static_cast<std::uint64_t>(key) << 32 | key;
        const auto anyOther = [keys](std::uint64_t a, std::uint64_t b) { return ((a ^ keys) | (b ^ keys)) != 0; };
        const auto other = [key](const unsigned char* pixel) { return load32(pixel) != key; };
        growBySpan(box, span, quadScan(getData(), width, height, anyOther, other));
        break;
    }
    case Type::RGB_U8:
        growBySpan(box, span, pixelScan([rowAt, key](int y, int x) {
                       return packRgb(rowAt(y) + static_cast<size_t>(x) * 3) != key;
                   }));
        break;
    case Type::INDEXED_U8: {
        const unsigned char* palette = paletteEntries();
        growBySpan(box, span, pixelScan([rowAt, key, palette](int y, int x) {
                       return (palette ? load32(palette + rowAt(y)[x] * 4) : 0u) != key;
                   }));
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
