#pragma once

#include <QPoint>
#include <QSize>

#include <optional>
#include <vector>

namespace Cellwright::MaxRects {

// What to pack: rectangles into pages of at most `largestSide` pixels a side,
// `spacing` pixels apart from one another and `border` pixels from the page's
// edges. With `rotate`, a rectangle may be placed turned a quarter (its width
// and height exchanged); with `powerOfTwo`, every page's sides are powers of
// two (so at most the largest power of two up to `largestSide`).
struct Request
{
    std::vector<QSize> sizes;
    int spacing = 0;
    int border = 0;
    int largestSide = 16384;
    bool rotate = false;
    bool powerOfTwo = false;
};

struct Placement
{
    int page = 0;
    // The rectangle's top-left corner in its page.
    QPoint at;
    // Placed turned: it takes height x width pixels there.
    bool rotated = false;
};

struct Packing
{
    // One for each requested size, in the same order.
    std::vector<Placement> placements;
    std::vector<QSize> pages;
};

// The rectangles placed by the MaxRects method: each of the heuristics best
// short side fit, best area fit and bottom-left over a range of page sizes,
// keeping the smallest area found for the whole set in one page; several
// pages, each as full as these heuristics make it, when one page of the
// largest size does not hold them. The same request always gives the same
// packing. None when a rectangle is larger than a page can hold.
std::optional<Packing> pack(const Request& request);

// Whether any two placed rectangles (grown by `spacing`) overlap, or one
// leaves its page's area inside `border`: the packing's promise, checked.
bool isValid(const Request& request, const Packing& packing);

} // namespace Cellwright::MaxRects
