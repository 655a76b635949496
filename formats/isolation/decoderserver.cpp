#include "formats/isolation/decoderserver.h"

#include "formats/filebuffer.h"
#include "formats/isolation/decodeprotocol.h"
#include "formats/isolation/decoderchannel.h"
#include "formats/isolation/trespass.h"

#include <QStringList>

#include <cerrno>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace Cellwright::Isolation {

namespace {

QStringList& pendingMessages()
{
    static QStringList messages;
    return messages;
}

// Processor time one file may take, on top of what the process used so far:
// a decoder spinning on a malformed file is stopped by the kernel.
constexpr rlim_t kSecondsPerFile = 20;

void limitProcessorTimeForNextFile()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const rlim_t used = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1);
    rlimit limit{};
    ::getrlimit(RLIMIT_CPU, &limit);
    const rlim_t wanted = used + kSecondsPerFile;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    ::setrlimit(RLIMIT_CPU, &limit);
}

// Maps a file the caller sent and gives it back on scope exit: a buffer file
// shared with the caller, or a private copy-on-write view of a picture file,
// whose bytes no library can change on disk.
class MappedFile
{
public:
    enum class Sharing
    {
        Shared,
        Private
    };
    MappedFile(int descriptor, long long size, Sharing sharing = Sharing::Shared)
        : mSize(static_cast<std::size_t>(size))
    {
        if (descriptor >= 0 && size > 0) {
            void* data = ::mmap(nullptr, mSize, PROT_READ | PROT_WRITE,
                                sharing == Sharing::Shared ? MAP_SHARED : MAP_PRIVATE, descriptor, 0);
            mData = data == MAP_FAILED ? nullptr : static_cast<unsigned char*>(data);
        }
    }
    ~MappedFile()
    {
        if (mData)
            ::munmap(mData, mSize);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    unsigned char* data() const { return mData; }

private:
    std::size_t mSize;
    unsigned char* mData = nullptr;
};

// The caller's buffers are files of exactly the layout's sizes; a shorter one
// would fault on the write, so its length is checked before mapping.
bool hasLength(int descriptor, long long size)
{
    if (size == 0)
        return true;
    const off_t length = ::lseek(descriptor, 0, SEEK_END);
    return length >= size;
}

// Writes the prepared pixels into the caller's buffer files, which must be
// at least the layout's sizes.
bool writeIntoFiles(const PreparedBitmap& prepared, const Image::BitmapLayout& layout, int pixelFile,
                    int paletteFile)
{
    if (pixelFile < 0 || !hasLength(pixelFile, layout.pixelBytes))
        return false;
    if (layout.paletteBytes > 0 && (paletteFile < 0 || !hasLength(paletteFile, layout.paletteBytes)))
        return false;
    const MappedFile pixels(pixelFile, layout.pixelBytes);
    const MappedFile palette(paletteFile, layout.paletteBytes);
    return pixels.data() && (layout.paletteBytes == 0 || palette.data())
           && Image::writeBitmapPixels(prepared.pixelSource(), layout, pixels.data(), palette.data());
}

// Reads the whole of a file from its start; false when it ends early (it
// shrank since its length was taken) or cannot be read.
bool readWhole(int descriptor, QByteArray& into)
{
    for (int done = 0; done < into.size();) {
        const ssize_t got = ::read(descriptor, into.data() + done, static_cast<std::size_t>(into.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<int>(got);
    }
    return true;
}

// Decodes the picture file the caller opened; the decoder opens nothing by name.
FileDecode decodePicture(int descriptor)
{
    FileDecode decode;
    struct stat status = {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return decode;
    if (status.st_size > kMaxDecodableFileSize) {
        decode.outcome = FileDecode::Outcome::FileTooLarge;
        return decode;
    }
    // Sprites are read into ordinary memory: mapping a few kilobytes costs a
    // page fault per page and an address-translation flush when unmapped,
    // more than the read. Large files are mapped rather than copied.
    if (status.st_size <= FileContent::kHeapLimit) {
        QByteArray content(static_cast<int>(status.st_size), Qt::Uninitialized);
        if (!readWhole(descriptor, content))
            return decode;
        return decodeContent(reinterpret_cast<unsigned char*>(content.data()), content.size(), false);
    }
    const MappedFile content(descriptor, status.st_size, MappedFile::Sharing::Private);
    if (!content.data())
        return decode;
    return decodeContent(content.data(), status.st_size, false);
}

void closeAll(std::vector<int>& descriptors)
{
    for (const int descriptor : descriptors)
        ::close(descriptor);
    descriptors.clear();
}

// The second exchange, for pictures that did not fit the spare buffers.
bool writePixels(int socket, const PreparedBitmap& prepared, const PictureDescription& description)
{
    std::vector<int> descriptors;
    const auto request = receiveMessage(socket, Clock::now() + std::chrono::minutes(10), 1024, &descriptors);
    const auto parsed = request ? parseRequest(*request) : std::nullopt;
    bool written = false;
    if (parsed && parsed->first == Request::WritePixels && !descriptors.empty())
        written = writeIntoFiles(prepared, *description.layout, descriptors.at(0),
                                 descriptors.size() > 1 ? descriptors.at(1) : -1);
    closeAll(descriptors);
    if (!parsed)
        return false;
    if (parsed->first == Request::SkipPixels)
        return true;
    return sendMessage(socket, encodePixelsWritten(written), Clock::now() + std::chrono::minutes(1));
}

// Whether the request's spare buffers can take the picture's pixels.
bool sparesFit(const DecodeRequest& request, const std::vector<int>& spares, const Image::BitmapLayout& layout)
{
    const bool pixelsFit = !spares.empty() && layout.pixelBytes <= request.sparePixelBytes;
    const bool paletteFits =
        layout.paletteBytes == 0 || (spares.size() > 1 && layout.paletteBytes <= request.sparePaletteBytes);
    return pixelsFit && paletteFits;
}

// Decodes one file and answers; false when the caller is gone.
// `attached` holds the request's descriptors: the picture, then the spares.
bool answer(int socket, const DecodeRequest& request, std::vector<int> attached)
{
    pendingMessages().clear();
    limitProcessorTimeForNextFile();
    const int picture = request.pictureAttached && !attached.empty() ? attached.front() : -1;
    std::vector<int> spares(attached.begin() + (picture >= 0 ? 1 : 0), attached.end());
    trespass(request.trespass);
    FileDecode decode = decodePicture(picture);
    if (picture >= 0)
        ::close(picture);

    DecodeAnswer reply;
    reply.outcome = decode.outcome;
    reply.formatDetected = decode.formatDetected;
    reply.format = decode.format;
    reply.width = decode.width;
    reply.height = decode.height;
    PreparedBitmap prepared;
    if (decode.outcome == FileDecode::Outcome::Decoded) {
        prepared = prepareBitmap(decode.bitmap.get());
        reply.description = describePicture(decode.bitmap ? &prepared : nullptr,
                                            static_cast<unsigned short>(decode.width),
                                            static_cast<unsigned short>(decode.height));
    }
    const bool wantsPixels = reply.description.wantsPixels();
    if (wantsPixels && sparesFit(request, spares, *reply.description.layout))
        reply.pixelsInSpares = writeIntoFiles(prepared, *reply.description.layout, spares.at(0),
                                              spares.size() > 1 ? spares.at(1) : -1);
    closeAll(spares);
    reply.messages = pendingMessages();
    if (!sendMessage(socket, encodeAnswer(reply), Clock::now() + std::chrono::minutes(1)))
        return false;
    return !wantsPixels || reply.pixelsInSpares || writePixels(socket, prepared, reply.description);
}

} // namespace

void collectFreeImageMessage(FREE_IMAGE_FORMAT, const char* message)
{
    pendingMessages() << QString::fromLatin1(message ? message : "");
}

int serveDecodeRequests(int socket)
{
    for (;;) {
        // Waits as long as the caller keeps the decoder; a closed socket ends it.
        std::vector<int> attached;
        const auto message = receiveMessage(socket, Clock::now() + std::chrono::hours(24 * 365), 1 << 20, &attached);
        if (!message)
            return 0;
        const auto request = parseRequest(*message);
        if (!request || request->first != Request::Decode ||
            (request->second.trespass != Trespass::None && !trespassesAllowed())) {
            closeAll(attached);
            return 1;
        }
        if (!answer(socket, request->second, std::move(attached)))
            return 0;
    }
}

} // namespace Cellwright::Isolation
