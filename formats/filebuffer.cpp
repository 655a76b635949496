/*
 * Reads whole files for decoding and refuses empty files, files over the size limit and short
 * reads. readWhole fills a Buffer and empties it again on any failure. readWholeFile and
 * getBufferFromURL wrap it for a path or a URL, the latter with no size limit. FileContent keeps
 * files up to kHeapLimit in a QByteArray and larger ones in a Buffer, and answers from whichever
 * of the two holds data.
 */
#include "formats/filebuffer.h"

#include "formats/inputfile.h"

#include <QDir>
#include <limits>

namespace Cellwright {

namespace {

bool readWhole(InputFile& file, long long maxSize, Buffer& into)
{
    // Reset first, so that every false return leaves `into` empty rather than holding an earlier
    // file.
    into = Buffer();
    const long long size = file.isOpen() ? file.size() : 0;
    if (size <= 0 || size > maxSize)
        return false;
    into.init(size);
    if (!into.hasMemory())
        return false;
    // A file that shrank since its size was taken must not pass for a whole
    // one: the decoder would read the zeroed tail as image data.
    if (file.read(reinterpret_cast<char*>(into.getData()), size) != size) {
        into = Buffer();
        return false;
    }
    return true;
}

} // namespace

bool readWholeFile(const QString& path, long long maxSize, Buffer& into)
{
    InputFile file(path);
    return readWhole(file, maxSize, into);
}

Buffer getBufferFromURL(const QUrl& url)
{
    Buffer content;
    readWholeFile(QDir::toNativeSeparators(url.toLocalFile()), std::numeric_limits<long long>::max(), content);
    return content;
}

FileContent::FileContent(InputFile& file, long long maxSize)
{
    if (!file.isOpen())
        return;
    mFileSize = file.size();
    if (mFileSize <= 0 || mFileSize > maxSize)
        return;
    // Example: a 100 MB file is over 64 MB and goes to the Buffer; readWhole takes the size again
    // and checks it itself.
    if (mFileSize > kHeapLimit) {
        readWhole(file, maxSize, mLarge);
        return;
    }
    mSmall = file.read(mFileSize);
    // A short read clears mSmall, so data() and size() fall back to mLarge, which holds nothing
    // here.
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
