#include "formats/bitmapdecoding.h"

#include "formats/filebuffer.h"
#include "formats/inputfile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Cellwright {

namespace {

enum class Header
{
    Unchecked,
    Read,
    Unreadable
};

// The size a file declares in its header, for formats whose FreeImage reader
// can stop after the header. Leaves the stream at its start.
Header readDeclaredSize(FREE_IMAGE_FORMAT format, FIMEMORY* stream, unsigned& width, unsigned& height)
{
    if (!FreeImage_FIFSupportsNoPixels(format))
        return Header::Unchecked;
    const BitmapHandle header(FreeImage_LoadFromMemory(format, stream, FIF_LOAD_NOPIXELS));
    FreeImage_SeekMemory(stream, 0, SEEK_SET);
    if (!header)
        return Header::Unreadable;
    width = FreeImage_GetWidth(header.get());
    height = FreeImage_GetHeight(header.get());
    return Header::Read;
}

bool startsWith(const unsigned char* data, long long size, const char* magic, std::size_t length,
                std::size_t offset = 0)
{
    return size >= static_cast<long long>(offset + length) && std::memcmp(data + offset, magic, length) == 0;
}

// The first bytes of a file, enough to tell the library-decoded formats
// apart. Leaves the file at its start.
QByteArray signatureOf(InputFile& file)
{
    const QByteArray signature = file.read(16);
    file.rewind();
    return signature;
}

// FreeImage's reading through an open descriptor, so that nothing is opened by
// name a second time (where the file could have become a pipe meanwhile).
unsigned DLL_CALLCONV readFromDescriptor(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    if (size == 0)
        return 0;
    const int descriptor = *static_cast<const int*>(handle);
    const std::size_t wanted = static_cast<std::size_t>(size) * count;
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::read(descriptor, static_cast<char*>(buffer) + done, wanted - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<unsigned>(done / size);
}

unsigned DLL_CALLCONV writeNothing(void*, unsigned, unsigned, fi_handle)
{
    return 0;
}

int DLL_CALLCONV seekDescriptor(fi_handle handle, long offset, int origin)
{
    return ::lseek(*static_cast<const int*>(handle), offset, origin) < 0 ? -1 : 0;
}

long DLL_CALLCONV tellDescriptor(fi_handle handle)
{
    return static_cast<long>(::lseek(*static_cast<const int*>(handle), 0, SEEK_CUR));
}

} // namespace

bool isOversized(unsigned width, unsigned height)
{
    return width > kMaxPictureSide || height > kMaxPictureSide ||
           static_cast<unsigned long long>(width) * height > kMaxPictureArea;
}

bool isLibraryDecodedContent(const unsigned char* data, long long size)
{
    return startsWith(data, size, "\x89PNG\r\n\x1a\n", 8) || startsWith(data, size, "\xff\xd8\xff", 3) ||
           (startsWith(data, size, "RIFF", 4) && startsWith(data, size, "WEBP", 4, 8));
}

bool isLibraryDecodedFormat(FREE_IMAGE_FORMAT format)
{
    return format == FIF_PNG || format == FIF_JPEG || format == FIF_WEBP;
}

FileDecode decodeFile(const QString& path, bool libraryFormatsOnly)
{
    FileDecode decode;
    InputFile file(path);
    if (!file.isOpen())
        return decode;
    if (libraryFormatsOnly) {
        // Content for the decoder process is read there, not twice.
        const QByteArray signature = signatureOf(file);
        if (!signature.isEmpty() &&
            !isLibraryDecodedContent(reinterpret_cast<const unsigned char*>(signature.constData()), signature.size())) {
            decode.outcome = FileDecode::Outcome::Isolate;
            return decode;
        }
    }
    const FileContent content(file, kMaxDecodableFileSize);
    if (!content.data()) {
        if (content.fileSize() > kMaxDecodableFileSize)
            decode.outcome = FileDecode::Outcome::FileTooLarge;
        return decode;
    }
    return decodeContent(content.data(), content.size(), libraryFormatsOnly);
}

FileDecode decodeContent(unsigned char* data, long long size, bool libraryFormatsOnly)
{
    FileDecode decode;
    MemoryStreamHandle stream(FreeImage_OpenMemory(data, static_cast<DWORD>(size)));
    if (!stream)
        return decode;
    decode.format = FreeImage_GetFileTypeFromMemory(stream.get(), 0);
    decode.formatDetected = true;
    if (libraryFormatsOnly && !isLibraryDecodedFormat(decode.format)) {
        decode.outcome = FileDecode::Outcome::Isolate;
        return decode;
    }
    if (decode.format != FIF_GIF && !FreeImage_FIFSupportsReading(decode.format))
        return decode;

    // Refuse a picture that claims an oversized size before decoding it: the
    // decoder would first allocate memory for all of its pixels, gigabytes
    // for a header of a few bytes that lies.
    const Header header = readDeclaredSize(decode.format, stream.get(), decode.width, decode.height);
    if (header == Header::Read && isOversized(decode.width, decode.height)) {
        decode.outcome = FileDecode::Outcome::Oversized;
        return decode;
    }
    // A header FreeImage cannot read means a file it cannot decode; trying
    // anyway would only repeat its error message to the user.
    if (header == Header::Unreadable && decode.format != FIF_GIF)
        return decode;

    decode.bitmap.reset(FreeImage_LoadFromMemory(decode.format, stream.get(), 0));
    if (!decode.bitmap && decode.format != FIF_GIF)
        return decode;

    decode.width = decode.bitmap ? FreeImage_GetWidth(decode.bitmap.get()) : 0;
    decode.height = decode.bitmap ? FreeImage_GetHeight(decode.bitmap.get()) : 0;
    decode.outcome =
        isOversized(decode.width, decode.height) ? FileDecode::Outcome::Oversized : FileDecode::Outcome::Decoded;
    if (decode.outcome == FileDecode::Outcome::Oversized)
        decode.bitmap.reset();
    return decode;
}

FreeImageIO descriptorReading()
{
    FreeImageIO io;
    io.read_proc = readFromDescriptor;
    io.write_proc = writeNothing;
    io.seek_proc = seekDescriptor;
    io.tell_proc = tellDescriptor;
    return io;
}

bool readLibraryPictureSize(const QString& path, unsigned& width, unsigned& height)
{
    InputFile file(path);
    if (!file.isOpen())
        return false;
    const QByteArray signature = signatureOf(file);
    const auto* bytes = reinterpret_cast<const unsigned char*>(signature.constData());
    if (!isLibraryDecodedContent(bytes, signature.size()))
        return false;
    FreeImageIO io = descriptorReading();
    int descriptor = file.descriptor();
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, &descriptor, 0);
    if (!isLibraryDecodedFormat(format) || !FreeImage_FIFSupportsNoPixels(format) || !file.rewind())
        return false;
    const BitmapHandle header(FreeImage_LoadFromHandle(format, &io, &descriptor, FIF_LOAD_NOPIXELS));
    if (!header)
        return false;
    width = FreeImage_GetWidth(header.get());
    height = FreeImage_GetHeight(header.get());
    return width > 0 && height > 0;
}

namespace {
std::atomic_bool gDecoderProcessUsed{true};
} // namespace

void setDecoderProcessUsed(bool used)
{
    gDecoderProcessUsed = used;
}

bool decoderProcessUsed()
{
    return gDecoderProcessUsed;
}

} // namespace Cellwright
