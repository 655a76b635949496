#include "image/buffer.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Cellwright {
namespace {

// Gives the file exactly `size` zero bytes with their blocks allocated.
// Dropping the old length first makes the whole new range read as zeros.
// Reserving the blocks (rather than only setting the length) turns a full
// disk into a failed allocation here instead of SIGBUS on a later write.
bool reserveZeroed(int fd, long long size)
{
    if (::ftruncate(fd, 0) != 0)
        return false;
    if (::posix_fallocate(fd, 0, static_cast<off_t>(size)) == 0)
        return true;
    // Give back whatever part was reserved before the failure.
    const int released = ::ftruncate(fd, 0);
    Q_UNUSED(released)
    return false;
}

} // namespace

Buffer::Buffer(long long size)
{
    if (size == 0)
        return;
    mData = static_cast<unsigned char*>(bigMalloc(size));
    mSize = size;
}

Buffer::Buffer(const Buffer& other)
{
    if (other.mSize == 0)
        return;
    mData = static_cast<unsigned char*>(bigMalloc(other.mSize));
    mSize = other.mSize;
    if (mData && other.mData)
        std::memcpy(mData, other.mData, static_cast<size_t>(mSize));
}

Buffer& Buffer::operator=(const Buffer& other)
{
    if (this == &other)
        return *this;
    bigFree(mData);
    mData = static_cast<unsigned char*>(bigMalloc(other.mSize));
    if (mData) {
        mSize = other.mSize;
        if (other.mData)
            std::memcpy(mData, other.mData, static_cast<size_t>(mSize));
    } else {
        mSize = 0;
    }
    return *this;
}

Buffer::~Buffer()
{
    bigFree(mData);
}

void* Buffer::bigMalloc(long long size)
{
    if (size <= 0)
        return nullptr;
    // The first open creates the file; later opens reuse it.
    if (!mFile.isOpen() && !mFile.open())
        return nullptr;
    const int fd = mFile.handle();
    if (fd < 0 || !reserveZeroed(fd, size)) {
        mFile.close();
        return nullptr;
    }
    uchar* data = mFile.map(0, size);
    if (!data)
        mFile.close();
    return data;
}

void Buffer::bigFree(void* data)
{
    if (!data)
        return;
    mFile.unmap(static_cast<uchar*>(data));
    if (data == mData)
        mData = nullptr;
    mFile.close();
}

void Buffer::init(long long size)
{
    if (size == 0)
        return;
    bigFree(mData);
    mData = static_cast<unsigned char*>(bigMalloc(size));
    mSize = size;
}

} // namespace Cellwright
