#pragma once

#include "image/buffer.h"
#include "image/type.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// FreeImage's bitmap handle; only setBitmap takes one.
struct FIBITMAP;

namespace Cellwright {

// The program's picture. Pixels live in a file-backed Buffer; the buffer stores
// the bottom row first (storage coordinates) while iteration, trimming, the
// QRect forms and the QImage conversion use picture coordinates (top row
// first). Decoded RGBA_U8 pictures hold blue, green, red, alpha per pixel.
class Image
{
public:
    // The picture coordinates of one pixel.
    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    // A box: minimum x, minimum y, maximum x, maximum y.
    struct Aabb
    {
        float minX = 0.0f;
        float minY = 0.0f;
        float maxX = 0.0f;
        float maxY = 0.0f;
    };

    // The editable channels c0..c3 of one pixel, each from 0 to 1; edits are
    // written back when the callback returns true. Returning false stops the walk.
    using PixelFunction = std::function<bool(const Point& point, float& c0, float& c1, float& c2, float& c3)>;
    // One pixel as a read-only 32-bit word (bytes 0..3 in bits 0..31).
    using Pixel32Function = std::function<bool(const Point& point, unsigned int value)>;

    // The largest width or height an image can have.
    static constexpr unsigned int maxSide = 0xFFFF;

    Image(unsigned short width, unsigned short height, unsigned char depth, Type type);
    Image(const Image& other) = default;
    Image& operator=(const Image& other) = default;
    ~Image() = default;

    // Storage type only; the loader sets the source type itself first.
    void setFormat(Type type) { mType = type; }
    Type getType() const { return mType; }
    Type getSourceType() const { return mSourceType; }
    void setSourceType(Type type) { mSourceType = type; }

    int getWidth() const { return static_cast<int>(mBounds.maxX - mBounds.minX); }
    int getHeight() const { return static_cast<int>(mBounds.maxY - mBounds.minY); }
    const Aabb& getBounds() const { return mBounds; }
    unsigned char getDepth() const { return mDepth; }

    // Red, green and blue from 0 to 1; `clear` paints with it.
    void setBackgroundColor(float red, float green, float blue);
    float getBackgroundRed() const { return mBackground[0]; }
    float getBackgroundGreen() const { return mBackground[1]; }
    float getBackgroundBlue() const { return mBackground[2]; }

    // Pixel and palette memory (null without memory). Rows follow each other
    // without gaps, bottom row first; palette entries are red, green, blue, alpha.
    unsigned char* getData() const { return mPixels.getData(); }
    long long getDataSize() const { return mPixels.getSize(); }
    unsigned char* getPalette() const { return mPalette.getData(); }
    long long getPaletteSize() const { return mPalette.getSize(); }
    const Buffer& getPixelBuffer() const { return mPixels; }
    const Buffer& getPaletteBuffer() const { return mPalette; }

    bool isEmpty() const { return !mPixels.hasMemory(); }
    int countPixels() const;
    // Whether the file the pixels came from had an alpha channel (or a palette).
    bool hadAlpha() const;
    // Fills the pixel buffer with the background colour at alpha 0.
    void clear();

    // Takes over the pixels of a FreeImage bitmap; the storage and source
    // types are set first. A bitmap wider or taller than maxSide is refused:
    // the image becomes empty and the result is false.
    bool setBitmap(const FIBITMAP* bitmap);

