#include "formats/freeimageconverter.h"

#include "app/errorreporting.h"
#include "formats/bitmapfromimage.h"
#include "formats/decodedimage.h"
#include "formats/filebuffer.h"
#include "formats/filereplacement.h"
#include "formats/freeimagehandles.h"
#include "formats/getfic.h"
#include "image/image.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstring>

namespace Cellwright {

namespace {

// FreeImage reads from memory through a 32-bit length; a larger file would be
// seen truncated, so it is refused instead.
constexpr long long kMaxMemoryStreamSize = 0xFFFFFFFFLL;

QString translated(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

QString nativePath(const QUrl& url)
{
    return QDir::toNativeSeparators(url.toLocalFile());
}

bool isOversized(unsigned width, unsigned height)
{
    return width > Image::maxSide || height > Image::maxSide;
}

enum class Header { Unchecked, Read, Unreadable };

// The size a file declares in its header, for formats whose FreeImage reader
// can stop after the header. Leaves the stream at its start.
Header readDeclaredSize(FREE_IMAGE_FORMAT format, FIMEMORY* stream, unsigned& width, unsigned& height)
{
    if (!FreeImage_FIFSupportsNoPixels(format))
        return Header::Unchecked;
    const BitmapHandle header(FreeImage_LoadFromMemory(format, stream, FIF_LOAD_NOPIXELS));
    FreeImage_SeekMemory(stream, 0, SEEK_SET);
    if (!header)
        return Header::Unreadable;
    width = FreeImage_GetWidth(header.get());
    height = FreeImage_GetHeight(header.get());
    return Header::Read;
}

// The writable FreeImage format for a file name, from its extension.
FREE_IMAGE_FORMAT getFIF(const char* path)
{
    const Supported writable = getFIC()->supports(false);
    const char* end = path + std::strlen(path);
    const char* dot = end;
    while (dot != path && *(dot - 1) != '.') {
        if (*(dot - 1) == '/')
            return FIF_UNKNOWN;
        --dot;
    }
    if (dot == path)
        return FIF_UNKNOWN;
    const QString extension = QString::fromUtf8(dot, int(end - dot)).toLower();
    for (const auto& format : writable)
        if (format->getExt() == extension)
            return static_cast<FREE_IMAGE_FORMAT>(format->getMediaFormat());
    return FIF_UNKNOWN;
}

} // namespace

FreeImageConverter::FreeImageConverter() = default;

FreeImageConverter::~FreeImageConverter() = default;

Supported FreeImageConverter::supports(bool all) const
{
    return Supported{
        std::make_shared<Supported::PNG>(),   std::make_shared<Supported::JPG>(),
        std::make_shared<Supported::JPEG>(),  std::make_shared<Supported::TARGA>(),
        std::make_shared<Supported::BMP>(),   std::make_shared<Supported::CUT>(),
        std::make_shared<Supported::DDS>(),   std::make_shared<Supported::EXR>(),
        std::make_shared<Supported::ICO>(),   std::make_shared<Supported::LBM>(),
        std::make_shared<Supported::JNG>(),   std::make_shared<Supported::KOALA>(),
        std::make_shared<Supported::MNG>(),   std::make_shared<Supported::PCD>(),
        std::make_shared<Supported::PCX>(),   std::make_shared<Supported::PFM>(),
        std::make_shared<Supported::PICT>(),  std::make_shared<Supported::PSD>(),
        std::make_shared<Supported::RAS>(),   std::make_shared<Supported::SGI>(),
        std::make_shared<Supported::WBMP>(),  std::make_shared<Supported::WEBP>(),
        std::make_shared<Supported::XBM>(),   std::make_shared<Supported::XPM>(),
    }.filtered(all);
}

void FreeImageConverter::open(const QUrl& newUrl)
{
    if (newUrl == url)
        return;
    url = newUrl;

    const QString path = nativePath(newUrl);
    const FileContent content(path, kMaxMemoryStreamSize);
    if (!content.data()) {
        if (content.fileSize() > kMaxMemoryStreamSize)
            reportError(translated("Image File Too Large"),
                        translated("Could not open ") + path + translated(": the file is larger than 4 GiB"));
        return;
    }

    MemoryStreamHandle stream(FreeImage_OpenMemory(content.data(), static_cast<DWORD>(content.size())));
    if (!stream)
        return;
    format = FreeImage_GetFileTypeFromMemory(stream.get(), 0);

    if (format != FIF_GIF && !FreeImage_FIFSupportsReading(format))
        return;

    // Refuse a picture that claims an oversized side before decoding it: the
    // decoder would first allocate memory for all of its pixels, gigabytes
    // for a header of a few bytes that lies.
    unsigned width = 0;
    unsigned height = 0;
    const Header header = readDeclaredSize(format, stream.get(), width, height);
    if (header == Header::Read && isOversized(width, height)) {
        refuseOversized(path, width, height);
        return;
    }
    // A header FreeImage cannot read means a file it cannot decode; trying
    // anyway would only repeat its error message to the user.
    if (header == Header::Unreadable && format != FIF_GIF)
        return;

    BitmapHandle bitmap;
    if (format == FIF_GIF) {
        // FreeImage's GIF reader needs its own file access; the memory copy goes unused.
        stream.reset();
        bitmap.reset(FreeImage_Load(FIF_GIF, QFile::encodeName(path).constData(), 0));
    } else {
        bitmap.reset(FreeImage_LoadFromMemory(format, stream.get(), 0));
        if (!bitmap)
            return;
    }

    width = bitmap ? FreeImage_GetWidth(bitmap.get()) : 0;
    height = bitmap ? FreeImage_GetHeight(bitmap.get()) : 0;
    if (isOversized(width, height)) {
        refuseOversized(path, width, height);
        return;
    }

    image = decodedImage(bitmap.get(), static_cast<unsigned short>(width), static_cast<unsigned short>(height));
}

void FreeImageConverter::save(const QUrl& targetUrl, const Image& source,
                              const std::optional<unsigned int>& bitDepth) const
{
    const QString path = nativePath(targetUrl);
    const QByteArray encodedPath = QFile::encodeName(path);

    if (bitDepth && *bitDepth != 8 && *bitDepth != 24 && *bitDepth != 32) {
        reportError(translated("Unsupported Save Bit Depth"), translated("Could not save ") + path
                                                                  + translated(" with bit depth ")
                                                                  + QString::number(*bitDepth));
        return;
    }

    const FREE_IMAGE_FORMAT saveFormat = getFIF(encodedPath.constData());
    if (saveFormat == FIF_UNKNOWN) {
        reportError(translated("Save Error Unknown Format"), translated("Could not find format from ") + path);
        QTextStream(stdout) << "Error saving " << path << Qt::endl;
        return;
    }

    const QString noSourceTitle = translated("Save Error Could Create Source");
    const QString noSourceText = translated("Could not create source from ") + path;
    BitmapHandle bitmap;
    if (bitDepth && *bitDepth == 8) {
        if (source.getType() != Type::RGBA_U8 || !holdsPixelsFor(source, 4)) {
            reportError(noSourceTitle, noSourceText);
            return;
        }
        bitmap = greyBitmapFrom(source);
    } else {
        std::unique_ptr<Image> converted;
        if (bitDepth && unsigned(bitsPerPixel(source.getType())) != *bitDepth) {
            converted = std::make_unique<Image>(static_cast<unsigned short>(source.getWidth()),
                                                static_cast<unsigned short>(source.getHeight()), 1,
                                                *bitDepth == 24 ? Type::RGB_U8 : Type::RGBA_U8);
            converted->clear();
            converted->blitRect(0, 0, source);
        }
        const Image& chosen = converted ? *converted : source;
        if (chosen.getType() == Type::RGBA_U8 || chosen.getType() == Type::RGB_U8) {
            if (!holdsPixelsFor(chosen, chosen.getType() == Type::RGBA_U8 ? 4 : 3)) {
                reportError(noSourceTitle, noSourceText);
                return;
            }
            bitmap = colourBitmapFrom(chosen);
        }
    }

    // The new file is written completely beside the target and only then
    // renamed over it, so a failure at any point leaves the old file as it was.
    const QString writeErrorTitle = QStringLiteral("FreeImage Save Encounted and Error Saving");
    const QString protectedTitle = QStringLiteral("FreeImage cannot write to a protected dir");
    const QString couldNotSave = QStringLiteral("Could not save ") + path;
    if (!bitmap) {
        reportError(writeErrorTitle, couldNotSave);
        return;
    }
    FileReplacement replacement(path);
    if (!replacement.prepare()) {
        reportError(protectedTitle, couldNotSave);
        return;
    }
    if (!FreeImage_Save(saveFormat, bitmap.get(), QFile::encodeName(replacement.temporaryPath()).constData(), 0)) {
        replacement.discard();
        reportError(writeErrorTitle, couldNotSave);
        return;
    }
    if (!replacement.commit())
        reportError(protectedTitle, couldNotSave);
}

void FreeImageConverter::refuseOversized(const QString& path, unsigned width, unsigned height)
{
    // An Image holds 16-bit sides. Forgetting the earlier picture keeps
    // callers from showing it in place of this one.
    format = FIF_UNKNOWN;
    image.reset();
    reportError(translated("Image Too Large"),
                translated("Could not open ") + path + translated(": the picture is ") + QString::number(width)
                    + QStringLiteral(" x ") + QString::number(height)
                    + translated(" pixels, and pictures can be at most 65535 pixels wide and high"));
}

bool FreeImageConverter::hasFormat() const
{
    return format != FIF_UNKNOWN;
}

std::shared_ptr<Image> FreeImageConverter::getImage() const
{
    return image;
}

void FreeImageConverter::setImage(const Image& newImage)
{
    image = std::make_shared<Image>(newImage);
}

void FreeImageConverter::setImage(Image&& newImage)
{
    image = std::make_shared<Image>(newImage);
}

} // namespace Cellwright
