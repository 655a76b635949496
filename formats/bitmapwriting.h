#pragma once

#include <FreeImage.h>
#include <QByteArray>

#include <optional>

namespace Cellwright {

class FileReplacement;

// Encodes `bitmap` in `format` into the replacement's temporary file through
// its checked writes. FreeImage's own file saving does not notice a short
// write, so a full disk would pass for success; here every write is checked
// and the replacement remembers the first one that failed. True when
// FreeImage finished encoding and every byte was written.
bool writeBitmap(FileReplacement& replacement, FREE_IMAGE_FORMAT format, FIBITMAP* bitmap);

// Encodes `bitmap` in `format` with FreeImage's save `flags` into memory: the
// bytes a file would hold. Nothing when FreeImage could not encode it.
std::optional<QByteArray> encodeBitmap(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, int flags);

} // namespace Cellwright
