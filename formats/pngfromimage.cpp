/*
 * Describes an image as the PNG FreeImage would write, for a striped encoder: colour type, bit
 * depth, compression level, row filters and a callback that fills each output row. Only
 * 8-bit-channel RGBA and RGB images are taken; every other case returns nothing, so FreeImage
 * saves them instead. Rows are read bottom-up from storage and reordered into red-first bytes
 * where needed. With ComposingRows, the encoder waits until rows are final before reading them.
 */
#include "formats/pngfromimage.h"

#include "formats/bitmapfromimage.h"
#include "formats/composingrows.h"
#include "formats/pngrowfilter.h"
#include "image/image.h"

#include <FreeImage.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Cellwright {

namespace {

// Whether every pixel of a 4-byte picture is opaque: FreeImage then calls the
// picture RGB and writes no alpha channel.
bool isOpaque(const Image& image)
{
    const unsigned char* pixels = image.getData();
    const std::size_t count = std::size_t(image.getWidth()) * std::size_t(image.getHeight());
    for (std::size_t i = 0; i < count; ++i) {
        // Byte 3 of each pixel is alpha; the first one below 0xff ends the scan.
        if (pixels[i * 4 + 3] != 0xff)
            return false;
    }
    return true;
}

// Bytes 0 and 2 of every 4-byte pixel exchanged.
void swapRedAndBlue(const unsigned char* in, unsigned char* out, std::size_t pixels)
{
    std::size_t i = 0;
#ifdef __SSE2__
    // Keeps bytes 1 and 3 of each 32-bit lane, the green and alpha bytes, which stay in place.
    const __m128i keep = _mm_set1_epi32(int(0xff00ff00u));
    const __m128i low = _mm_set1_epi32(0xff);
    for (; i + 4 <= pixels; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4));
        // With little-endian lanes holding bytes b0 b1 b2 b3, shifting right by 16 brings b2 to
        // byte 0 and shifting b0 left by 16 puts it at byte 2, giving b2 b1 b0 b3 for four pixels
        // at once.
        const __m128i swapped =
            _mm_or_si128(_mm_and_si128(v, keep), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low),
                                                              _mm_slli_epi32(_mm_and_si128(v, low), 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), swapped);
    }
#endif
    // Handles the pixels left after groups of four, or all of them without SSE2.
    for (; i < pixels; ++i) {
        out[i * 4 + 0] = in[i * 4 + 2];
        out[i * 4 + 1] = in[i * 4 + 1];
        out[i * 4 + 2] = in[i * 4 + 0];
        out[i * 4 + 3] = in[i * 4 + 3];
    }
}

// The first three bytes of every pixel of `inBytes` bytes, in the order
// given by `first` and `third` (0 and 2, or 2 and 0).
void threeBytes(const unsigned char* in, std::size_t inBytes, unsigned char* out, std::size_t pixels, int first,
                int third)
{
    // The input advances by inBytes, 3 or 4, and the output always by 3, so the same routine reads
    // RGB and RGBA rows.
    for (std::size_t i = 0; i < pixels; ++i, in += inBytes, out += 3) {
        out[0] = in[first];
        out[1] = in[1];
        out[2] = in[third];
    }
}

} // namespace

