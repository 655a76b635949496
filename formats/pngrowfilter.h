#pragma once

#include <cstddef>
#include <vector>

namespace Cellwright {

// PNG's row filters, chosen for each row as libpng's writer chooses them: of
// the allowed filters, the one whose filtered bytes have the smallest sum of
// their distances from zero (bytes of 128 and above counted as negative), the
// first in the order None, Sub, Up, Average, Paeth on a tie. The filtered
// bytes are therefore exactly libpng's, and so is what deflate makes of them.
//
// Rows are handed in with `kPadding` zero bytes before them, where the
// filters read the pixels left of the first one.
class PngRowFilter
{
public:
    // The filter mask bits, as libpng's PNG_FILTER_* values.
    static constexpr unsigned kNone = 0x08;
    static constexpr unsigned kSub = 0x10;
    static constexpr unsigned kUp = 0x20;
    static constexpr unsigned kAverage = 0x40;
    static constexpr unsigned kPaeth = 0x80;
    static constexpr unsigned kAll = kNone | kSub | kUp | kAverage | kPaeth;

    // Zero bytes that precede every row handed in (at least 8, a pixel of
    // four 16-bit samples).
    static constexpr std::size_t kPadding = 16;

    // The filters libpng tries for a picture of this size with `allowed`
    // asked for: a single row has no row above, a single column no pixel to
    // its left, and what is left of the set is used (None when nothing is).
    static unsigned usableFilters(unsigned allowed, unsigned width, unsigned height);

    // `rowBytes` bytes per row, `pixelBytes` bytes per pixel (1 to 8).
    PngRowFilter(std::size_t rowBytes, std::size_t pixelBytes, unsigned filters);

    // The filtered form of `row` below `previous` (all zero above the first
    // row): the filter's type byte followed by rowBytes bytes. Valid until
    // the next call.
    const unsigned char* filter(const unsigned char* row, const unsigned char* previous);

private:
    const std::size_t mRowBytes;
    const std::size_t mPixelBytes;
    const unsigned mFilters;
    // One filtered row per filter (type byte first), reused from row to row.
    std::vector<unsigned char> mCandidates[5];
};

} // namespace Cellwright
