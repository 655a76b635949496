#include "image/buffer.h"

#include "platform/ownedtemporaries.h"

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>

namespace Cellwright {
namespace {

// Gives the file exactly `size` zero bytes with their blocks allocated.
// Dropping the old length first makes the whole new range read as zeros.
// Reserving the blocks (rather than only setting the length) turns a full
// disk into a failed allocation here instead of SIGBUS on a later write.
bool reserveZeroed(QFile& file, long long size)
{
    if (!file.resize(0))
        return false;
    if (::posix_fallocate(file.handle(), 0, static_cast<off_t>(size)) != 0) {
        // Give back whatever part was reserved before the failure.
        file.resize(0);
        return false;
    }
    return true;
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
    for (const Mapping& mapping : mMappings)
        ::munmap(mapping.address, mapping.length);
}

void* Buffer::bigMalloc(long long size)
{
    if (size <= 0)
        return nullptr;
    if (!mFile)
        mFile = std::make_unique<QTemporaryFile>(OwnedTemporaries::locationTemplate());
    // The first open creates the file; later opens reuse it.
    if (!mFile->isOpen() && !mFile->open())
        return nullptr;
    if (!reserveZeroed(*mFile, size)) {
        mFile->close();
        return nullptr;
    }
    void* data = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, mFile->handle(), 0);
    if (data == MAP_FAILED) {
        mFile->close();
        return nullptr;
    }
    mMappings.push_back({data, static_cast<size_t>(size)});
    return data;
}

void Buffer::bigFree(void* data)
{
    if (!data)
        return;
    const auto mapping =
        std::find_if(mMappings.begin(), mMappings.end(), [data](const Mapping& m) { return m.address == data; });
    if (mapping != mMappings.end()) {
        ::munmap(mapping->address, mapping->length);
        mMappings.erase(mapping);
    }
    if (data == mData)
        mData = nullptr;
    if (mFile)
        mFile->close();
}

void Buffer::init(long long size)
{
    if (size == 0)
        return;
    bigFree(mData);
    mData = static_cast<unsigned char*>(bigMalloc(size));
    mSize = size;
}

bool Buffer::shrinkTo(long long size)
{
    if (!mData || size <= 0 || size > mSize)
        return false;
    if (size == mSize)
        return true;
    const auto mapping =
        std::find_if(mMappings.begin(), mMappings.end(), [this](const Mapping& m) { return m.address == mData; });
    if (mapping == mMappings.end() || !mFile->resize(size))
        return false;
    // Shrinking a mapping never moves it; pages past the new end are dropped.
    void* shrunk = ::mremap(mapping->address, mapping->length, static_cast<size_t>(size), 0);
    if (shrunk != MAP_FAILED)
        mapping->length = static_cast<size_t>(size);
    mSize = size;
    return true;
}

void Buffer::swap(Buffer& other) noexcept
{
    std::swap(mFile, other.mFile);
    std::swap(mData, other.mData);
    std::swap(mSize, other.mSize);
    std::swap(mMappings, other.mMappings);
}

} // namespace Cellwright
