/*
 * Maps a pixel type to its size: the full bit count for each enumerated type, and stored bytes for
 * the three layouts the image code reads.
 */
#include "image/type.h"

#include <array>
#include <cstddef>

namespace Cellwright {

int bitsPerPixel(Type type)
{
    static constexpr std::array<int, 25> bits = {
        256, 128, 64, 128, 64, 32, // four channels
        8,                         // palette index
        192, 96,  48, 96,  48, 24, // three channels
        128, 64,  32, 64,  32, 16, // two channels
        64,  32,  16, 32,  16, 8,  // one channel
    };
    // The table follows enumeration order, so RGBA_U8, value 5, gives 32.
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(bits.size()))
        return 0;
    return bits[static_cast<std::size_t>(index)];
}

int storedBytesPerPixel(Type type)
{
    switch (type) {
    case Type::RGBA_U8:
        return 4;
    case Type::RGB_U8:
        return 3;
    case Type::INDEXED_U8:
        return 1;
    default:
        return 0;
    }
}

} // namespace Cellwright
