#pragma once

#include <QRect>
#include <QString>

namespace Cellwright {

class Image;

// Where part of a picture goes in a larger RGBA_U8 picture: `part` (in the
// source's picture coordinates) lands with its top-left pixel at `left`,
// `top` of the target (picture coordinates, rows from the top).
struct PicturePlace
{
    Image* target = nullptr;
    QRect part;
    int left = 0;
    int top = 0;
};

enum class PlacedDecode
{
    Placed,   // the part's pixels are in place
    Declined, // not a file decoded here; nothing was written
    Failed,   // libpng gave up partway; some rows of the place may be written
};

// Decodes a PNG file's rows straight into their place, without a picture of
// their own in between, when FreeImage would decode the file to exactly
// these pixels: 8-bit RGBA, not interlaced, without a gamma to correct,
// within the size limits, holding the whole part, the place inside the
// target. Pixels keep FreeImage's byte order (blue first). Anything else is
// declined before a pixel is written, and left to the converter, which also
// tells the user what is wrong with a file that fails. Safe on any thread
// for places that do not overlap.
PlacedDecode decodePngIntoPlace(const QString& path, const PicturePlace& place);

} // namespace Cellwright
