#pragma once

#include <QTemporaryFile>

#include <cstddef>
#include <memory>
#include <vector>

namespace Cellwright {

// Pixel memory backed by a temporary file of its own, mapped into memory, so
// that the system can page large pictures out. Every buffer, however small,
// is a mapped file; the file disappears with the buffer.
//
// The file's blocks are reserved before it is mapped: a mapping of a sparse
// file would raise SIGBUS on the first write once the disk is full, whereas a
// failed reservation simply leaves the buffer without memory.
class Buffer
{
public:
    explicit Buffer(long long size = 0);
    Buffer(const Buffer& other);
    Buffer& operator=(const Buffer& other);
    ~Buffer();

    // A new zeroed mapping of `size` bytes of this buffer's file, or null. The
    // file is cut back and reserved anew, so earlier mappings of it must have
    // been released first.
    void* bigMalloc(long long size);
    // Releases a mapping obtained from bigMalloc; null does nothing.
    void bigFree(void* data);
    // Replaces the memory by a new zeroed mapping of `size` bytes. A size of 0
    // keeps the current memory. The size is recorded even when mapping fails.
    void init(long long size);
    // Cuts the buffer back to its first `size` bytes, keeping their contents
    // and giving the rest of the file back; false (and nothing changed) when
    // the buffer has no memory or is smaller than `size`.
    bool shrinkTo(long long size);
    // Exchanges memory, file and size with another buffer, so memory written
    // elsewhere can be handed over without copying it.
    void swap(Buffer& other) noexcept;

    // The mapped memory, or null. The pointer is not const because const
    // images still write through it (the float walks write back).
    unsigned char* getData() const { return mData; }
    long long getSize() const { return mSize; }
    bool hasMemory() const { return mData != nullptr; }
    // The open file behind the memory (-1 without memory), for a decoder
    // process that writes pixels straight into this buffer.
    int fileDescriptor() const { return mData ? mFile->handle() : -1; }

private:
    struct Mapping
    {
        void* address;
        std::size_t length;
    };

    // Held by pointer so that buffers can swap files; created on first use.
    std::unique_ptr<QTemporaryFile> mFile;
    unsigned char* mData = nullptr;
    long long mSize = 0;
    // Every live mapping of the file with its length, for munmap.
    std::vector<Mapping> mMappings;
};

} // namespace Cellwright
