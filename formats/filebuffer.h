#pragma once

#include "image/buffer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Cellwright {

class InputFile;

// The whole content of the local file named by `url` in a new buffer; an empty
// buffer when the file is missing, unreadable or empty.
Buffer getBufferFromURL(const QUrl& url);

// Reads the whole file at a native path into `into`. Refuses (false, `into`
// left without memory) a file larger than `maxSize`, an empty one, one that
// changes length while being read, and anything but a regular file.
bool readWholeFile(const QString& path, long long maxSize, Buffer& into);

// The content of a file for decoding. Small files, which are nearly all
// pictures, are read into ordinary memory: a file-backed buffer costs a
// temporary file of its own, which takes ten times longer than decoding a
// sprite. Larger files go to a file-backed buffer, so they can be paged out.
class FileContent
{
public:
    static constexpr long long kHeapLimit = 64LL * 1024 * 1024;

    // Reads `file` from its current offset.
    FileContent(InputFile& file, long long maxSize);

    // Null when the file could not be read whole (missing, empty, too large, shrinking).
    unsigned char* data() const;
    long long size() const;
    // The length the file reported, even when it was not read.
    long long fileSize() const { return mFileSize; }

private:
    QByteArray mSmall;
    Buffer mLarge;
    long long mFileSize = 0;
};

} // namespace Cellwright
