/*
 * Gives the tests reference PNG code built straight on libpng and zlib. It reads a file's header
 * and raw rows from memory, writes rows to memory with chosen filters, compression, gamma, sRGB
 * and interlacing, inflates a file's joined IDAT data and lists chunk types. Reading and writing
 * each create libpng structs, run every libpng call inside a helper that sets the setjmp point
 * libpng returns to on error, then destroy the structs whichever way the helper ended. The chunk
 * helpers walk the raw bytes instead: an 8-byte signature, then length, type, data and CRC
 * records.
 */
#include "libpngfiles.h"

#include <QList>

#include <png.h>
#include <zlib.h>

#include <cstring>

namespace Cellwright::FormatsTest {

namespace {

struct MemoryReader
{
    const QByteArray* file;
    // Byte offset of the next read; readFromMemory advances it.
    int at;
};

void readFromMemory(png_structp png, png_bytep data, png_size_t size)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // The sum is widened to qint64 so the bounds test cannot overflow. png_error longjmps back to
    // readRows, so a truncated file makes readWithLibpng return false.
    if (reader->at + qint64(size) > reader->file->size())
        png_error(png, "read past the end of the file");
    std::memcpy(data, reader->file->constData() + reader->at, size);
    reader->at += int(size);
}

quint32 bigEndian(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    // PNG stores integers most significant byte first: 00 00 00 0D gives 13.
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// Each chunk's type and data, in order.
template <typename Visit> void forEachChunk(const QByteArray& file, Visit visit)
{
    // Each chunk adds 12 bytes around its data (length, type, CRC), so IHDR with 13 data bytes
    // moves at from 8 to 33. CRCs are not checked. A length that becomes negative as int, or a
    // chunk running past the end, stops the walk.
    int at = 8;
    while (at + 12 <= file.size()) {
        const int length = int(bigEndian(file.constData() + at));
        if (length < 0 || at + 12 + length > file.size())
            return;
        visit(file.mid(at + 4, 4), file.constData() + at + 8, length);
        at += 12 + length;
    }
}

// libpng leaves this frame by longjmp on an error: nothing here needs a destructor.
bool readRows(png_structp png, png_infop info, MemoryReader* reader, RawPng* picture)
{
    // setjmp returns non-zero when libpng jumps back after an error.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, reader, readFromMemory);
    png_read_info(png, info);
    picture->width = png_get_image_width(png, info);
    picture->height = png_get_image_height(png, info);
    picture->colourType = png_get_color_type(png, info);
    picture->bitDepth = png_get_bit_depth(png, info);
    picture->interlace = png_get_interlace_type(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // All rows are stored back to back in file order, each rowBytes long.
    picture->rows.resize(rowBytes * picture->height);
    for (unsigned y = 0; y < picture->height; ++y)
        png_read_row(png, picture->rows.data() + rowBytes * y, nullptr);
    // Also reads the chunks after the image data, so a broken trailing chunk fails the read too.
    png_read_end(png, info);
    return true;
}

void writeToMemory(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), int(size));
}

// The output lives in memory, so there is nothing to flush.
void flushNothing(png_structp) {}

bool writeRows(png_structp png, png_infop info, QByteArray* file, const RawPng* picture, int filters, int level,
               int strategy, const PngExtras* extras)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, file, writeToMemory, flushNothing);
    png_set_compression_level(png, level);
    png_set_compression_strategy(png, strategy);
    // The 0 is the filter method. filters is a PNG_FILTER_* mask that libpng chooses from for each
    // row.
    png_set_filter(png, 0, filters);
    png_set_IHDR(png, info, picture->width, picture->height, picture->bitDepth, picture->colourType,
                 extras->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (extras->gamma > 0)
        png_set_gAMA(png, info, extras->gamma);
    if (extras->sRGB)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    // With Adam7, png_set_interlace_handling returns 7. Every pass is given all full rows and
    // libpng takes out that pass's pixels.
    const int passes = extras->interlaced ? png_set_interlace_handling(png) : 1;
    // The row length comes from the buffer, which holds height rows of equal length.
    const std::size_t rowBytes = picture->rows.size() / picture->height;
    for (int pass = 0; pass < passes; ++pass) {
        for (unsigned y = 0; y < picture->height; ++y)
            png_write_row(png, picture->rows.data() + rowBytes * y);
    }
    png_write_end(png, info);
    return true;
}

QByteArray writeFile(const RawPng& picture, int filters, int level, int strategy, const PngExtras& extras)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    QByteArray file;
    const bool written = info && writeRows(png, info, &file, &picture, filters, level, strategy, &extras);
    // Frees both structs; the info pointer is passed only if it was created. A failed write
    // discards the partial bytes.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return written ? file : QByteArray();
}

} // namespace

QByteArray writeWithLibpng(const RawPng& picture, int filters, int level, int strategy)
{
    return writeFile(picture, filters, level, strategy, PngExtras{});
}

QByteArray writeWithLibpng(const RawPng& picture, const PngExtras& extras)
{
    // Uses all filters, zlib's default level and Z_FILTERED.
    return writeFile(picture, PNG_ALL_FILTERS, Z_DEFAULT_COMPRESSION, Z_FILTERED, extras);
}

bool readWithLibpng(const QByteArray& file, RawPng& picture)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Reading starts at offset 0; libpng checks the signature itself.
    MemoryReader reader{&file, 0};
    const bool read = info && readRows(png, info, &reader, &picture);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return read;
}

QByteArray inflatedImageData(const QByteArray& file)
{
    QByteArray compressed;
    forEachChunk(file, [&](const QByteArray& type, const char* data, int length) {
        // IDAT data joined in file order forms the single zlib stream.
        if (type == "IDAT")
            compressed.append(data, length);
    });
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    QByteArray inflated;
    char buffer[1 << 16];
    stream.next_in = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_in = uInt(compressed.size());
    int status = Z_OK;
    // Loops until inflate stops returning Z_OK. Input that runs out before the stream ends gives
    // Z_BUF_ERROR, and the result is then empty.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof(buffer);
        status = inflate(&stream, Z_NO_FLUSH);
        inflated.append(buffer, int(sizeof(buffer) - stream.avail_out));
    }
    inflateEnd(&stream);
    // The stream ends where its checksum says it does, with nothing after it.
    return status == Z_STREAM_END && stream.avail_in == 0 ? inflated : QByteArray();
}

QList<QByteArray> chunkTypes(const QByteArray& file)
{
    QList<QByteArray> types;
    forEachChunk(file, [&](const QByteArray& type, const char*, int) { types << type; });
    return types;
}

} // namespace Cellwright::FormatsTest
