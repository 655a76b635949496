#include "formats/pngstripes.h"

#include "formats/deflatepieces.h"
#include "formats/pngrowfilter.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace Cellwright {

namespace {

// About a megabyte of filtered rows per stripe: each stripe costs some bytes
// of its own (its first 32 KB find no matches before them, an empty block
// ends it on a byte boundary), about 0.1% of a 4096 x 4096 sheet's 64.
constexpr std::size_t kStripeBytes = std::size_t(1) << 20;
// IDAT chunks of up to 64 KB: fewer chunk headers than libpng's 8 KB ones.
constexpr std::size_t kChunkData = std::size_t(1) << 16;

using Bytes = std::vector<unsigned char>;

void appendBigEndian(Bytes& bytes, unsigned long value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<unsigned char>((value >> shift) & 0xff));
}

void appendChunk(Bytes& out, const char* type, const unsigned char* data, std::size_t size)
{
    appendBigEndian(out, static_cast<unsigned long>(size));
    const auto* typeBytes = reinterpret_cast<const unsigned char*>(type);
    out.insert(out.end(), typeBytes, typeBytes + 4);
    if (size > 0)
        out.insert(out.end(), data, data + size);
    unsigned long crc = crc32(0L, typeBytes, 4);
    // crc32 of a null buffer is 0 whatever came before.
    if (size > 0)
        crc = crc32(crc, data, static_cast<uInt>(size));
    appendBigEndian(out, crc);
}

// zlib's two header bytes for a stream without a preset dictionary, as
// zlib writes them for this level.
void appendZlibHeader(Bytes& out, int level)
{
    int flags = 3;
    if (level < 2)
        flags = 0;
    else if (level < 6)
        flags = 1;
    else if (level == 6)
        flags = 2;
    unsigned header = (Z_DEFLATED + ((15 - 8) << 4)) << 8;
    header |= unsigned(flags) << 6;
    header += 31 - (header % 31);
    out.push_back(static_cast<unsigned char>(header >> 8));
    out.push_back(static_cast<unsigned char>(header & 0xff));
}

// One stripe of rows, compressed.
struct Stripe
{
    bool ok = false;
    // Whole IDAT chunks, ready to write.
    Bytes chunks;
    // The last stripe's final compressed bytes, not yet in a chunk: the
    // stream's checksum goes after them.
    Bytes tail;
    unsigned long adler = 1;
    std::size_t filteredBytes = 0;
    // The whole picture as one zlib stream, its checksum included.
    bool wholeStream = false;
};

// A row with the zero bytes before it that the filters read left of the first pixel.
class PaddedRow
{
public:
    explicit PaddedRow(std::size_t bytes) : mBytes(PngRowFilter::kPadding + bytes, 0) {}
    unsigned char* data() { return mBytes.data() + PngRowFilter::kPadding; }

private:
    Bytes mBytes;
};

class StripeEncoder
{
public:
    StripeEncoder(const PngPicture& picture, const PngEncoding& encoding)
        : mPicture(picture), mRowBytes(picture.rowBytes()),
          mFilters(PngRowFilter::usableFilters(encoding.filters, picture.width, picture.height)),
          mStripeRows(encoding.stripeRows > 0 ? encoding.stripeRows : pngStripeRows(mRowBytes)),
          mStripes((picture.height + mStripeRows - 1) / mStripeRows),
          mLevel(encoding.level == Z_DEFAULT_COMPRESSION ? 6 : std::clamp(encoding.level, 0, 9))
    {}

    unsigned stripes() const { return mStripes; }
    unsigned stripeRows(unsigned index) const { return std::min(mPicture.height - index * mStripeRows, mStripeRows); }

    Stripe encode(unsigned index) const
    {
        try {
            return encodeOrThrow(index);
        } catch (const std::bad_alloc&) {
            return Stripe{};
        }
    }

private:
    Stripe encodeOrThrow(unsigned index) const
    {
        Stripe stripe;
        const unsigned first = index * mStripeRows;
        const unsigned end = first + stripeRows(index);
        const bool last = end == mPicture.height;
        const std::size_t filteredRow = mRowBytes + 1;
        // The stripe and the row above it, which its filters read.
        if (mPicture.waitForRows && !mPicture.waitForRows(end))
            return stripe;
        PngRowFilter filter(mRowBytes, mPicture.pixelBytes(), mFilters);
        PaddedRow current(mRowBytes);
        PaddedRow previous(mRowBytes);
        stripe.filteredBytes = std::size_t(end - first) * filteredRow;
        Bytes filteredRows(stripe.filteredBytes);
        if (first > 0)
            mPicture.fillRow(first - 1, previous.data());
        for (unsigned y = first; y < end; ++y) {
            mPicture.fillRow(y, current.data());
            std::memcpy(filteredRows.data() + std::size_t(y - first) * filteredRow,
                        filter.filter(current.data(), previous.data()), filteredRow);
            std::swap(current, previous);
        }

        std::optional<Bytes> compressed;
        if (mStripes == 1) {
            compressed = DeflatePieces::compressZlib(filteredRows.data(), filteredRows.size(), mLevel);
            stripe.wholeStream = true;
        } else {
            stripe.adler = adler32(adler32(0L, nullptr, 0), filteredRows.data(), uInt(filteredRows.size()));
            compressed = DeflatePieces::compress(filteredRows.data(), filteredRows.size(), mLevel, last);
            if (compressed && index == 0) {
                Bytes header;
                appendZlibHeader(header, mLevel);
                compressed->insert(compressed->begin(), header.begin(), header.end());
            }
        }
        if (!compressed)
            return stripe;
        inChunks(*compressed, last, stripe);
        return stripe;
    }

