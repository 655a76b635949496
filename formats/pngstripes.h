#pragma once

#include <cstddef>
#include <functional>

namespace Cellwright {

// A picture as the PNG encoder takes it: its size, the file's colour type and
// sample depth, and where its rows come from.
struct PngPicture
{
    // libpng's colour types.
    enum ColourType
    {
        Grey = 0,
        Rgb = 2,
        GreyAlpha = 4,
        Rgba = 6,
    };

    unsigned width = 0;
    unsigned height = 0;
    ColourType colourType = Rgba;
    // Bits per sample: 8 or 16.
    int bitDepth = 8;
    // Writes picture row `y` (0 at the top) into `row` as the file holds it:
    // samples in channel order, 16-bit samples most significant byte first.
    // Called from several threads at once, each row possibly more than once.
    std::function<void(unsigned y, unsigned char* row)> fillRow;
    // For a picture still being composed: waits until rows 0 to `rows` - 1
    // may be read, false when they never will be (the encoding then fails).
    // None when every row is there from the start.
    std::function<bool(unsigned rows)> waitForRows;

    int channels() const;
    std::size_t pixelBytes() const;
    std::size_t rowBytes() const;
};

// How the rows are compressed: libpng's settings, compressed by libdeflate.
struct PngEncoding
{
    // The compression level on zlib's scale (Z_DEFAULT_COMPRESSION is 6).
    int level = 6;
    // The row filters to choose from (PngRowFilter masks).
    unsigned filters = 0xf8;
    // Written as the pHYs chunk (per metre) when above 0: 2835 is 72 dpi,
    // what FreeImage writes for a picture without a resolution of its own.
    unsigned pixelsPerMetre = 2835;
    // Processors to encode on: the rows are cut into stripes that are
    // filtered and compressed at once and joined into the one zlib stream of
    // a standard PNG file (DeflatePieces). The filtered bytes are the same
    // as one encoder would make; only the compressed ones differ a little.
    int threads = 1;
    // Rows per stripe; 0 chooses about a megabyte of rows (pngStripeRows).
    unsigned stripeRows = 0;
};

// Where the file's bytes go, in order, from the calling thread; false stops
// the encoding.
using PngSink = std::function<bool(const char* data, std::size_t size)>;

// Encodes the whole file: signature, IHDR, pHYs, IDAT chunks, IEND. False when
// the sink refused bytes (nothing more is written) or memory ran out.
bool encodePng(const PngPicture& picture, const PngEncoding& encoding, const PngSink& sink);

// The rows in one stripe, and whether a picture is large enough for its
// stripes to be worth encoding on several processors.
unsigned pngStripeRows(std::size_t rowBytes);
bool isWorthStriping(const PngPicture& picture);

} // namespace Cellwright
