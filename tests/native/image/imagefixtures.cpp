/*
 * Builds and inspects test images in picture coordinates, top row first. pixelAddress turns (x, y)
 * into an offset in the image's bottom-up storage, and pixelAt and setPixel copy through it as
 * many bytes as the type stores. makeImage fills a new image through setPixel. makeIndexed instead
 * goes through an 8-bit FreeImage bitmap and the image's own setBitmap, so palette handling is the
 * loader's. pixelBytes and paletteBytes copy raw buffers for whole-image comparisons.
 */
#include "imagefixtures.h"

#include <FreeImage.h>

#include <cstring>

namespace Cellwright::Test {

namespace {

unsigned char* pixelAddress(const Image& image, int x, int y)
{
    const int bytes = storedBytesPerPixel(image.getType());
    // Flips the row: for a height of 10, picture row 0 is storage row 9. The widening to size_t
    // before multiplying keeps large offsets out of int range.
    const int storageRow = image.getHeight() - 1 - y;
    return image.getData() + (static_cast<size_t>(storageRow) * image.getWidth() + x) * bytes;
}

} // namespace

std::shared_ptr<Image> makeImage(int width, int height, Type type, const std::function<Bytes(int x, int y)>& pixel)
{
    auto image =
        std::make_shared<Image>(static_cast<unsigned short>(width), static_cast<unsigned short>(height), 1, type);
    // Leaves the image as allocated when no pixel function is given, the image got no memory, or
    // the type stores no bytes per pixel.
    if (pixel && !image->isEmpty() && storedBytesPerPixel(type) > 0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                setPixel(*image, x, y, pixel(x, y));
    }
    return image;
}

std::shared_ptr<Image> makeIndexed(int width, int height, const std::function<unsigned char(int x, int y)>& index,
                                   const std::function<Bytes(int entry)>& colour)
{
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 8);
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    // All 256 palette entries are filled from colour, whether or not an index uses them.
    for (int entry = 0; entry < 256; ++entry) {
        const Bytes c = colour(entry);
        palette[entry].rgbRed = c[0];
        palette[entry].rgbGreen = c[1];
        palette[entry].rgbBlue = c[2];
        palette[entry].rgbReserved = c[3];
    }
    // FreeImage counts rows from the bottom, as the image's storage does.
    for (int y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap, height - 1 - y);
        for (int x = 0; x < width; ++x)
            line[x] = index(x, y);
    }
    auto image = std::make_shared<Image>(static_cast<unsigned short>(width), static_cast<unsigned short>(height), 1,
                                         Type::RGBA_U8);
    image->setSourceType(Type::INDEXED_U8);
    image->setFormat(Type::INDEXED_U8);
    image->setBitmap(bitmap);
    // The fixture owns the bitmap and frees it once setBitmap has returned.
    FreeImage_Unload(bitmap);
    return image;
}

Bytes pixelAt(const Image& image, int x, int y)
{
    // Bytes the type does not store stay 0, so an RGB_U8 pixel reads back with a zero fourth byte.
    Bytes bytes{0, 0, 0, 0};
    std::memcpy(bytes.data(), pixelAddress(image, x, y), static_cast<size_t>(storedBytesPerPixel(image.getType())));
    return bytes;
}

void setPixel(Image& image, int x, int y, const Bytes& bytes)
{
    std::memcpy(pixelAddress(image, x, y), bytes.data(), static_cast<size_t>(storedBytesPerPixel(image.getType())));
}

QByteArray pixelBytes(const Image& image)
{
    if (!image.getData())
        return {};
    return QByteArray(reinterpret_cast<const char*>(image.getData()), static_cast<int>(image.getDataSize()));
}

QByteArray paletteBytes(const Image& image)
{
    if (!image.getPalette())
        return {};
    return QByteArray(reinterpret_cast<const char*>(image.getPalette()), static_cast<int>(image.getPaletteSize()));
}

unsigned int word(const Bytes& bytes)
{
    // bytes[0] is the lowest byte: {1, 2, 3, 4} gives 0x04030201.
    return static_cast<unsigned int>(bytes[0]) | static_cast<unsigned int>(bytes[1]) << 8 |
           static_cast<unsigned int>(bytes[2]) << 16 | static_cast<unsigned int>(bytes[3]) << 24;
}

} // namespace Cellwright::Test
