#include "export/maxrectspacker.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Cellwright::MaxRects {

namespace {

// Rectangles inside a bin: a page's area within its border, every rectangle
// grown by the spacing to its right and below, so that rectangles touching in
// the bin are `spacing` apart in the page.
struct Box
{
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool contains(const Box& o) const
    {
        return o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
    }
    bool intersects(const Box& o) const
    {
        return o.x < right() && o.right() > x && o.y < bottom() && o.bottom() > y;
    }
};

enum class Heuristic
{
    BestShortSideFit,
    BestAreaFit,
    BottomLeft,
};
constexpr Heuristic heuristics[] = {Heuristic::BestShortSideFit, Heuristic::BestAreaFit, Heuristic::BottomLeft};

// The free space of one bin as the largest free rectangles, which overlap,
// kept as columns of their edges so that the scans over them run in
// vector steps.
class Bin
{
public:
    Bin(int width, int height) { add({0, 0, width, height}); }

    // The best place for a rectangle of w x h under `heuristic` (turned when
    // `rotate` allows and scores better), or false when none holds it.
    bool find(int w, int h, Heuristic heuristic, bool rotate, Box& found, bool& turned) const
    {
        long long best1 = -1, best2 = 0;
        for (int turn = 0; turn < (rotate && w != h ? 2 : 1); ++turn) {
            const int fw = turn ? h : w, fh = turn ? w : h;
            for (size_t i = 0; i < mX.size(); ++i) {
                const int freeW = mRight[i] - mX[i], freeH = mBottom[i] - mY[i];
                if (fw > freeW || fh > freeH)
                    continue;
                long long s1 = 0, s2 = 0;
                const long long leftW = freeW - fw, leftH = freeH - fh;
                switch (heuristic) {
                case Heuristic::BestShortSideFit:
                    s1 = std::min(leftW, leftH);
                    s2 = std::max(leftW, leftH);
                    break;
                case Heuristic::BestAreaFit:
                    s1 = static_cast<long long>(freeW) * freeH - static_cast<long long>(fw) * fh;
                    s2 = std::min(leftW, leftH);
                    break;
                case Heuristic::BottomLeft:
                    s1 = static_cast<long long>(mY[i]) + fh;
                    s2 = mX[i];
                    break;
                }
                if (best1 < 0 || s1 < best1 || (s1 == best1 && s2 < best2)) {
                    best1 = s1;
                    best2 = s2;
                    found = {mX[i], mY[i], fw, fh};
                    turned = turn == 1;
                }
            }
        }
        return best1 >= 0;
    }

    void place(const Box& used)
    {
        mPieces.clear();
        const int ux = used.x, uy = used.y, ur = used.right(), ub = used.bottom();
        for (size_t i = 0; i < mX.size();) {
            if (!(ux < mRight[i] && ur > mX[i] && uy < mBottom[i] && ub > mY[i])) {
                ++i;
                continue;
            }
            const int fx = mX[i], fy = mY[i], fr = mRight[i], fb = mBottom[i];
            if (uy > fy)
                mPieces.push_back({fx, fy, fr - fx, uy - fy});
            if (ub < fb)
                mPieces.push_back({fx, ub, fr - fx, fb - ub});
            if (ux > fx)
                mPieces.push_back({fx, fy, ux - fx, fb - fy});
            if (ur < fr)
                mPieces.push_back({ur, fy, fr - ur, fb - fy});
            removeAt(i);
        }
        // The untouched free rectangles contain none of one another, and no
        // piece of a rectangle can contain one of them: only the pieces need
        // pruning, against each other and the rest.
        const size_t kept = mX.size();
        for (size_t i = 0; i < mPieces.size(); ++i) {
            const Box& p = mPieces[i];
            bool inside = false;
            for (size_t j = 0; j < mPieces.size() && !inside; ++j) {
                // Of two equal pieces the first stays.
                inside = j != i && mPieces[j].contains(p) && (j < i || !p.contains(mPieces[j]));
            }
            if (inside || containedInKept(p, kept))
                continue;
            add(p);
        }
    }

private:
    bool containedInKept(const Box& p, size_t kept) const
    {
        const int px = p.x, py = p.y, pr = p.right(), pb = p.bottom();
        const int* x = mX.data();
        const int* y = mY.data();
        const int* r = mRight.data();
        const int* b = mBottom.data();
        size_t j = 0;
#if defined(__SSE2__)
        // Four at a time: most of packing's time is spent here.
        const __m128i vx = _mm_set1_epi32(px), vy = _mm_set1_epi32(py);
        const __m128i vr = _mm_set1_epi32(pr), vb = _mm_set1_epi32(pb);
        for (; j + 4 <= kept; j += 4) {
            const auto load = [j](const int* column) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + j));
            };
            const __m128i outside =
                _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(load(x), vx), _mm_cmpgt_epi32(load(y), vy)),
                             _mm_or_si128(_mm_cmpgt_epi32(vr, load(r)), _mm_cmpgt_epi32(vb, load(b))));
            if (_mm_movemask_epi8(outside) != 0xFFFF)
                return true;
        }
