#pragma once

namespace Cellwright {

// The pixel type of an image. Four groups of six (four, three, two and one
// channels) around the indexed type; within a group: 64 bits per channel,
// 32-bit float, 16 bits per channel, 32-bit unsigned, 16-bit unsigned, 8-bit
// unsigned. Only RGBA_U8, RGB_U8 and INDEXED_U8 have a layout that the image
// operations understand; the others are only recorded.
enum class Type : int
{
    RGBA_64 = 0,
    RGBA_F32,
    RGBA_16,
    RGBA_U32,
    RGBA_U16,
    RGBA_U8,
    INDEXED_U8,
    RGB_64,
    RGB_F32,
    RGB_16,
    RGB_U32,
    RGB_U16,
    RGB_U8,
    CH2_64,
    CH2_F32,
    CH2_16,
    CH2_U32,
    CH2_U16,
    CH2_U8,
    CH1_64,
    CH1_F32,
    CH1_16,
    CH1_U32,
    CH1_U16,
    CH1_U8,
};

// Bits per pixel of a type; 0 for a value outside the enumeration.
int bitsPerPixel(Type type);

// Bytes per pixel in memory for the three understood layouts; 0 for every other type.
int storedBytesPerPixel(Type type);

} // namespace Cellwright
