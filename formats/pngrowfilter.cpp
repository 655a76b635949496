#include "formats/pngrowfilter.h"

#include <cstdint>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Cellwright {

namespace {

enum FilterType : unsigned char
{
    None = 0,
    Sub = 1,
    Up = 2,
    Average = 3,
    Paeth = 4,
};

// How far a filtered byte lies from zero, bytes of 128 and above counting as
// negative: what libpng's heuristic adds up.
inline std::size_t distance(unsigned v)
{
    return v < 128 ? v : 256 - v;
}

inline unsigned char paethPredictor(int a, int b, int c)
{
    const int p = b - c;
    const int q = a - c;
    const int pa = p < 0 ? -p : p;
    const int pb = q < 0 ? -q : q;
    const int pc = (p + q) < 0 ? -(p + q) : p + q;
    return static_cast<unsigned char>((pa <= pb && pa <= pc) ? a : (pb <= pc) ? b : c);
}

#ifdef __SSE2__
// The distances of 16 bytes, added into two 64-bit lanes.
inline __m128i addDistances(__m128i sum, __m128i v)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i near = _mm_min_epu8(v, _mm_sub_epi8(zero, v));
    return _mm_add_epi64(sum, _mm_sad_epu8(near, zero));
}

inline std::size_t lanes(__m128i sum)
{
    return std::size_t(_mm_cvtsi128_si64(sum)) + std::size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
}

inline __m128i load(const unsigned char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store(unsigned char* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Paeth's prediction for 8 bytes widened to 16 bits.
inline __m128i paethPredictor(__m128i a, __m128i b, __m128i c)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i p = _mm_sub_epi16(b, c);
    const __m128i q = _mm_sub_epi16(a, c);
    const __m128i r = _mm_add_epi16(p, q);
    const __m128i pa = _mm_max_epi16(p, _mm_sub_epi16(zero, p));
    const __m128i pb = _mm_max_epi16(q, _mm_sub_epi16(zero, q));
    const __m128i pc = _mm_max_epi16(r, _mm_sub_epi16(zero, r));
    // a when pa <= pb and pa <= pc; else b when pb <= pc; else c.
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
    return _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
}
#endif

std::size_t sumNone(const unsigned char* row, std::size_t n)
{
    std::size_t i = 0;
    std::size_t sum = 0;
#ifdef __SSE2__
    __m128i total = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16)
        total = addDistances(total, load(row + i));
    sum = lanes(total);
#endif
    for (; i < n; ++i)
        sum += distance(row[i]);
    return sum;
}

// What each filter predicts a byte to be from the bytes left of it (a),
// above it (b) and above left (c): one at a time, and 16 at a time.
struct SubPrediction
{
    static unsigned one(unsigned a, unsigned, unsigned) { return a; }
#ifdef __SSE2__
    static __m128i sixteen(__m128i a, __m128i, __m128i)
    {
        return a;
    }
#endif
};

struct UpPrediction
{
    static unsigned one(unsigned, unsigned b, unsigned) { return b; }
#ifdef __SSE2__
    static __m128i sixteen(__m128i, __m128i b, __m128i)
    {
        return b;
    }
#endif
};

struct AveragePrediction
{
    static unsigned one(unsigned a, unsigned b, unsigned) { return (a + b) >> 1; }
#ifdef __SSE2__
    // (a + b) / 2 without carrying out of the byte.
    static __m128i sixteen(__m128i a, __m128i b, __m128i)
    {
        const __m128i halfDifference = _mm_and_si128(_mm_srli_epi16(_mm_xor_si128(a, b), 1), _mm_set1_epi8(0x7f));
        return _mm_add_epi8(_mm_and_si128(a, b), halfDifference);
    }
#endif
};

struct PaethPrediction
{
    static unsigned one(unsigned a, unsigned b, unsigned c) { return paethPredictor(int(a), int(b), int(c)); }
#ifdef __SSE2__
    static __m128i sixteen(__m128i a, __m128i b, __m128i c)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i low =
            paethPredictor(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
        const __m128i high =
            paethPredictor(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
        return _mm_packus_epi16(low, high);
    }
#endif
};

// Writes each byte less its prediction into `out` and adds up how far the
// results lie from zero.
template <typename Prediction>
std::size_t filterWith(const unsigned char* row, const unsigned char* previous, std::size_t bpp, unsigned char* out,
                       std::size_t n)
{
    std::size_t i = 0;
    std::size_t sum = 0;
#ifdef __SSE2__
    __m128i total = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i predicted =
            Prediction::sixteen(load(row + i - bpp), load(previous + i), load(previous + i - bpp));
        const __m128i v = _mm_sub_epi8(load(row + i), predicted);
        store(out + i, v);
        total = addDistances(total, v);
    }
    sum = lanes(total);
#endif
    for (; i < n; ++i) {
        out[i] = static_cast<unsigned char>(row[i] - Prediction::one(row[i - bpp], previous[i], previous[i - bpp]));
        sum += distance(out[i]);
    }
    return sum;
}

} // namespace

unsigned PngRowFilter::usableFilters(unsigned allowed, unsigned width, unsigned height)
{
    unsigned filters = allowed & kAll;
    if (height == 1)
        filters &= ~(kUp | kAverage | kPaeth);
    if (width == 1)
        filters &= ~(kSub | kAverage | kPaeth);
    return filters == 0 ? kNone : filters;
}

PngRowFilter::PngRowFilter(std::size_t rowBytes, std::size_t pixelBytes, unsigned filters)
    : mRowBytes(rowBytes), mPixelBytes(pixelBytes), mFilters(filters == 0 ? kNone : filters & kAll)
{
    static const unsigned masks[5] = {kNone, kSub, kUp, kAverage, kPaeth};
    for (int type = 0; type < 5; ++type) {
        if (mFilters & masks[type]) {
            mCandidates[type].assign(rowBytes + 1, 0);
            mCandidates[type][0] = static_cast<unsigned char>(type);
        }
    }
}

const unsigned char* PngRowFilter::filter(const unsigned char* row, const unsigned char* previous)
{
    const std::size_t n = mRowBytes;
    const std::size_t bpp = mPixelBytes;
    // libpng starts from the largest sum that cannot overflow and keeps a
    // later filter only when its sum is strictly smaller.
    std::size_t best = std::numeric_limits<std::size_t>::max();
    int chosen = -1;
    const auto consider = [&](int type, std::size_t sum) {
        if (chosen < 0 || sum < best) {
            best = sum;
            chosen = type;
        }
    };
    // The sum only matters when there is another filter to compare with.
    if (mFilters & kNone)
        consider(None, mFilters == kNone ? 0 : sumNone(row, n));
    if (mFilters & kSub)
        consider(Sub, filterWith<SubPrediction>(row, previous, bpp, mCandidates[Sub].data() + 1, n));
    if (mFilters & kUp)
        consider(Up, filterWith<UpPrediction>(row, previous, bpp, mCandidates[Up].data() + 1, n));
    if (mFilters & kAverage)
        consider(Average, filterWith<AveragePrediction>(row, previous, bpp, mCandidates[Average].data() + 1, n));
    if (mFilters & kPaeth)
        consider(Paeth, filterWith<PaethPrediction>(row, previous, bpp, mCandidates[Paeth].data() + 1, n));
    if (chosen == None)
        std::memcpy(mCandidates[None].data() + 1, row, n);
    return mCandidates[chosen].data();
}

} // namespace Cellwright
