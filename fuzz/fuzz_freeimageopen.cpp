// Feeds arbitrary bytes, as a file, to FreeImageConverter::open and then
// runs the pixel operations that every decoded picture goes through in the
// program: conversion to QImage, trimming, walks, copies and saving.
#include "formats/freeimageconverter.h"
#include "fuzz/pixelworkout.h"
#include "image/image.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Formats whose FreeImage decoders are known to crash on malformed input;
// they are left to a separate, isolated decoding step, not to this fuzzer.
bool isKnownCrashingDecoder(FREE_IMAGE_FORMAT format)
{
    switch (format) {
    case FIF_PSD:
    case FIF_PICT:
    case FIF_ICO:
    case FIF_RAS:
    case FIF_XBM:
        return true;
    default:
        return false;
    }
}

// Extra formats to leave out, as FreeImage format numbers in
// CELLWRIGHT_FUZZ_SKIP_FORMATS (comma separated): for decoders found crashing
// by a run, so the run can go on into our own code.
bool isSkippedByEnvironment(FREE_IMAGE_FORMAT format)
{
    static const QList<int> skipped = [] {
        QList<int> numbers;
        for (const QByteArray& part : qgetenv("CELLWRIGHT_FUZZ_SKIP_FORMATS").split(','))
            if (bool ok = false; part.toInt(&ok), ok)
                numbers << part.toInt();
        return numbers;
    }();
    return skipped.contains(int(format));
}

// Pictures above this many pixels only repeat what smaller ones show, at a
// cost that would stall the run (and blow its memory limit) on every header
// that claims a huge size.
constexpr unsigned long long kMaxFuzzedPixels = 4ULL * 1024 * 1024;

bool worthDecoding(const uint8_t* data, size_t size)
{
    FIMEMORY* stream = FreeImage_OpenMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size));
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(stream, 0);
    bool worth = !isKnownCrashingDecoder(format) && !isSkippedByEnvironment(format);
    if (worth && format != FIF_UNKNOWN && FreeImage_FIFSupportsNoPixels(format)) {
        FreeImage_SeekMemory(stream, 0, SEEK_SET);
        if (FIBITMAP* header = FreeImage_LoadFromMemory(format, stream, FIF_LOAD_NOPIXELS)) {
            worth = 1ULL * FreeImage_GetWidth(header) * FreeImage_GetHeight(header) <= kMaxFuzzedPixels;
            FreeImage_Unload(header);
        }
    }
    FreeImage_CloseMemory(stream);
    return worth;
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Workspace {
    Workspace()
    {
        qInstallMessageHandler(quiet);
        FreeImage_Initialise();
    }
    QTemporaryDir dir;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Workspace workspace;

    if (!worthDecoding(data, size))
        return 0;

    // GIF is decoded from its path, past the header check above, and a few
    // bytes of it may claim a canvas of hundreds of millions of pixels.
    Cellwright::Fuzz::openAndWorkOut(workspace.dir.path(), reinterpret_cast<const char*>(data),
                                     static_cast<qint64>(size), static_cast<long long>(kMaxFuzzedPixels));
    return 0;
}
