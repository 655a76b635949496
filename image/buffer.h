#pragma once

#include "image/bufferfile.h"

namespace Cellwright {

// Pixel memory backed by a temporary file of its own, mapped into memory, so
// that the system can page large pictures out. Every buffer, however small,
// is a mapped file; the file has no name and disappears with the buffer (or,
// while BufferRecycling is on, is cleared and handed to a later buffer).
//
// The file's blocks are reserved before it is mapped: a mapping of a sparse
// file would raise SIGBUS on the first write once the disk is full, whereas a
// failed reservation simply leaves the buffer without memory.
class Buffer
{
public:
    explicit Buffer(long long size = 0);
    Buffer(const Buffer& other);
    Buffer(Buffer&& other) noexcept;
    Buffer& operator=(const Buffer& other);
    Buffer& operator=(Buffer&& other) noexcept;
    ~Buffer();

    // Replaces the buffer's memory by a new zeroed mapping of `size` bytes and
    // returns it, or null; the recorded size is left to the caller.
    void* bigMalloc(long long size);
    // Releases the memory obtained from bigMalloc; null, or any other
    // address, does nothing.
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
    unsigned char* getData() const { return mFile.data; }
    long long getSize() const { return mSize; }
    bool hasMemory() const { return mFile.isValid(); }
    // Why the memory last asked for could not be had: the system's error
    // number; 0 when the buffer has memory or was never given a size.
    int failure() const { return mFile.error; }
    // The open file behind the memory (-1 without memory), for a decoder
    // process that writes pixels straight into this buffer.
    int fileDescriptor() const { return mFile.isValid() ? mFile.descriptor : -1; }

private:
    BufferFile mFile;
    long long mSize = 0;
};

} // namespace Cellwright
