#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace Cellwright {

// Deflate streams made with libdeflate, which compresses about twice as fast
// as zlib at the same level and a little smaller, but only whole buffers:
// each of its streams ends with a block marked last. Pieces compressed on
// their own are joined into one stream as zlib's gzjoin example joins gzip
// members: every piece but the last is inflated block by block to find its
// last block, whose mark is cleared, and ends with an empty stored block on
// a byte boundary (what zlib's sync flush writes), so that the next piece's
// blocks follow it as they are. Unlike parallel gzip's pieces, a piece is
// not primed with the 32 KB before it (libdeflate takes no dictionary); a
// megabyte's piece loses little by it. Safe on any thread.
namespace DeflatePieces {

using Bytes = std::vector<unsigned char>;

// `size` bytes at `data` as raw deflate at libdeflate's `level` (0, stored, to 12):
// the end of a stream when `last`, otherwise a piece that another follows.
// Nothing when memory ran out.
std::optional<Bytes> compress(const unsigned char* data, std::size_t size, int level, bool last);

// The same bytes as one whole zlib stream, header and checksum included.
std::optional<Bytes> compressZlib(const unsigned char* data, std::size_t size, int level);

} // namespace DeflatePieces

} // namespace Cellwright
