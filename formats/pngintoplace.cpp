#include "formats/pngintoplace.h"

#include "formats/bitmapdecoding.h"
#include "formats/inputfile.h"
#include "image/image.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace Cellwright {

namespace {

struct MemoryReader
{
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
};

void readFromMemory(png_structp png, png_bytep into, png_size_t size)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (size > reader->size - reader->at)
        png_error(png, "the file ends early");
    std::memcpy(into, reader->data + reader->at, size);
    reader->at += size;
}

void stopOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Everything the decode needs, set up before libpng may leave by longjmp.
struct Decode
{
    MemoryReader reader;
    const PicturePlace* place;
    // One source row, from malloc: the caller frees it, after a jump too.
    unsigned char* row = nullptr;
    bool started = false; // a row has been written into the target
};

// libpng leaves this frame by longjmp on an error: nothing here has a
// destructor, and what is read after a jump lives in `decode`.
PlacedDecode decodeRows(png_structp png, png_infop info, Decode* decode)
{
    if (setjmp(png_jmpbuf(png)))
        return decode->started ? PlacedDecode::Failed : PlacedDecode::Declined;
    png_set_read_fn(png, &decode->reader, readFromMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // As FreeImage reads it: gamma is corrected there, and other types are
    // converted into other layouts.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB_ALPHA || png_get_bit_depth(png, info) != 8 ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE || png_get_valid(png, info, PNG_INFO_gAMA) ||
        isOversized(width, height))
        return PlacedDecode::Declined;
    const PicturePlace& place = *decode->place;
    const QRect part = place.part;
    Image& target = *place.target;
    if (part.isEmpty() || part.left() < 0 || part.top() < 0 || png_uint_32(part.right()) >= width ||
        png_uint_32(part.bottom()) >= height || place.left < 0 || place.top < 0 ||
        place.left + part.width() > target.getWidth() || place.top + part.height() > target.getHeight())
        return PlacedDecode::Declined;
    decode->row = static_cast<unsigned char*>(std::malloc(std::size_t(width) * 4));
    if (!decode->row)
        return PlacedDecode::Declined;
    png_set_bgr(png);
    png_read_update_info(png, info);

    const std::size_t targetWidth = std::size_t(target.getWidth());
    const std::size_t targetHeight = std::size_t(target.getHeight());
    const std::size_t partBytes = std::size_t(part.width()) * 4;
    decode->started = true;
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, decode->row, nullptr);
        if (int(y) < part.top() || int(y) > part.bottom())
            continue;
        // Storage rows count from the bottom.
        const std::size_t targetRow = targetHeight - 1 - std::size_t(place.top + int(y) - part.top());
        unsigned char* into = target.getData() + (targetRow * targetWidth + std::size_t(place.left)) * 4;
        std::memcpy(into, decode->row + std::size_t(part.left()) * 4, partBytes);
    }
    // FreeImage reads the file to its end, and gives no picture when that fails.
    png_read_end(png, nullptr);
    return PlacedDecode::Placed;
}

} // namespace

PlacedDecode decodePngIntoPlace(const QString& path, const PicturePlace& place)
{
    if (!place.target || place.target->getType() != Type::RGBA_U8 || place.target->isEmpty() ||
        place.target->getDataSize() < 4LL * place.target->getWidth() * place.target->getHeight())
        return PlacedDecode::Declined;
    InputFile file(path);
    if (!file.isOpen() || file.size() <= 8 || file.size() > kMaxDecodableFileSize)
        return PlacedDecode::Declined;
    // Only the signature at first: most files that are declined are never read whole.
    unsigned char signature[8];
    if (file.read(reinterpret_cast<char*>(signature), 8) != 8 || png_sig_cmp(signature, 0, 8) != 0 || !file.rewind())
        return PlacedDecode::Declined;
    std::vector<unsigned char> content;
    try {
        content.resize(std::size_t(file.size()));
    } catch (const std::bad_alloc&) {
        return PlacedDecode::Declined;
    }
    if (file.read(reinterpret_cast<char*>(content.data()), file.size()) != file.size())
        return PlacedDecode::Declined;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopOnError, ignoreWarning);
    if (!png)
        return PlacedDecode::Declined;
    png_infop info = png_create_info_struct(png);
    Decode decode{MemoryReader{content.data(), content.size(), 0}, &place};
    const PlacedDecode outcome = info ? decodeRows(png, info, &decode) : PlacedDecode::Declined;
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::free(decode.row);
    return outcome;
}

} // namespace Cellwright
