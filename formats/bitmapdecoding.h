#pragma once

#include "formats/freeimagehandles.h"

#include <QString>

namespace Cellwright {

// The largest pictures the program decodes: 16-bit sides, as an Image holds,
// and at most 100 megapixels (400 MB of pixels), far beyond any sprite sheet.
constexpr unsigned int kMaxPictureSide = 0xFFFF;
constexpr unsigned long long kMaxPictureArea = 100'000'000ULL;
bool isOversized(unsigned width, unsigned height);

// Whether a file's first bytes belong to a format that FreeImage hands to a
// maintained system library that stands up to malformed files (PNG, JPEG,
// WebP). Everything else, FreeImage's own decoders and OpenEXR (whose header
// reader hangs and allocates gigabytes on fuzzed files), must not run inside
// the program.
bool isLibraryDecodedContent(const unsigned char* data, long long size);
bool isLibraryDecodedFormat(FREE_IMAGE_FORMAT format);

// One file decoded as far as FreeImage goes. Reports nothing: the caller
// decides what the user hears, in this process or in a decoder process.
struct FileDecode
{
    enum class Outcome {
        Unread,        // nothing came of the file (missing, empty, unknown, undecodable)
        FileTooLarge,  // over the 4 GiB a memory stream can hold
        Oversized,     // the picture's sides or area are over the limits; width and height tell
        Isolate,       // the content needs a decoder process (only when asked to stay safe)
        Decoded,       // bitmap holds the picture; null for a GIF that gave none
    };
    Outcome outcome = Outcome::Unread;
    // FreeImage's format for the content, once the content could be looked at.
    bool formatDetected = false;
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    unsigned width = 0;
    unsigned height = 0;
    BitmapHandle bitmap;
};

// Whether the converter sends foreign content to a decoder process (the
// default). Benchmarks switch it off to measure what decoding everything in
// this process would cost; the program never does.
void setDecoderProcessUsed(bool used);
bool decoderProcessUsed();

// FreeImage reads from memory through a 32-bit length; a larger file would be
// seen truncated, so it is refused instead (FileTooLarge).
constexpr long long kMaxDecodableFileSize = 0xFFFFFFFFLL;

// With `libraryFormatsOnly`, content of any other format is not decoded but
// answered with Isolate.
FileDecode decodeFile(const QString& path, bool libraryFormatsOnly);

// Decodes a file's whole content, `size` bytes at `data` (at most
// kMaxDecodableFileSize), which must stay unchanged meanwhile.
FileDecode decodeContent(unsigned char* data, long long size, bool libraryFormatsOnly);

// FreeImage's reading through an open file descriptor: the handle given with
// it points at the descriptor (an int).
FreeImageIO descriptorReading();

// The size a PNG, JPEG or WebP file declares in its header, read without
// decoding pixels. False for other content, unreadable headers and formats
// whose reader cannot stop after the header: the caller then decodes.
bool readLibraryPictureSize(const QString& path, unsigned& width, unsigned& height);

} // namespace Cellwright
