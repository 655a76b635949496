/*
 * Implements Buffer on top of BufferFiles: every path to memory goes through bigMalloc, which
 * gives back the current file before acquiring a new zeroed one, while callers record mSize beside
 * it. Copies duplicate the bytes into a fresh file, and moves swap file and size.
 */
#include "image/buffer.h"

#include <cstring>
#include <utility>

namespace Cellwright {

Buffer::Buffer(long long size)
{
    if (size == 0)
        return;
    bigMalloc(size);
    mSize = size;
}

Buffer::Buffer(const Buffer& other)
{
    if (other.mSize == 0)
        return;
    bigMalloc(other.mSize);
    mSize = other.mSize;
    // mSize is set even when mapping fails on a full disk, so bytes are copied only when both
    // sides have memory.
    if (hasMemory() && other.hasMemory())
        std::memcpy(mFile.data, other.mFile.data, static_cast<size_t>(mSize));
}

Buffer::Buffer(Buffer&& other) noexcept
{
    // The new buffer starts with no file and size 0, so the swap leaves other empty.
    swap(other);
}

Buffer& Buffer::operator=(const Buffer& other)
{
    if (this == &other)
        return *this;
    // bigMalloc gives back the old file first; on failure, including a source of size 0, this
    // buffer ends without memory and with size 0.
    if (!bigMalloc(other.mSize)) {
        mSize = 0;
        return *this;
    }
    mSize = other.mSize;
    if (other.hasMemory())
        std::memcpy(mFile.data, other.mFile.data, static_cast<size_t>(mSize));
    return *this;
}

Buffer& Buffer::operator=(Buffer&& other) noexcept
{
    if (this != &other) {
        // The old file is given back before the swap, so other ends empty instead of holding it.
        BufferFiles::release(mFile);
        mSize = 0;
        swap(other);
    }
    return *this;
}

Buffer::~Buffer()
{
    BufferFiles::release(mFile);
}

void* Buffer::bigMalloc(long long size)
{
    BufferFiles::release(mFile);
    mFile = BufferFiles::acquire(size);
    return mFile.data;
}

void Buffer::bigFree(void* data)
{
    if (data && data == mFile.data)
        BufferFiles::release(mFile);
}

void Buffer::init(long long size)
{
    if (size == 0)
        return;
    bigMalloc(size);
    mSize = size;
}

bool Buffer::shrinkTo(long long size)
{
    if (!hasMemory() || size <= 0 || size > mSize)
        return false;
    if (!BufferFiles::shrink(mFile, size))
        return false;
    mSize = size;
    return true;
}

void Buffer::swap(Buffer& other) noexcept
{
    std::swap(mFile, other.mFile);
    std::swap(mSize, other.mSize);
}

} // namespace Cellwright
