#include "formats/decodedimage.h"

#include "formats/colourbitmap.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDecodedImage, "cellwright.formats.decode", QtWarningMsg)

namespace Cellwright {

namespace {

bool hasPixelLayout(Type type)
{
    return type == Type::RGBA_U8 || type == Type::RGB_U8 || type == Type::INDEXED_U8;
}

// An image of the picture's size, zero-filled, for a picture whose pixels
// cannot be taken over; it keeps the type the file had.
std::shared_ptr<Image> blankImage(unsigned short width, unsigned short height, Type sourceType, Type storageType)
{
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
    default:
        return std::nullopt;
    }
}

// The decoded picture of a bitmap (null: FreeImage gave none, an empty image).
// Pixels that setBitmap takes over get their buffer from setBitmap alone: an
// image sized up front would map and zero a buffer of its own first, only to
// have it replaced, which doubles the cost of opening a sprite.
std::shared_ptr<Image> decodedImage(FIBITMAP* bitmap, unsigned short width, unsigned short height)
{
    if (!bitmap)
        return std::make_shared<Image>(width, height, 1, Type::RGBA_U8);

    BitmapHandle colour;
    std::optional<Type> sourceType;
    std::optional<Type> storageType;
    if (needsColourConversion(bitmap)) {
        colour = toColourBitmap(bitmap);
        sourceType = FreeImage_IsTransparent(bitmap) ? Type::RGBA_U8 : Type::RGB_U8;
        storageType = Type::RGBA_U8;
    } else {
        sourceType = storageType = pixelTypeOf(FreeImage_GetColorType(bitmap), FreeImage_GetImageType(bitmap));
    }

    std::shared_ptr<Image> decoded;
    if (storageType && hasPixelLayout(*storageType)) {
        decoded = std::make_shared<Image>(0, 0, 1, Type::RGBA_U8);
        decoded->setSourceType(*sourceType);
        decoded->setFormat(*storageType);
        const bool conversionFailed = needsColourConversion(bitmap) && !colour;
        if (conversionFailed || !decoded->setBitmap(colour ? colour.get() : bitmap) || decoded->isEmpty()) {
            qCWarning(lcDecodedImage) << "could not take over the pixels of a" << width << "x" << height
                                            << "picture";
            decoded = blankImage(width, height, *sourceType, decoded->getType());
        }
    } else if (storageType) {
        // Recorded, but no operation understands this layout: zero-filled pixels.
        decoded = blankImage(width, height, *sourceType, *storageType);
    } else {
        decoded = std::make_shared<Image>(width, height, 1, Type::RGBA_U8);
    }

    RGBQUAD background;
    if (FreeImage_GetBackgroundColor(bitmap, &background))
        decoded->setBackgroundColor(background.rgbRed / 255.0f, background.rgbGreen / 255.0f,
                                    background.rgbBlue / 255.0f);
    return decoded;
}

} // namespace Cellwright
