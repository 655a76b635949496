#include "image/image.h"

#include <algorithm>
#include <cstring>

namespace Cellwright {

namespace {

// Calls `write(destinationPixel, sourcePixel)` for every source pixel that
// lands inside the destination when the source's storage row 0, column 0 is
// placed at (x, y); the rest of the source is dropped.
template <typename Write>
void blitClipped(unsigned char* destination, int destinationWidth, int destinationHeight, int destinationBytes,
                 const unsigned char* source, int sourceWidth, int sourceHeight, int sourceBytes, int x, int y,
                 Write write)
{
    const int rows = std::min(sourceHeight, destinationHeight - y);
    const int columns = std::min(sourceWidth, destinationWidth - x);
    for (int j = 0; j < rows; ++j) {
        unsigned char* out =
            destination + (static_cast<size_t>(y + j) * destinationWidth + x) * static_cast<size_t>(destinationBytes);
        const unsigned char* in = source + static_cast<size_t>(j) * sourceWidth * static_cast<size_t>(sourceBytes);
        for (int k = 0; k < columns; ++k, out += destinationBytes, in += sourceBytes)
            write(out, in);
    }
}

} // namespace

std::shared_ptr<Image> Image::copyRect(unsigned short x, unsigned short y, unsigned short width,
                                       unsigned short height) const
{
    if (isEmpty())
        return {};
    auto result = std::make_shared<Image>(width, height, mDepth, mType);
    if (mType == Type::INDEXED_U8)
        result->mPalette = mPalette;
    if (result->isEmpty()) {
        result->clear();
        return result;
    }
    const int bytes = storedBytesPerPixel(mType);
    if (!hasLayout())
        return result;

    // Source rows and columns stop at this picture's edge; what they do not
    // reach stays zero in the copy.
    const int sourceWidth = getWidth();
    const int sourceHeight = getHeight();
    const int rows = y < sourceHeight ? std::min<int>(height, sourceHeight - y) : 0;
    const int columns = x < sourceWidth ? std::min<int>(width, sourceWidth - x) : 0;
    const size_t rowBytes = static_cast<size_t>(columns) * bytes;
    for (int i = 0; i < rows && columns > 0; ++i) {
        const unsigned char* in = getData() + (static_cast<size_t>(y + i) * sourceWidth + x) * bytes;
        unsigned char* out = result->getData() + static_cast<size_t>(i) * width * bytes;
        std::memcpy(out, in, rowBytes);
    }
    return result;
}

std::shared_ptr<Image> Image::copyRect(const QRect& rect) const
{
    // Picture rows top()..bottom() are storage rows H-1-bottom()..H-1-top().
    return copyRect(static_cast<unsigned short>(rect.left()),
                    static_cast<unsigned short>(getHeight() - rect.bottom() - 1),
                    static_cast<unsigned short>(rect.width()), static_cast<unsigned short>(rect.height()));
}

void Image::blitRect(unsigned short x, unsigned short y, const Image& source)
{
    if (!hasLayout() || !source.hasLayout())
        return;
    const int width = getWidth();
    const int height = getHeight();
    const int sourceWidth = source.getWidth();
    const int sourceHeight = source.getHeight();
    unsigned char* out = getData();
    const unsigned char* in = source.getData();

    if (mType == Type::RGBA_U8 && source.mType == Type::RGBA_U8) {
        // Whole rows at a time, and only when the source fits completely.
        if (x == 0 && y == 0 && width == sourceWidth && height == sourceHeight) {
            std::memmove(out, in, static_cast<size_t>(width) * height * 4);
            return;
        }
        if (x + sourceWidth > width || y + sourceHeight > height)
            return;
        const size_t rowBytes = static_cast<size_t>(sourceWidth) * 4;
        for (int r = 0; r < sourceHeight; ++r)
            std::memmove(out + (static_cast<size_t>(y + r) * width + x) * 4, in + r * rowBytes, rowBytes);
        return;
    }

    if (mType == Type::RGBA_U8 && source.mType == Type::RGB_U8) {
        blitClipped(out, width, height, 4, in, sourceWidth, sourceHeight, 3, x, y,
                    [](unsigned char* d, const unsigned char* s) {
                        d[0] = s[2];
                        d[1] = s[1];
                        d[2] = s[0];
                        d[3] = 255;
                    });
    } else if (mType == Type::RGBA_U8 && source.mType == Type::INDEXED_U8) {
        const unsigned char* palette = source.paletteEntries();
        if (!palette)
            return;
        blitClipped(out, width, height, 4, in, sourceWidth, sourceHeight, 1, x, y,
                    [palette](unsigned char* d, const unsigned char* s) {
                        const unsigned char* entry = palette + *s * 4;
                        d[0] = entry[2];
                        d[1] = entry[1];
                        d[2] = entry[0];
                        d[3] = entry[3];
                    });
    } else if (mType == Type::RGB_U8 && source.mType == Type::RGBA_U8) {
        blitClipped(out, width, height, 3, in, sourceWidth, sourceHeight, 4, x, y,
                    [](unsigned char* d, const unsigned char* s) { std::memcpy(d, s, 3); });
    } else if (mType == Type::RGB_U8 && source.mType == Type::RGB_U8) {
        blitClipped(out, width, height, 3, in, sourceWidth, sourceHeight, 3, x, y,
                    [](unsigned char* d, const unsigned char* s) { std::memmove(d, s, 3); });
    }
}

void Image::blitRect(unsigned short x, unsigned short y, const Image& source, const QRect& rect)
{
    // Exporters cut every frame out of its decoded picture and place it;
    // going through a copy would write every frame twice. Other layouts
    // convert pixel by pixel anyway and take the copy.
    if (mType != Type::RGBA_U8 || source.mType != Type::RGBA_U8 || !hasLayout() || !source.hasLayout() ||
        &source == this) {
        if (const std::shared_ptr<Image> part = source.copyRect(rect))
            blitRect(x, y, *part);
        return;
    }
    // The part's place and size in the source's storage coordinates, as
    // copyRect takes them.
    const int sourceWidth = source.getWidth();
    const int sourceHeight = source.getHeight();
    const auto left = static_cast<unsigned short>(rect.left());
    const auto bottom = static_cast<unsigned short>(sourceHeight - rect.bottom() - 1);
    const auto width = static_cast<unsigned short>(rect.width());
    const auto height = static_cast<unsigned short>(rect.height());
    // As blitRect: an empty part changes nothing, and a part that does not
    // fit entirely is not written at all.
    if (width == 0 || height == 0 || x + width > getWidth() || y + height > getHeight())
        return;
    // Where the part reaches past the source, the copy would hold zeros.
    const int rows = bottom < sourceHeight ? std::min<int>(height, sourceHeight - bottom) : 0;
    const int columns = left < sourceWidth ? std::min<int>(width, sourceWidth - left) : 0;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t copiedBytes = static_cast<size_t>(columns) * 4;
    for (int i = 0; i < height; ++i) {
        unsigned char* out = getData() + (static_cast<size_t>(y + i) * getWidth() + x) * 4;
        const size_t copied = i < rows ? copiedBytes : 0;
        if (copied > 0)
            std::memcpy(out, source.getData() + (static_cast<size_t>(bottom + i) * sourceWidth + left) * 4, copied);
        if (copied < rowBytes)
            std::memset(out + copied, 0, rowBytes - copied);
    }
}

} // namespace Cellwright
