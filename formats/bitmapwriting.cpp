#include "formats/bitmapwriting.h"

#include "formats/filereplacement.h"

namespace Cellwright {

namespace {

FileReplacement& replacementOf(fi_handle handle)
{
    return *static_cast<FileReplacement*>(handle);
}

// fwrite's contract: the number of whole items written.
unsigned DLL_CALLCONV writeItems(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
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
    return encoded && !replacement.failure();
}

} // namespace Cellwright