    // IDAT chunks of the compressed bytes; the last stripe's final bytes stay
    // out of them, for the stream's checksum to follow.
    static void inChunks(const Bytes& compressed, bool last, Stripe& stripe)
    {
        std::size_t at = 0;
        while (compressed.size() - at > (last ? kChunkData : 0)) {
            const std::size_t size = std::min(kChunkData, compressed.size() - at);
            appendChunk(stripe.chunks, "IDAT", compressed.data() + at, size);
            at += size;
        }
        stripe.tail.assign(compressed.begin() + std::ptrdiff_t(at), compressed.end());
        stripe.ok = true;
    }

    const PngPicture& mPicture;
    const std::size_t mRowBytes;
    const unsigned mFilters;
    const unsigned mStripeRows;
    const unsigned mStripes;
    const int mLevel;
};

Bytes fileStart(const PngPicture& picture, const PngEncoding& encoding)
{
    static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    Bytes start(signature, signature + 8);
    Bytes header;
    appendBigEndian(header, picture.width);
    appendBigEndian(header, picture.height);
    header.push_back(static_cast<unsigned char>(picture.bitDepth));
    header.push_back(static_cast<unsigned char>(picture.colourType));
    header.insert(header.end(), {0, 0, 0}); // deflate, adaptive filtering, not interlaced
    appendChunk(start, "IHDR", header.data(), header.size());
    if (encoding.pixelsPerMetre > 0) {
        Bytes resolution;
        appendBigEndian(resolution, encoding.pixelsPerMetre);
        appendBigEndian(resolution, encoding.pixelsPerMetre);
        resolution.push_back(1); // per metre
        appendChunk(start, "pHYs", resolution.data(), resolution.size());
    }
    return start;
}

// Stripes encoded on worker threads, claimed in order and never more than a
// few ahead of the one being written, so that few are held at a time.
class StripeWorkers
{
public:
    StripeWorkers(const StripeEncoder& encoder, int threads)
        : mEncoder(encoder), mResults(encoder.stripes()), mAhead(std::size_t(threads) * 2)
    {
        for (int i = 0; i < threads; ++i)
            mWorkers.emplace_back([this] { work(); });
    }

    ~StripeWorkers()
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mStopping = true;
        }
        mChanged.notify_all();
        for (std::thread& worker : mWorkers)
            worker.join();
    }

    // The stripe `index` once encoded; the ones before it have been taken.
    Stripe take(unsigned index)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [&] { return mResults[index].has_value(); });
        Stripe stripe = std::move(*mResults[index]);
        mResults[index].reset();
        mTaken = index + 1;
        mChanged.notify_all();
        return stripe;
    }

private:
    void work()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mChanged.wait(lock, [&] { return mStopping || mNext >= mResults.size() || mNext < mTaken + mAhead; });
            if (mStopping || mNext >= mResults.size())
                return;
            const unsigned index = unsigned(mNext++);
            lock.unlock();
            Stripe stripe = mEncoder.encode(index);
            lock.lock();
            mResults[index] = std::move(stripe);
            mChanged.notify_all();
        }
    }

    const StripeEncoder& mEncoder;
    std::vector<std::optional<Stripe>> mResults;
    const std::size_t mAhead;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::size_t mNext = 0;
    std::size_t mTaken = 0;
    bool mStopping = false;
    std::vector<std::thread> mWorkers;
};

bool write(const PngSink& sink, const Bytes& bytes)
{
    return bytes.empty() || sink(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

int PngPicture::channels() const
{
    switch (colourType) {
    case Grey:
        return 1;
    case GreyAlpha:
        return 2;
    case Rgb:
        return 3;
    case Rgba:
        return 4;
    }
    return 4;
}

std::size_t PngPicture::pixelBytes() const
{
    return std::size_t(channels()) * std::size_t(bitDepth / 8);
}

std::size_t PngPicture::rowBytes() const
{
    return std::size_t(width) * pixelBytes();
}

unsigned pngStripeRows(std::size_t rowBytes)
{
    return unsigned(std::max<std::size_t>(1, kStripeBytes / (rowBytes + 1)));
}

bool isWorthStriping(const PngPicture& picture)
{
    return picture.height >= 2 * pngStripeRows(picture.rowBytes());
}

bool encodePng(const PngPicture& picture, const PngEncoding& encoding, const PngSink& sink)
{
    if (picture.width == 0 || picture.height == 0 || (picture.bitDepth != 8 && picture.bitDepth != 16))
        return false;
    try {
        if (!write(sink, fileStart(picture, encoding)))
            return false;
        const StripeEncoder encoder(picture, encoding);
        const int threads = std::clamp<int>(encoding.threads, 1, int(encoder.stripes()));
        std::optional<StripeWorkers> workers;
        if (threads > 1)
            workers.emplace(encoder, threads);
        unsigned long adler = 1;
        for (unsigned index = 0; index < encoder.stripes(); ++index) {
            Stripe stripe = workers ? workers->take(index) : encoder.encode(index);
            if (!stripe.ok)
                return false;
            adler = index == 0 ? stripe.adler : adler32_combine(adler, stripe.adler, z_off_t(stripe.filteredBytes));
            if (!write(sink, stripe.chunks))
                return false;
            if (index + 1 == encoder.stripes()) {
                Bytes end;
                if (!stripe.wholeStream)
                    appendBigEndian(stripe.tail, adler);
                appendChunk(end, "IDAT", stripe.tail.data(), stripe.tail.size());
                appendChunk(end, "IEND", nullptr, 0);
                if (!write(sink, end))
                    return false;
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace Cellwright
