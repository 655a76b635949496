#include "formats/filebuffer.h"

#include <QDir>
#include <QFile>
#include <limits>

namespace Cellwright {

bool readWholeFile(const QString& path, long long maxSize, Buffer& into)
{
    into = Buffer();
    QFile file(path);
    const long long size = file.open(QIODevice::ReadOnly) ? file.size() : 0;
    if (size <= 0 || size > maxSize)
        return false;
    into.init(size);
    if (!into.hasMemory())
        return false;
    // A file that shrank since size() was taken must not pass for a whole one:
    // the decoder would read the zeroed tail as image data.
    if (file.read(reinterpret_cast<char*>(into.getData()), size) != size) {
        into = Buffer();
        return false;
    }
    return true;
}

Buffer getBufferFromURL(const QUrl& url)
{
    Buffer content;
    readWholeFile(QDir::toNativeSeparators(url.toLocalFile()), std::numeric_limits<long long>::max(), content);
    return content;
}

FileContent::FileContent(const QString& path, long long maxSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    mFileSize = file.size();
    if (mFileSize <= 0 || mFileSize > maxSize)
        return;
    if (mFileSize > kHeapLimit) {
        file.close();
        readWholeFile(path, maxSize, mLarge);
        return;
    }
    mSmall = file.read(mFileSize);
    if (mSmall.size() != mFileSize)
        mSmall.clear();
}

unsigned char* FileContent::data() const
{
    if (!mSmall.isEmpty())
        return reinterpret_cast<unsigned char*>(const_cast<char*>(mSmall.constData()));
    return mLarge.getData();
}

long long FileContent::size() const
{
    return !mSmall.isEmpty() ? mSmall.size() : mLarge.getSize();
}

} // namespace Cellwright
