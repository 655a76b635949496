/*
 * Turns a decoded FreeImage bitmap into an Image in three steps. prepareBitmap turns greyscale,
 * black-and-white and CMYK into 32-bit colour and picks the source and storage types.
 * describePicture records the size, the types, the background and the pixel layout.
 * imageFromDescription builds the Image and calls a PixelWriter to fill it. decodedImage runs all
 * three steps in one go; splitting them lets the pixels be written apart from the description.
 * When the pixels cannot be taken over, the result is a blank image of the picture's size that
 * still carries the recorded types.
 */
#include "formats/decodedimage.h"

#include "formats/colourbitmap.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDecodedImage, "cellwright.formats.decode", QtWarningMsg)

namespace Cellwright {

namespace {

bool hasPixelLayout(Type type)
{
    // Only these storage types get a layout from Image::bitmapLayout; any other type takes the
    // blank path.
    return type == Type::RGBA_U8 || type == Type::RGB_U8 || type == Type::INDEXED_U8;
}

// An image of the picture's size, zero-filled, for a picture whose pixels
// cannot be taken over; it keeps the type the file had.
std::shared_ptr<Image> blankImage(unsigned short width, unsigned short height, Type sourceType, Type storageType)
{
    // The buffer is made as RGBA_U8 and then only relabelled with the file's source and storage
    // types.
    auto blank = std::make_shared<Image>(width, height, 1, Type::RGBA_U8);
    blank->setSourceType(sourceType);
    blank->setFormat(storageType);
    return blank;
}

} // namespace

// The pixel type of a decoded bitmap. Greyscale and CMYK pictures are first
// turned into colour (colourbitmap.h) and arrive here as 32-bit colour.
std::optional<Type> pixelTypeOf(FREE_IMAGE_COLOR_TYPE colourType, FREE_IMAGE_TYPE imageType)
{
    // Palette bitmaps give INDEXED_U8 whatever their image type. For RGB and RGBA, the image type
    // picks the channel width, and anything else (FIT_BITMAP included) gives 8 bits. For example,
    // FIC_RGB with FIT_FLOAT gives RGB_F32.
    switch (colourType) {
    case FIC_PALETTE:
        return Type::INDEXED_U8;
    case FIC_RGBALPHA:
        switch (imageType) {
        case FIT_UINT32: return Type::RGBA_U32;
        case FIT_FLOAT: return Type::RGBA_F32;
        case FIT_UINT16: return Type::RGBA_U16;
        default: return Type::RGBA_U8;
        }
    case FIC_RGB:
        switch (imageType) {
        case FIT_UINT32: return Type::RGB_U32;
        case FIT_FLOAT: return Type::RGB_F32;
        case FIT_UINT16: return Type::RGB_U16;
        default: return Type::RGB_U8;
        }
    // Greyscale and CMYK land here; prepareBitmap avoids this by converting them first.
    default:
        return std::nullopt;
    }
}

PreparedBitmap prepareBitmap(FIBITMAP* bitmap)
{
    PreparedBitmap prepared;
    prepared.original = bitmap;
    if (!bitmap)
        return prepared;
    if (needsColourConversion(bitmap)) {
        prepared.colour = toColourBitmap(bitmap);
        prepared.conversionFailed = !prepared.colour;
        // The source type keeps whether the original was transparent: a transparent greyscale
        // picture gives RGBA_U8, an opaque one RGB_U8. Storage is RGBA_U8 because the converted
        // bitmap is 32-bit. The types are set even when conversion failed, so the blank image
        // still carries them.
        prepared.sourceType = FreeImage_IsTransparent(bitmap) ? Type::RGBA_U8 : Type::RGB_U8;
        prepared.storageType = Type::RGBA_U8;
    } else {
        prepared.sourceType = prepared.storageType =
            pixelTypeOf(FreeImage_GetColorType(bitmap), FreeImage_GetImageType(bitmap));
    }
    return prepared;
}

bool PictureDescription::wantsPixels() const
{
    return hasBitmap && storageType && hasPixelLayout(*storageType) && !conversionFailed && layout
           && layout->pixelBytes > 0;
}

PictureDescription describePicture(const PreparedBitmap* bitmap, unsigned short width, unsigned short height)
{
    PictureDescription description;
    description.width = width;
    description.height = height;
    // Without a bitmap, hasBitmap stays false and imageFromDescription makes a plain RGBA_U8 image
    // of this size.
    if (!bitmap || !bitmap->original)
        return description;
    description.hasBitmap = true;
    description.sourceType = bitmap->sourceType;
    description.storageType = bitmap->storageType;
    description.conversionFailed = bitmap->conversionFailed;
    if (bitmap->storageType && hasPixelLayout(*bitmap->storageType) && !bitmap->conversionFailed)
        description.layout = Image::bitmapLayout(bitmap->pixelSource(), *bitmap->storageType);
    // FreeImage's 8-bit channels scaled to 0..1: 255 gives 1.0, 128 about 0.502.
    RGBQUAD background;
    if (FreeImage_GetBackgroundColor(bitmap->original, &background))
        description.background = {background.rgbRed / 255.0f, background.rgbGreen / 255.0f,
                                   background.rgbBlue / 255.0f};
    return description;
}

// Pixels are written into buffers sized once for their layout: an image sized
// up front would map and zero a buffer of its own first, only to have it
// replaced, which doubles the cost of opening a sprite.
std::shared_ptr<Image> imageFromDescription(const PictureDescription& description, const PixelWriter& writePixels)
{
    const unsigned short width = description.width;
    const unsigned short height = description.height;
    if (!description.hasBitmap)
        return std::make_shared<Image>(width, height, 1, Type::RGBA_U8);

    std::shared_ptr<Image> decoded;
    const std::optional<Type>& sourceType = description.sourceType;
    const std::optional<Type>& storageType = description.storageType;
    if (storageType && hasPixelLayout(*storageType)) {
        // Starts at 0x0, so the buffer the writer creates is the only one.
        decoded = std::make_shared<Image>(0, 0, 1, Type::RGBA_U8);
        decoded->setSourceType(*sourceType);
        decoded->setFormat(*storageType);
        const bool taken =
            description.wantsPixels() && writePixels(*decoded, *description.layout) && !decoded->isEmpty();
        if (!taken) {
            qCWarning(lcDecodedImage) << "could not take over the pixels of a" << width << "x" << height
                                      << "picture";
            // The blank takes the layout's type when a layout was computed, otherwise the storage
            // type.
            decoded = blankImage(width, height, *sourceType,
                                 description.layout ? description.layout->type : *storageType);
        }
    } else if (storageType) {
        // Recorded, but no operation understands this layout: zero-filled pixels.
        decoded = blankImage(width, height, *sourceType, *storageType);
    } else {
        // An unknown colour type: a plain image of the size, with no source type set.
        decoded = std::make_shared<Image>(width, height, 1, Type::RGBA_U8);
    }

    // Applied on every path, blanks included.
    if (description.background) {
        const auto& [red, green, blue] = *description.background;
        decoded->setBackgroundColor(red, green, blue);
    }
    return decoded;
}

std::shared_ptr<Image> decodedImage(FIBITMAP* bitmap, unsigned short width, unsigned short height)
{
    const PreparedBitmap prepared = prepareBitmap(bitmap);
    const PictureDescription description = describePicture(&prepared, width, height);
    // The writer holds `prepared` by reference; this works because imageFromDescription calls it
    // before returning. pixelSource reads the converted colour copy when there is one.
    return imageFromDescription(description, [&](Image& image, const Image::BitmapLayout& layout) {
        return image.allocateFor(layout)
               && Image::writeBitmapPixels(prepared.pixelSource(), layout, image.getData(), image.getPalette());
    });
}

} // namespace Cellwright