#endif
        for (; j < kept; ++j) {
            if (x[j] <= px && y[j] <= py && r[j] >= pr && b[j] >= pb)
                return true;
        }
        return false;
    }
    void add(const Box& box)
    {
        mX.push_back(box.x);
        mY.push_back(box.y);
        mRight.push_back(box.right());
        mBottom.push_back(box.bottom());
    }
    void removeAt(size_t i)
    {
        mX[i] = mX.back(), mY[i] = mY.back(), mRight[i] = mRight.back(), mBottom[i] = mBottom.back();
        mX.pop_back(), mY.pop_back(), mRight.pop_back(), mBottom.pop_back();
    }

    std::vector<int> mX, mY, mRight, mBottom;
    std::vector<Box> mPieces;
};

struct Sized
{
    int index;
    int w, h;
};

// One bin filled: every rectangle of `items` in order, or with `skipping`
// those that do not fit, passed over. The bin's used extent in `width` and
// `height`; false when a rectangle did not fit and none may be passed over.
struct Fill
{
    std::vector<Box> boxes; // by position in `items`; w == 0 where not placed
    std::vector<bool> turned;
    int width = 0, height = 0;
    long long area = 0;
    bool complete = true;
};

Fill fill(const std::vector<Sized>& items, int binW, int binH, Heuristic heuristic, bool rotate, bool skipping)
{
    Fill result;
    result.boxes.resize(items.size());
    result.turned.resize(items.size(), false);
    Bin bin(binW, binH);
    for (size_t i = 0; i < items.size(); ++i) {
        Box box;
        bool turned = false;
        if (!bin.find(items[i].w, items[i].h, heuristic, rotate, box, turned)) {
            result.complete = false;
            if (!skipping)
                return result;
            continue;
        }
        bin.place(box);
        result.boxes[i] = box;
        result.turned[i] = turned;
        result.width = std::max(result.width, box.right());
        result.height = std::max(result.height, box.bottom());
        result.area += static_cast<long long>(box.w) * box.h;
    }
    return result;
}

int nextPowerOfTwo(int side)
{
    int p = 1;
    while (p < side)
        p *= 2;
    return p;
}

struct Layout
{
    const Request& request;
    // A page's side for a bin's and back: the border around, the spacing
    // that the last rectangle's growth adds taken off.
    int pageSide(int binSide) const { return binSide - request.spacing + 2 * request.border; }
    int binSide(int pageSide) const { return pageSide - 2 * request.border + request.spacing; }
    QSize pageFor(const Fill& f) const
    {
        QSize page(pageSide(f.width), pageSide(f.height));
        if (request.powerOfTwo)
            page = QSize(nextPowerOfTwo(page.width()), nextPowerOfTwo(page.height()));
        return page;
    }
};

// The smallest single page holding all `items`, searched over widths and
// heights; none when no page up to the largest side does.
std::optional<Fill> onePage(const std::vector<Sized>& items, const Layout& layout)
{
    const Request& request = layout.request;
    const int limit = layout.binSide(request.largestSide);
    long long area = 0;
    int narrowest = 1, lowest = 1;
    for (const Sized& item : items) {
        area += static_cast<long long>(item.w) * item.h;
        const int least = request.rotate ? std::min(item.w, item.h) : item.w;
        narrowest = std::max(narrowest, least);
        lowest = std::max(lowest, request.rotate ? least : item.h);
    }
    if (narrowest > limit || lowest > limit)
        return std::nullopt;
    std::optional<Fill> best;
    long long bestArea = 0;
    const auto consider = [&](Fill&& f) {
        const QSize page = layout.pageFor(f);
        const long long pageArea = static_cast<long long>(page.width()) * page.height();
        if (!best || pageArea < bestArea) {
            bestArea = pageArea;
            best = std::move(f);
        }
    };
    std::vector<int> widths;
    if (request.powerOfTwo) {
        for (int page = nextPowerOfTwo(layout.pageSide(narrowest)); page <= request.largestSide; page *= 2)
            widths.push_back(layout.binSide(page));
    } else {
        const double side = std::sqrt(double(area));
        for (const double factor : {1.0, 1.15, 1.3, 1.5, 1.75})
            widths.push_back(std::clamp(int(std::lround(side * factor)), narrowest, limit));
        std::sort(widths.begin(), widths.end());
        widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    }
    for (const int width : widths) {
        const long long areaHeight = std::max<long long>(lowest, (area + width - 1) / width);
        if (areaHeight > limit)
            continue;
        const int low = int(areaHeight);
        if (request.powerOfTwo) {
            // The lowest page of a power of two that each heuristic fills.
            for (const Heuristic heuristic : heuristics) {
                for (int page = nextPowerOfTwo(layout.pageSide(low)); page <= request.largestSide; page *= 2) {
                    Fill f = fill(items, width, layout.binSide(page), heuristic, request.rotate, false);
                    if (f.complete) {
                        consider(std::move(f));
                        break;
                    }
                }
            }
            continue;
        }
        // Bottom-left places every rectangle as high as it can whatever the
        // bin's height: in a bin of the whole limit it finds its least height
        // at once. The other heuristics weigh the free space's shape, so they
        // are tried at that height and a little below it.
        Fill bottomLeft = fill(items, width, limit, Heuristic::BottomLeft, request.rotate, false);
        if (!bottomLeft.complete)
            continue;
        const int height = bottomLeft.height;
        consider(std::move(bottomLeft));
        for (const Heuristic heuristic : {Heuristic::BestShortSideFit, Heuristic::BestAreaFit}) {
            for (const int tried : {height, height - std::max(1, height / 64)}) {
                Fill f = fill(items, width, std::max(low, tried), heuristic, request.rotate, false);
                if (!f.complete)
                    break;
                consider(std::move(f));
            }
        }
    }
    return best;
}

} // namespace