    // What setBitmap makes of a bitmap for a storage type, without taking the
    // pixels: the split lets another process write them (safe decoding).
    struct BitmapLayout
    {
        unsigned int width = 0;
        unsigned int height = 0;
        Type type = Type::RGBA_U8;
        long long pixelBytes = 0;
        long long paletteBytes = 0;
    };
    // Null for a missing or oversized bitmap. Types without a pixel layout
    // keep their zero-filled pixels: no bytes are written for them.
    static std::optional<BitmapLayout> bitmapLayout(const FIBITMAP* bitmap, Type storageType);
    // Sizes the image and its buffers for `layout`; false when memory could not be had.
    bool allocateFor(const BitmapLayout& layout);
    // Sizes the image for `layout` and takes over buffers that already hold
    // its pixels (and palette), cut back to the layout's sizes; the image's
    // old buffers go to the arguments. False, with nothing taken, when a
    // buffer is smaller than the layout needs.
    bool adoptPixels(const BitmapLayout& layout, Buffer& pixels, Buffer& palette);
    // Writes a bitmap's pixels (and palette) in the layout's form into memory
    // of the layout's sizes.
    static bool writeBitmapPixels(const FIBITMAP* bitmap, const BitmapLayout& layout, unsigned char* pixels,
                                  unsigned char* palette);

    // The picture as a non-premultiplied ARGB32 QImage; null when empty or unsupported.
    operator QImage() const;

    bool operator==(const Image& other) const;
    bool operator!=(const Image& other) const { return !(*this == other); }

    // Pixel walks in picture order (imageiteration.cpp). False when the image
    // is empty, the callback is empty or the type is not understood.
    bool forEach(const PixelFunction& fn) const;
    bool forEach(const QRect& rect, const PixelFunction& fn) const;
    bool forEach32(const Pixel32Function& fn) const;
    bool forEach32(const QRect& rect, const Pixel32Function& fn) const;
    // The same walks on a thread of their own; the caller keeps the image
    // alive and unchanged until it has joined the returned thread.
    std::unique_ptr<std::thread> forEachAsync(const PixelFunction& fn) const;
    std::unique_ptr<std::thread> forEachAsync(const QRect& rect, const PixelFunction& fn) const;
    std::unique_ptr<std::thread> forEach32Async(const Pixel32Function& fn) const;
    std::unique_ptr<std::thread> forEach32Async(const QRect& rect, const Pixel32Function& fn) const;
    void fill(float c0, float c1, float c2, float c3);
    // Exchanges bytes 0 and 2 of every pixel (palette entries for indexed pictures).
    void swapRnB();

    // Content analysis (imagetrim.cpp). Boxes hold inclusive picture coordinates;
    // a box whose minimum exceeds its maximum means no content.
    bool isAlpha(const QRect& rect) const;
    unsigned int getChromaKey(const QRect& rect) const;
    Aabb trim(const QRect& rect) const;
    static Aabb multiTrim(const QRect& rect, const std::vector<std::shared_ptr<Image>>& images);
    static std::vector<Aabb> multiTrimVector(const QRect& rect, const std::vector<std::shared_ptr<Image>>& images);
    bool isBlank() const;
    // The box that trimming starts from and returns when nothing counts as content.
    static Aabb emptyBox();

    // Rectangle copy and blit in storage coordinates (imagecopy.cpp).
    std::shared_ptr<Image> copyRect(unsigned short x, unsigned short y, unsigned short width,
                                    unsigned short height) const;
    // The same for a rectangle in picture coordinates.
    std::shared_ptr<Image> copyRect(const QRect& rect) const;
    void blitRect(unsigned short x, unsigned short y, const Image& source);
    // blitRect(x, y, *source.copyRect(rect)) without the copy in between.
    void blitRect(unsigned short x, unsigned short y, const Image& source, const QRect& rect);

private:
    // Whether the pixel buffer is large enough for the storage type's layout
    // at the current size; operations treat a smaller buffer as unsupported.
    bool hasLayout() const;
    // The 256-entry palette, or null when the palette buffer is missing or short.
    const unsigned char* paletteEntries() const;
    void extendBox(Aabb& box, const QRect& rect) const;
    void releasePixels();

    Buffer mPalette;
    Buffer mPixels;
    Type mType;
    Type mSourceType;
    Aabb mBounds;
    unsigned char mDepth;
    float mBackground[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace Cellwright
