#pragma once

namespace Cellwright {

// The memory of one Buffer: an unnamed temporary file of its own with its
// blocks reserved, mapped whole for reading and writing. The capacity is the
// file's length and the mapping's; it may exceed what the buffer uses.
struct BufferFile
{
    int descriptor = -1;
    unsigned char* data = nullptr;
    long long capacity = 0;
    // Why a file that was asked for could not be made: the system's error
    // number ("No space left on device"); 0 otherwise.
    int error = 0;

    bool isValid() const { return data != nullptr; }
};

namespace BufferFiles {

// A file of at least `size` bytes, every one of them zero: a reused one while
// recycling is on and a spare fits, else a new one in the system temporary
// folder. Invalid when no file can be made, reserved or mapped (a full disk).
BufferFile acquire(long long size);

// Gives a file back and leaves `file` invalid. While recycling is on the file
// is kept for a later acquire; otherwise it is unmapped and closed, which
// removes it.
void release(BufferFile& file);

// Cuts the file and its mapping down to `size` bytes, keeping their contents
// and their place in memory; false, with nothing changed, when it cannot.
bool shrink(BufferFile& file, long long size);

} // namespace BufferFiles

// While at least one of these lives (on any thread), released buffer files
// are kept, up to a bound, and handed to the next buffers that fit instead of
// making new files. Jobs that make and drop a picture per frame (exports,
// trimming) hold one: a new mapping takes a page fault per page on first
// touch and unmapping one flushes address translations, which together cost
// many times more than clearing memory that is already mapped (most of all
// in virtual machines). When the last one ends, the kept files are closed,
// which removes them.
class BufferRecycling
{
public:
    BufferRecycling();
    ~BufferRecycling();
    BufferRecycling(const BufferRecycling&) = delete;
    BufferRecycling& operator=(const BufferRecycling&) = delete;

    // How many released files are kept for reuse right now.
    static int spareCount();
};

} // namespace Cellwright