std::optional<PngOfImage> pngOfImage(const Image& image, const std::optional<unsigned int>& bitDepth,
                                     ChannelOrder order, int flags, ComposingRows* rows)
{
    if (flags & PNG_INTERLACED)
        return std::nullopt;
    const Type type = image.getType();
    // Without an explicit bitDepth, the type's own bits per pixel are used.
    const unsigned depth = bitDepth.value_or(unsigned(bitsPerPixel(type)));
    // An RGBA image may be written at 8 bits (grey), 24 or 32; an RGB image only at 24.
    const bool rgba = type == Type::RGBA_U8 && (depth == 8 || depth == 24 || depth == 32);
    const bool rgb = type == Type::RGB_U8 && depth == 24;
    if ((!rgba && !rgb) || !holdsPixelsFor(image, rgba ? 4 : 3))
        return std::nullopt;

    PngOfImage png;
    PngPicture& picture = png.picture;
    PngEncoding& encoding = png.encoding;
    picture.width = unsigned(image.getWidth());
    picture.height = unsigned(image.getHeight());
    picture.bitDepth = 8;
    // The low four bits of flags carry a zlib level: 6 there gives level 6, while 0 or a value
    // above 9 falls back to no compression when PNG_Z_NO_COMPRESSION is set, and to zlib's default
    // otherwise.
    const int level = flags & 0x0f;
    if (level >= 1 && level <= 9)
        encoding.level = level;
    else if (flags & PNG_Z_NO_COMPRESSION)
        encoding.level = Z_NO_COMPRESSION;
    else
        encoding.level = Z_DEFAULT_COMPRESSION;
    // FreeImage's choice for pictures of 16 bits a pixel and more; libpng's
    // own default below that. (Its zlib strategy has no match in libdeflate.)
    encoding.filters =
        depth >= 16 ? PngRowFilter::kNone | PngRowFilter::kSub | PngRowFilter::kPaeth : PngRowFilter::kAll;

    const unsigned char* pixels = image.getData();
    const std::size_t inBytes = rgba ? 4 : 3;
    const std::size_t width = picture.width;
    const unsigned height = picture.height;
    const auto storageRow = [pixels, inBytes, width, height](unsigned y) {
        // Storage rows run bottom-up, so for a height of 10, output row 0 reads storage row 9.
        return pixels + std::size_t(height - 1 - y) * width * inBytes;
    };
    const bool decodedOrder = order == ChannelOrder::AsDecoded;
    // FreeImage's pixels lie blue first on this machine; libpng is told to
    // write them red first.
    const int red = decodedOrder ? FI_RGBA_RED : 0;
    const int blue = decodedOrder ? FI_RGBA_BLUE : 2;

    if (depth == 8) {
        picture.colourType = PngPicture::Grey;
        // FreeImage's own conversion, which reads FreeImage's byte order.
        picture.fillRow = [storageRow, width, decodedOrder](unsigned y, unsigned char* row) {
            const unsigned char* in = storageRow(y);
            if (decodedOrder) {
                FreeImage_ConvertLine32To8(row, const_cast<unsigned char*>(in), int(width));
                return;
            }
            // One scratch row per thread, reused across rows and resized to each picture's width.
            thread_local std::vector<unsigned char> ordered;
            ordered.resize(width * 4);
            swapRedAndBlue(in, ordered.data(), width);
            FreeImage_ConvertLine32To8(row, ordered.data(), int(width));
        };
    } else if (rgba && depth == 32 && rows && !rows->transparentSomewhere()) {
        // While composing, transparency that is not yet known would require seeing every pixel
        // before choosing RGB or RGBA, so the picture is declined.
        return std::nullopt;
    } else if (rgba && depth == 32 && (rows || !isOpaque(image))) {
        picture.colourType = PngPicture::Rgba;
        picture.fillRow = [storageRow, width, decodedOrder](unsigned y, unsigned char* row) {
            // Swapped only when FreeImage keeps red at byte 2; otherwise the row is already red
            // first and is copied.
            if (decodedOrder && FI_RGBA_RED == 2)
                swapRedAndBlue(storageRow(y), row, width);
            else
                std::memcpy(row, storageRow(y), width * 4);
        };
    } else {
        picture.colourType = PngPicture::Rgb;
        picture.fillRow = [storageRow, width, inBytes, red, blue](unsigned y, unsigned char* row) {
            threeBytes(storageRow(y), inBytes, row, width, red, blue);
        };
    }
    if (rows)
        picture.waitForRows = [rows](unsigned count) { return rows->waitFor(count); };
    return png;
}

} // namespace Cellwright
