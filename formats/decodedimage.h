#pragma once

#include "formats/freeimagehandles.h"
#include "image/image.h"

#include <FreeImage.h>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace Cellwright {

// The pixel type of a decoded bitmap from FreeImage's colour and image type;
// none for greyscale, black-and-white and CMYK, which have no row of their own.
std::optional<Type> pixelTypeOf(FREE_IMAGE_COLOR_TYPE colourType, FREE_IMAGE_TYPE imageType);

// A decoded bitmap made ready to become an Image: greyscale, black-and-white
// and CMYK turned into 32-bit colour, and the types the Image will carry.
struct PreparedBitmap
{
    FIBITMAP* original = nullptr;
    BitmapHandle colour;
    std::optional<Type> sourceType;
    std::optional<Type> storageType;
    bool conversionFailed = false;

    FIBITMAP* pixelSource() const { return colour ? colour.get() : original; }
};
PreparedBitmap prepareBitmap(FIBITMAP* bitmap);

// Everything an Image is made of except the pixels themselves, so that the
// pixels can be written by another process.
struct PictureDescription
{
    bool hasBitmap = false;
    unsigned short width = 0;
    unsigned short height = 0;
    std::optional<Type> sourceType;
    std::optional<Type> storageType;
    bool conversionFailed = false;
    std::optional<std::array<float, 3>> background;
    // Set when the pixels can be taken over: the buffers they need.
    std::optional<Image::BitmapLayout> layout;

    // Whether an image built from this description waits for its pixels.
    bool wantsPixels() const;
};
// `bitmap` may be null (a GIF that gave no picture).
PictureDescription describePicture(const PreparedBitmap* bitmap, unsigned short width, unsigned short height);

// Gives an image the description's layout with its pixels: sizes its buffers
// (Image::allocateFor, or Image::adoptPixels for pixels written elsewhere) and
// fills them.
using PixelWriter = std::function<bool(Image& image, const Image::BitmapLayout& layout)>;

// The Image for a description. Types that no image operation understands keep
// zero-filled pixels of the picture's size; so does a picture whose pixels
// could not be written. A description without a bitmap gives an empty image.
std::shared_ptr<Image> imageFromDescription(const PictureDescription& description, const PixelWriter& writePixels);

// The Image for a decoded bitmap of the given size (at most 65535 a side),
// with the pixels taken over in this process.
std::shared_ptr<Image> decodedImage(FIBITMAP* bitmap, unsigned short width, unsigned short height);

} // namespace Cellwright
