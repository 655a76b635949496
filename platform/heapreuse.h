#pragma once

namespace Cellwright {

// Tells the C library to keep memory that the program frees for its next
// allocations instead of handing it back to the system at once. Exports and
// the trimming service allocate and free the same few blocks per frame
// (decoder and encoder state, FreeImage bitmaps); handed back and taken anew
// each time, every round trip costs page faults and, with worker threads
// running, address-translation flushes on every processor. Call once, first
// thing in the process.
void keepFreedHeapForReuse();

} // namespace Cellwright
