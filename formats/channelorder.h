#pragma once

namespace Cellwright {

// The byte order of an RGBA_U8 picture handed to the saver. Pictures made
// for saving hold red, green, blue, alpha. A picture composed straight from
// decoded frames may keep their order instead (FreeImage's own: blue, green,
// red, alpha on little-endian machines), which the saver then encodes where
// it lies, without a swapped copy.
enum class ChannelOrder
{
    RedGreenBlue,
    AsDecoded,
};

} // namespace Cellwright
