#pragma once

#include <FreeImage.h>
#include <memory>

namespace Cellwright {

// Owning handles for FreeImage's C objects, so every return path unloads them.
struct BitmapUnloader {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
struct MemoryStreamCloser {
    void operator()(FIMEMORY* stream) const { FreeImage_CloseMemory(stream); }
};

using BitmapHandle = std::unique_ptr<FIBITMAP, BitmapUnloader>;
using MemoryStreamHandle = std::unique_ptr<FIMEMORY, MemoryStreamCloser>;

} // namespace Cellwright
