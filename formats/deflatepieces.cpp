#include "formats/deflatepieces.h"

#include <libdeflate.h>
#include <zlib.h>

namespace Cellwright::DeflatePieces {

namespace {

// libdeflate's compressor for one level, kept by each thread from one piece
// to the next: making one takes about a megabyte.
libdeflate_compressor* compressorForThisThread(int level)
{
    struct Kept
    {
        libdeflate_compressor* compressor = nullptr;
        int level = 0;
        ~Kept() { libdeflate_free_compressor(compressor); }
    };
    thread_local Kept kept;
    if (!kept.compressor || kept.level != level) {
        libdeflate_free_compressor(kept.compressor);
        kept.compressor = libdeflate_alloc_compressor(level);
        kept.level = level;
    }
    return kept.compressor;
}

// Where the last block of a whole raw deflate stream starts (in bits from
// the stream's start) and how many bits of its last byte are unused: zlib's
// inflate stops at every block boundary when asked (Z_BLOCK) and says how
// far it got. Nothing when the stream does not inflate whole.
struct StreamEnd
{
    std::size_t lastBlockBit = 0;
    int unusedBits = 0;
};

std::optional<StreamEnd> endOf(const Bytes& stream)
{
    z_stream in{};
    if (inflateInit2(&in, -15) != Z_OK)
        return std::nullopt;
    in.next_in = const_cast<unsigned char*>(stream.data());
    in.avail_in = uInt(stream.size());
    unsigned char discarded[1 << 15];
    StreamEnd end;
    bool endSeen = false;
    int status = Z_OK;
    for (;;) {
        in.next_out = discarded;
        in.avail_out = sizeof(discarded);
        status = inflate(&in, Z_BLOCK);
        if (status != Z_OK)
            break;
        // At a block boundary: before the next block's header, or (marked
        // last) just after the last block, where the bits left over in the
        // last byte are still counted (inflate drops them once it goes on).
        if ((in.data_type & 128) && (in.data_type & 64)) {
            end.unusedBits = in.data_type & 7;
            endSeen = true;
        } else if (in.data_type & 128)
            end.lastBlockBit = std::size_t(in.next_in - stream.data()) * 8 - std::size_t(in.data_type & 7);
    }
    const bool whole = status == Z_STREAM_END && in.avail_in == 0 && endSeen;
    inflateEnd(&in);
    return whole ? std::optional<StreamEnd>(end) : std::nullopt;
}

} // namespace

std::optional<Bytes> compress(const unsigned char* data, std::size_t size, int level, bool last)
{
    libdeflate_compressor* compressor = compressorForThisThread(level);
    if (!compressor)
        return std::nullopt;
    Bytes stream(libdeflate_deflate_compress_bound(compressor, size) + 5);
    const std::size_t length = libdeflate_deflate_compress(compressor, data, size, stream.data(), stream.size());
    if (length == 0)
        return std::nullopt;
    stream.resize(length);
    if (last)
        return stream;

    const std::optional<StreamEnd> end = endOf(stream);
    if (!end)
        return std::nullopt;
    // The last block is the last no more.
    stream[end->lastBlockBit / 8] &= static_cast<unsigned char>(~(1u << (end->lastBlockBit % 8)));
    // An empty stored block: three zero header bits after the last used bit
    // (in the unused bits of the last byte, or a byte of their own), then
    // the rest of that byte, a length of 0 and its complement.
    if (end->unusedBits > 0)
        stream.back() &= static_cast<unsigned char>((1u << (8 - end->unusedBits)) - 1);
    if (end->unusedBits < 3)
        stream.push_back(0);
    stream.insert(stream.end(), {0x00, 0x00, 0xff, 0xff});
    return stream;
}

std::optional<Bytes> compressZlib(const unsigned char* data, std::size_t size, int level)
{
    libdeflate_compressor* compressor = compressorForThisThread(level);
    if (!compressor)
        return std::nullopt;
    Bytes stream(libdeflate_zlib_compress_bound(compressor, size));
    const std::size_t length = libdeflate_zlib_compress(compressor, data, size, stream.data(), stream.size());
    if (length == 0)
        return std::nullopt;
    stream.resize(length);
    return stream;
}

} // namespace Cellwright::DeflatePieces
