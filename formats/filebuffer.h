#pragma once

#include "image/buffer.h"

#include <QString>
#include <QUrl>

namespace Cellwright {

// The whole content of the local file named by `url` in a new buffer; an empty
// buffer when the file is missing, unreadable or empty.
Buffer getBufferFromURL(const QUrl& url);

// The same for a native path. Reads at most `maxSize` bytes: a file that is
// larger, or that changes length while being read, yields an empty buffer.
// `fileSize` receives the length the file reported (0 when it could not be opened).
Buffer readWholeFile(const QString& path, long long maxSize, long long* fileSize = nullptr);

} // namespace Cellwright