std::optional<Packing> pack(const Request& asked)
{
    // Power-of-two pages are at most the largest power of two allowed.
    Request request = asked;
    if (request.powerOfTwo) {
        int side = 1;
        while (side * 2 <= request.largestSide)
            side *= 2;
        request.largestSide = side;
    }
    const Layout layout{request};
    const int limit = layout.binSide(request.largestSide);
    std::vector<Sized> items;
    items.reserve(request.sizes.size());
    for (size_t i = 0; i < request.sizes.size(); ++i) {
        const int w = std::max(1, request.sizes[i].width()) + request.spacing;
        const int h = std::max(1, request.sizes[i].height()) + request.spacing;
        if (w > limit || h > limit)
            return std::nullopt;
        items.push_back({int(i), w, h});
    }
    // Large rectangles first, longest side first: the same order for the same sizes.
    std::stable_sort(items.begin(), items.end(), [](const Sized& a, const Sized& b) {
        const int longA = std::max(a.w, a.h), longB = std::max(b.w, b.h);
        if (longA != longB)
            return longA > longB;
        return std::min(a.w, a.h) > std::min(b.w, b.h);
    });

    Packing packing;
    packing.placements.resize(request.sizes.size());
    const auto takePage = [&](const std::vector<Sized>& placedFrom, const Fill& f) {
        const int page = int(packing.pages.size());
        packing.pages.push_back(layout.pageFor(f));
        for (size_t i = 0; i < placedFrom.size(); ++i) {
            if (f.boxes[i].w == 0)
                continue;
            Placement& p = packing.placements[size_t(placedFrom[i].index)];
            p.page = page;
            p.at = QPoint(f.boxes[i].x + request.border, f.boxes[i].y + request.border);
            p.rotated = f.turned[i];
        }
    };
    std::vector<Sized> left = items;
    while (!left.empty()) {
        if (std::optional<Fill> last = onePage(left, layout)) {
            takePage(left, *last);
            break;
        }
        // A full page, as full as the heuristics make it.
        std::optional<Fill> fullest;
        for (const Heuristic heuristic : heuristics) {
            Fill f = fill(left, limit, limit, heuristic, request.rotate, true);
            if (!fullest || f.area > fullest->area)
                fullest = std::move(f);
        }
        if (!fullest || fullest->area == 0)
            return std::nullopt;
        takePage(left, *fullest);
        std::vector<Sized> rest;
        for (size_t i = 0; i < left.size(); ++i) {
            if (fullest->boxes[i].w == 0)
                rest.push_back(left[i]);
        }
        left = std::move(rest);
    }
    return packing;
}

bool isValid(const Request& request, const Packing& packing)
{
    if (packing.placements.size() != request.sizes.size())
        return false;
    std::vector<Box> grown;
    for (size_t i = 0; i < request.sizes.size(); ++i) {
        const Placement& p = packing.placements[i];
        if (p.page < 0 || p.page >= int(packing.pages.size()))
            return false;
        QSize size(std::max(1, request.sizes[i].width()), std::max(1, request.sizes[i].height()));
        if (p.rotated)
            size.transpose();
        const QSize page = packing.pages[size_t(p.page)];
        if (page.width() > request.largestSide || page.height() > request.largestSide)
            return false;
        if (p.at.x() < request.border || p.at.y() < request.border ||
            p.at.x() + size.width() > page.width() - request.border ||
            p.at.y() + size.height() > page.height() - request.border)
            return false;
        grown.push_back({p.at.x(), p.at.y(), size.width() + request.spacing, size.height() + request.spacing});
    }
    for (size_t i = 0; i < grown.size(); ++i) {
        for (size_t j = i + 1; j < grown.size(); ++j) {
            if (packing.placements[i].page == packing.placements[j].page && grown[i].intersects(grown[j]))
                return false;
        }
    }
    return true;
}

} // namespace Cellwright::MaxRects
