#include "formats/filebuffer.h"

#include <QDir>
#include <QFile>
#include <limits>

namespace Cellwright {

Buffer readWholeFile(const QString& path, long long maxSize, long long* fileSize)
{
    Buffer buffer;
    QFile file(path);
    const long long size = file.open(QIODevice::ReadOnly) ? file.size() : 0;
    if (fileSize)
        *fileSize = size;
    if (size <= 0 || size > maxSize)
        return buffer;

    buffer.init(size);
    if (!buffer.hasMemory())
        return buffer;
    // A file that shrank since size() was taken must not pass for a whole one:
    // the decoder would read the zeroed tail as image data.
    if (file.read(reinterpret_cast<char*>(buffer.getData()), size) != size)
        buffer = Buffer();
    return buffer;
}

Buffer getBufferFromURL(const QUrl& url)
{
    return readWholeFile(QDir::toNativeSeparators(url.toLocalFile()), std::numeric_limits<long long>::max());
}

} // namespace Cellwright
