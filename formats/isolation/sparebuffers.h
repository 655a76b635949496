#pragma once

#include "image/buffer.h"
#include "image/image.h"

#include <memory>
#include <vector>

namespace Cellwright::Isolation {

// Pixel buffers made before a picture is decoded, so the decoder process can
// write the pixels in the same exchange that asks for the picture instead of
// waiting for the caller to size the image's buffers first. A spare that
// receives pixels becomes the image's buffer; the next spare is made while
// the decoder works. Spares are sized like the last picture seen, which for
// a run of sprite frames is the size of every frame.
class SpareBuffers
{
public:
    // The spares of the calling thread.
    static SpareBuffers& forThisThread();

    // Makes sure spares of the expected sizes exist.
    void ready();
    // The files to send with a request, pixels first, and their sizes.
    std::vector<int> descriptors() const;
    long long pixelBytes() const;
    long long paletteBytes() const;
    // Makes the spare that follows the one in use; meant for the time the
    // decoder spends decoding.
    void prepareNext();
    // Sizes later spares for pictures like this one.
    void expect(const Image::BitmapLayout& layout);
    // Gives the image the spares the decoder wrote its pixels into; false
    // when they do not hold the layout.
    bool handOver(Image& image, const Image::BitmapLayout& layout);

private:
    std::unique_ptr<Buffer> mPixels;
    std::unique_ptr<Buffer> mPalette;
    std::unique_ptr<Buffer> mNextPixels;
    long long mExpectedPixelBytes;
    bool mExpectPalette = false;

    SpareBuffers();
};

} // namespace Cellwright::Isolation
