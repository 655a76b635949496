#include "platform/heapreuse.h"

#include <malloc.h>

namespace Cellwright {

namespace {

// Blocks up to this size come from the heap rather than a mapping of their
// own: large enough for a frame-sized bitmap and the PNG encoder's buffers.
constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
// Free memory at the top of a heap is given back only beyond this much.
constexpr int kKeptFreeHeap = 128 * 1024 * 1024;

} // namespace

void keepFreedHeapForReuse()
{
    ::mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    ::mallopt(M_TRIM_THRESHOLD, kKeptFreeHeap);
}

} // namespace Cellwright
