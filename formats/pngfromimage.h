#pragma once

#include "formats/channelorder.h"
#include "formats/pngstripes.h"

#include <optional>

namespace Cellwright {

class ComposingRows;
class Image;

// An image as the PNG file FreeImage would write for it, for the striped
// encoder: the same colour type (an RGBA picture whose every pixel is opaque
// is written as RGB, as FreeImage does; 8 bits are FreeImage's greyscale of
// the colours), the same pixels, and libpng's settings as FreeImage makes
// them (its compression level from `flags`, its filters by depth).
struct PngOfImage
{
    PngPicture picture;
    PngEncoding encoding;
};

// Only for what the encoder writes the way FreeImage would: RGBA_U8 images
// at 8, 24 or 32 bits (or their own 32), RGB_U8 ones at 24 (or their own),
// with pixels, not interlaced. Nothing otherwise: FreeImage saves those. The
// picture reads `image`'s rows, which must stay as they are until encoded.
// With `rows`, the image is still being composed: its rows are read as they
// become final, and an RGBA picture is only written as such when `rows`
// knows it to be transparent somewhere (nothing otherwise: every pixel would
// have to be seen first).
std::optional<PngOfImage> pngOfImage(const Image& image, const std::optional<unsigned int>& bitDepth,
                                     ChannelOrder order, int flags, ComposingRows* rows = nullptr);

} // namespace Cellwright
