/*
 * Sends FreeImage's encoders to one of two places. The first is a FileReplacement, through a
 * FreeImageIO whose callbacks pass each write, seek and tell on to the replacement. The second is
 * a FreeImage memory stream whose bytes are copied into a QByteArray. The callbacks get the
 * replacement back from the opaque fi_handle, so whatever writeBitmap passes as the handle must be
 * a FileReplacement.
 */
#include "formats/bitmapwriting.h"

#include "formats/filereplacement.h"
#include "formats/freeimagehandles.h"

#include <limits>

namespace Cellwright {

namespace {

FileReplacement& replacementOf(fi_handle handle)
{
    return *static_cast<FileReplacement*>(handle);
}

// fwrite's contract: the number of whole items written.
unsigned DLL_CALLCONV writeItems(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    // Multiplying in 64 bits keeps the byte count from wrapping: 65536 items of 65536 bytes would
    // be 2^32 bytes, which an unsigned cannot hold.
    const qint64 bytes = qint64(size) * qint64(count);
    return replacementOf(handle).write(static_cast<const char*>(buffer), bytes) ? count : 0;
}

// The encoders only write; a read would mean a plug-in that is not ours to call.
unsigned DLL_CALLCONV readNothing(void*, unsigned, unsigned, fi_handle)
{
    return 0;
}

int DLL_CALLCONV seekTo(fi_handle handle, long offset, int origin)
{
    // Like fseek, FreeImage expects 0 on success and nonzero on failure.
    return replacementOf(handle).seek(offset, origin) ? 0 : -1;
}

long DLL_CALLCONV tellPosition(fi_handle handle)
{
    return long(replacementOf(handle).position());
}

} // namespace

bool writeBitmap(FileReplacement& replacement, FREE_IMAGE_FORMAT format, FIBITMAP* bitmap)
{
    FreeImageIO io{readNothing, writeItems, seekTo, tellPosition};
    const bool encoded = FreeImage_SaveToHandle(format, bitmap, &io, &replacement, 0);
    // Checking the replacement's failure as well means a write that failed still counts as
    // failure, even when the encoder reports success.
    return encoded && !replacement.failure();
}

std::optional<QByteArray> encodeBitmap(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, int flags)
{
    const MemoryStreamHandle stream(FreeImage_OpenMemory());
    if (!stream || !FreeImage_SaveToMemory(format, bitmap, stream.get(), flags))
        return std::nullopt;
    BYTE* data = nullptr;
    DWORD size = 0;
    // A QByteArray holds at most 2 GiB.
    if (!FreeImage_AcquireMemory(stream.get(), &data, &size) || size > DWORD(std::numeric_limits<int>::max()))
        return std::nullopt;
    // QByteArray's (data, size) constructor copies the bytes; this is needed because data points
    // into the memory stream.
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

} // namespace Cellwright
