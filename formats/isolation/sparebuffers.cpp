/*
 * Keeps per-thread spare pixel and palette buffers sized like the last picture seen. ready() takes
 * the prepared next spare when it is big enough and otherwise makes one; prepareNext() makes the
 * following spare while the decoder works. handOver() gives the filled spares to an image and
 * promotes the next one. expect() changes the size of later spares.
 */
#include "formats/isolation/sparebuffers.h"

#include <algorithm>

namespace Cellwright::Isolation {

namespace {

// A 64 x 64 colour sprite until a picture says otherwise.
constexpr long long kFirstPixelBytes = 64 * 64 * 4;
// Larger pictures take the second exchange: its cost is small beside their
// decoding, and keeping spares that large would hold memory for nothing.
constexpr long long kLargestSpare = 1024 * 1024 * 4;
// Room for a palette of 256 four-byte entries.
constexpr long long kPaletteBytes = 256 * 4;

std::unique_ptr<Buffer> makeBuffer(long long size)
{
    auto buffer = std::make_unique<Buffer>(size);
    // A buffer without memory becomes a null spare, so pixelBytes() reports 0 and no descriptor is
    // sent for it.
    if (!buffer->hasMemory())
        return nullptr;
    return buffer;
}

} // namespace

SpareBuffers::SpareBuffers() : mExpectedPixelBytes(kFirstPixelBytes) {}

SpareBuffers& SpareBuffers::forThisThread()
{
    static thread_local SpareBuffers spares;
    return spares;
}

void SpareBuffers::ready()
{
    // Only a missing or too-small spare is replaced; a larger one stays, so smaller pictures reuse
    // it.
    if (!mPixels || mPixels->getSize() < mExpectedPixelBytes) {
        if (mNextPixels && mNextPixels->getSize() >= mExpectedPixelBytes)
            mPixels = std::move(mNextPixels);
        else
            mPixels = makeBuffer(mExpectedPixelBytes);
    }
    if (mExpectPalette && !mPalette)
        mPalette = makeBuffer(kPaletteBytes);
}

std::vector<int> SpareBuffers::descriptors() const
{
    std::vector<int> files;
    // A palette is sent only together with pixels, matching paletteBytes(), which reports 0
    // without a pixel spare.
    if (mPixels) {
        files.push_back(mPixels->fileDescriptor());
        if (mPalette)
            files.push_back(mPalette->fileDescriptor());
    }
    return files;
}

long long SpareBuffers::pixelBytes() const
{
    return mPixels ? mPixels->getSize() : 0;
}

long long SpareBuffers::paletteBytes() const
{
    return mPixels && mPalette ? mPalette->getSize() : 0;
}

void SpareBuffers::prepareNext()
{
    if (!mNextPixels || mNextPixels->getSize() < mExpectedPixelBytes)
        mNextPixels = makeBuffer(mExpectedPixelBytes);
}

void SpareBuffers::expect(const Image::BitmapLayout& layout)
{
    // Pixel sizes above kLargestSpare leave the expected size unchanged: a 2048 x 2048 picture at
    // 4 bytes a pixel needs 16 MiB and keeps the previous size.
    if (layout.pixelBytes > 0 && layout.pixelBytes <= kLargestSpare)
        mExpectedPixelBytes = layout.pixelBytes;
    mExpectPalette = layout.paletteBytes > 0;
}

bool SpareBuffers::handOver(Image& image, const Image::BitmapLayout& layout)
{
    if (!mPixels || (layout.paletteBytes > 0 && !mPalette))
        return false;
    Buffer noPalette;
    if (!image.adoptPixels(layout, *mPixels, mPalette ? *mPalette : noPalette))
        return false;
    // What came back are the image's own empty buffers.
    mPixels = std::move(mNextPixels);
    // The palette spare is dropped only when this layout used one; ready() makes another while a
    // palette is expected.
    if (layout.paletteBytes > 0)
        mPalette.reset();
    return true;
}

} // namespace Cellwright::Isolation
