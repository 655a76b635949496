/*
 * Opens still pictures and saves them for the rest of the program. open() decodes either in this
 * process or in a decoder process, and both routes end in takeOutcome(), which updates the shared
 * state: url, format, image and mPictureUrl. A save picks an encoder from the target's extension:
 * PNG goes through the program's encoder, and every other format becomes a FreeImage bitmap. The
 * bytes are written into a FileReplacement beside the target, flushed, and only then placed over
 * the target. save() and saveReporting() go through saveQuietly(), which stages and places with an
 * immediate folder sync. Batch savers call encodeQuietly(), then stageQuietly(), then
 * placeQuietly(), and sync the folder themselves afterwards.
 */
#include "formats/freeimageconverter.h"

#include "core/errorreporting.h"
#include "formats/bitmapdecoding.h"
#include "formats/bitmapfromimage.h"
#include "formats/bitmapwriting.h"
#include "formats/composingrows.h"
#include "formats/decodedimage.h"
#include "formats/filebuffer.h"
#include "formats/filereplacement.h"
#include "formats/freeimagehandles.h"
#include "formats/getfic.h"
#include "formats/isolation/isolateddecoding.h"
#include "formats/pngfromimage.h"
#include "formats/saveplaceproblem.h"
#include "image/image.h"
#include "platform/processors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstring>
#include <limits>

namespace Cellwright {

namespace {

QString translated(const char* text)
{
    // Looks the text up under the "QObject" translation context; with no translator installed, Qt
    // hands back the text unchanged.
    return QCoreApplication::translate("QObject", text);
}

QString nativePath(const QUrl& url)
{
    // toLocalFile() gives the URL's local path, and the separators are then turned into the
    // platform's own.
    return QDir::toNativeSeparators(url.toLocalFile());
}

// ": reason" after a description that names a file, or nothing without a reason.
QString withReason(const QString& reason)
{
    // For example, "No space left on device" becomes ": No space left on device", and an empty
    // reason adds nothing to the description.
    return reason.isEmpty() ? QString() : QStringLiteral(": ") + reason;
}

// The writable FreeImage format for a file name, from its extension. Safe on
// any thread: the list of writable formats is the same for every converter.
FREE_IMAGE_FORMAT getFIF(const char* path)
{
    // A function-local static is built once, and C++ makes that first initialisation thread-safe.
    // The same list therefore serves every later call on any thread.
    static const Supported writable = FreeImageConverter().supports(false);
    const char* end = path + std::strlen(path);
    const char* dot = end;
    // Walks back from the end to the character after the last dot, giving up at a '/'.
    // "a/b.tar.PNG" yields "png", while "dir.v2/file" and "noext" both give FIF_UNKNOWN.
    while (dot != path && *(dot - 1) != '.') {
        if (*(dot - 1) == '/')
            return FIF_UNKNOWN;
        --dot;
    }
    if (dot == path)
        return FIF_UNKNOWN;
    const QString extension = QString::fromUtf8(dot, int(end - dot)).toLower();
    // The first format whose extension equals the lower-cased suffix wins, so the order of
    // supports() decides between any duplicates.
    for (const auto& format : writable)
        if (format->getExt() == extension)
            return static_cast<FREE_IMAGE_FORMAT>(format->getMediaFormat());
    return FIF_UNKNOWN;
}

QString writeErrorTitle()
{
    return QStringLiteral("FreeImage Save Encounted and Error Saving");
}

SaveFailure failedSave(const QString& path, const QString& title, const QString& reason, const QString& explained)
{
    // The reason stays as its own field, and the description reads "Could not save <path>"
    // followed by ": explained" when there is an explanation.
    return SaveFailure{title, QStringLiteral("Could not save ") + path + withReason(explained), reason};
}

// A PNG file that the program's own encoder writes with FreeImage's header,
// pixels and row filters (libdeflate compresses them): in stripes on every
// processor when it is large, on the calling thread otherwise, where it
// still takes half of FreeImage's time. Nothing for every other save, which
// FreeImage does (and refuses with its own records).
std::optional<PngOfImage> encodedPng(const QString& path, const Image& source,
                                     const std::optional<unsigned int>& bitDepth, ChannelOrder order, int flags,
                                     ComposingRows* rows = nullptr)
{
    // Only a name ending in a PNG extension takes the program's encoder; any other extension
    // returns nothing, and the caller falls back to FreeImage.
    if (getFIF(QFile::encodeName(path).constData()) != FIF_PNG)
        return std::nullopt;
    // pngOfImage may hand back nothing, which sends the caller to its own fallback.
    std::optional<PngOfImage> png = pngOfImage(source, bitDepth, order, flags, rows);
    if (png)
        png->encoding.threads = isWorthStriping(png->picture) ? usableProcessors() : 1;
    return png;
}

} // namespace

FreeImageConverter::FreeImageConverter() = default;

FreeImageConverter::~FreeImageConverter() = default;

Supported FreeImageConverter::supports(bool all) const
{
    // supports(false) is also the writable list that getFIF() searches, so the entries here decide
    // which extensions a save accepts.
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
    // url is set before decoding, so reopening the same URL returns at once even when the last
    // decode gave no picture. Its format and image stay as the earlier open left them.
    if (newUrl == url)
        return;
    url = newUrl;

    const QString path = nativePath(newUrl);
    // PNG, JPEG and WebP content goes to maintained libraries and is decoded
    // here; everything else runs in a decoder process.
    FileDecode decode = decodeFile(path, decoderProcessUsed());
    // Every outcome except Isolate was settled in this process. The lambda builds the Image from
    // the decoded bitmap, and takeOutcome calls it only for Decoded.
    if (decode.outcome != FileDecode::Outcome::Isolate) {
        takeOutcome(path, decode.outcome, decode.formatDetected, decode.format, decode.width, decode.height, [&] {
            return decodedImage(decode.bitmap.get(), static_cast<unsigned short>(decode.width),
                                static_cast<unsigned short>(decode.height));
        });
        return;
    }

    const Isolation::IsolatedDecode isolated = Isolation::decodeInDecoderProcess(path);
    // An unanswered request changes only the format; the image and mPictureUrl of the earlier
    // picture are kept.
    if (!isolated.answered) {
        // A decoder that crashed, hung or hit its limits: the file is undecodable.
        format = FIF_UNKNOWN;
        return;
    }
    const Isolation::DecodeAnswer& answer = isolated.answer;
    // The decoder process reports its format as a plain number, so it is cast back to FreeImage's
    // enum here.
    takeOutcome(path, answer.outcome, answer.formatDetected, static_cast<FREE_IMAGE_FORMAT>(answer.format),
                answer.width, answer.height, [&] { return isolated.image; });
}

void FreeImageConverter::takeOutcome(const QString& path, FileDecode::Outcome outcome, bool formatDetected,
                                     FREE_IMAGE_FORMAT detected, unsigned width, unsigned height,
                                     const std::function<std::shared_ptr<Image>()>& makeImage)
{
    // Without detection the format keeps its earlier value, even when the outcome is a failure.
    if (formatDetected)
        format = detected;
    switch (outcome) {
    case FileDecode::Outcome::FileTooLarge:
        reportError(translated("Image File Too Large"),
                    translated("Could not open ") + path + translated(": the file is larger than 4 GiB"));
        return;
    case FileDecode::Outcome::Oversized:
        refuseOversized(path, width, height);
        return;
    case FileDecode::Outcome::Decoded:
        // Only here do the picture and mPictureUrl change together, which lets pictureUrl() tell
        // callers whether this open produced the picture they hold.
        image = makeImage();
        mPictureUrl = url;
        return;
    case FileDecode::Outcome::Unread:
    case FileDecode::Outcome::Isolate:
        return; // the earlier picture stays, as FreeImage gave nothing
    }
}

void FreeImageConverter::save(const QUrl& targetUrl, const Image& source,
                              const std::optional<unsigned int>& bitDepth) const
{
    // The success flag is dropped, since IConverter::save returns nothing.
    saveReporting(targetUrl, source, bitDepth);
}

bool FreeImageConverter::saveReporting(const QUrl& targetUrl, const Image& source,
                                       const std::optional<unsigned int>& bitDepth, ChannelOrder order) const
{
    const std::optional<SaveFailure> failure = saveQuietly(targetUrl, source, bitDepth, order);
    if (!failure)
        return true;
    reportError(failure->title, failure->description);
    // The title is compared in translated form, just as prepareBitmap builds it. An unknown-format
    // failure therefore also prints a line to standard output.
    if (failure->title == translated("Save Error Unknown Format"))
        QTextStream(stdout) << "Error saving " << nativePath(targetUrl) << Qt::endl;
    return false;
}

std::optional<SaveFailure> FreeImageConverter::saveQuietly(const QUrl& targetUrl, const Image& source,
                                                           const std::optional<unsigned int>& bitDepth,
                                                           ChannelOrder order) const
{
    const StagedFile staged = stageSaveQuietly(targetUrl, source, bitDepth, order);
    if (staged.failure)
        return staged.failure;
    // FolderSync::Now syncs the folder as part of placing, so a lone save needs no later
    // syncFolderOf().
    if (!staged.replacement->place(FileReplacement::FolderSync::Now))
        return replacementFailure(nativePath(targetUrl), *staged.replacement);
    return std::nullopt;
}

FreeImageConverter::StagedFile FreeImageConverter::stageSaveQuietly(const QUrl& targetUrl, const Image& source,
                                                                    const std::optional<unsigned int>& bitDepth,
                                                                    ChannelOrder order, ComposingRows* rows) const
{
    const QString path = nativePath(targetUrl);
    // The first try passes rows, so a PNG can be encoded while the rows are still being composed.
    std::optional<PngOfImage> png = encodedPng(path, source, bitDepth, order, 0, rows);
    // Every other encoder reads the picture whole, and so does the PNG
    // encoder when it must see every pixel to choose the colour type.
    if (!png && rows) {
        if (!rows->waitFor(rows->height()))
            return StagedFile{nullptr, failedSave(path, writeErrorTitle(), {}, {})};
        png = encodedPng(path, source, bitDepth, order, 0);
    }
    if (png) {
        return stageFile(path, [&](FileReplacement& replacement) {
            // The encoder's output goes straight into the temporary file. write() turns false
            // after the first failed or short write, which stops the encoder.
            return encodePng(png->picture, png->encoding, [&replacement](const char* data, std::size_t size) {
                return replacement.write(data, qint64(size));
            });
        });
    }
    // Here the target is either not PNG or declined by pngOfImage, so FreeImage writes it from a
    // prepared bitmap.
    PreparedBitmap prepared = prepareBitmap(path, source, bitDepth, order);
    if (prepared.failure)
        return StagedFile{nullptr, prepared.failure};
    return stageFile(path, [&](FileReplacement& replacement) {
        return writeBitmap(replacement, prepared.format, prepared.bitmap.get());
    });
}

EncodedPicture FreeImageConverter::encodeQuietly(const QUrl& targetUrl, const Image& source,
                                                 const std::optional<unsigned int>& bitDepth, ChannelOrder order,
                                                 int flags)
{
    const QString path = nativePath(targetUrl);
    if (const std::optional<PngOfImage> png = encodedPng(path, source, bitDepth, order, flags)) {
        QByteArray bytes;
        // The bytes collect in memory, and no file is touched.
        const bool encoded = encodePng(png->picture, png->encoding, [&bytes](const char* data, std::size_t size) {
            // A QByteArray holds at most 2 GiB.
            if (qint64(bytes.size()) + qint64(size) > qint64(std::numeric_limits<int>::max()))
                return false;
            bytes.append(data, int(size));
            return true;
        });
        if (!encoded)
            return EncodedPicture{{}, failedSave(path, writeErrorTitle(), {}, {})};
        return EncodedPicture{std::move(bytes), std::nullopt};
    }
    PreparedBitmap prepared = prepareBitmap(path, source, bitDepth, order);
    if (prepared.failure)
        return EncodedPicture{{}, prepared.failure};
    // The FreeImage flags reach only this in-memory encoding; nothing here passes them to the PNG
    // encoder.
    std::optional<QByteArray> bytes = encodeBitmap(prepared.format, prepared.bitmap.get(), flags);
    if (!bytes)
        return EncodedPicture{{}, failedSave(path, writeErrorTitle(), {}, {})};
    return EncodedPicture{std::move(*bytes), std::nullopt};
}

FreeImageConverter::StagedFile FreeImageConverter::stageQuietly(const QUrl& targetUrl, const EncodedPicture& encoded,
                                                                FileReplacement::DataSync dataSync)
{
    // A failed encoding is passed on as it is, and no temporary file is created for it.
    if (encoded.failure)
        return StagedFile{nullptr, encoded.failure};
    return stageFile(
        nativePath(targetUrl),
        [&](FileReplacement& replacement) {
            // With DataSync::Deferred, the flush leaves the disk sync to the caller, who syncs the
            // file system once before placing any of the files.
            return replacement.write(encoded.bytes.constData(), encoded.bytes.size());
        },
        dataSync);
}

std::optional<SaveFailure> FreeImageConverter::placeQuietly(const QUrl& targetUrl, const StagedFile& staged)
{
    if (staged.failure)
        return staged.failure;
    // FolderSync::Later leaves the folder sync to the caller, who calls syncFolderOf() once all of
    // its files are placed.
    if (!staged.replacement->place(FileReplacement::FolderSync::Later))
        return replacementFailure(nativePath(targetUrl), *staged.replacement);
    return std::nullopt;
}

FreeImageConverter::PreparedBitmap FreeImageConverter::prepareBitmap(const QString& path, const Image& source,
                                                                     const std::optional<unsigned int>& bitDepth,
                                                                     ChannelOrder order)
{
    PreparedBitmap prepared;
    // Only depths 8, 24 and 32 are accepted, or none at all. A depth of 16 gives "Could not save
    // x.png with bit depth 16".
    if (bitDepth && *bitDepth != 8 && *bitDepth != 24 && *bitDepth != 32) {
        prepared.failure = SaveFailure{translated("Unsupported Save Bit Depth"),
                                       translated("Could not save ") + path + translated(" with bit depth ") +
                                           QString::number(*bitDepth),
                                       {}};
        return prepared;
    }

    // This title is the one saveReporting() matches to print its extra line.
    prepared.format = getFIF(QFile::encodeName(path).constData());
    if (prepared.format == FIF_UNKNOWN) {
        prepared.failure =
            SaveFailure{translated("Save Error Unknown Format"), translated("Could not find format from ") + path, {}};
        return prepared;
    }

    // A picture without pixels because no memory could be had for them says why.
    const auto noSource = [&path](const Image& image) {
        // failure() gives a system error number, with 0 meaning no known cause, in which case the
        // description carries no reason.
        const int error = image.getPixelBuffer().failure();
        const QString reason = error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
        return SaveFailure{translated("Save Error Could Create Source"),
                           translated("Could not create source from ") + path + withReason(reason), reason};
    };
    // An 8-bit save needs an RGBA_U8 source holding four channels of pixels, and makes a grey
    // bitmap from it.
    if (bitDepth && *bitDepth == 8) {
        if (source.getType() != Type::RGBA_U8 || !holdsPixelsFor(source, 4)) {
            prepared.failure = noSource(source);
            return prepared;
        }
        prepared.bitmap = greyBitmapFrom(source, order);
    } else {
        // A conversion happens only when the source type's bits per pixel differ from the asked
        // depth. For example, an RGBA_U8 source saved at 24 is blitted at 0,0 onto a cleared
        // RGB_U8 copy of the same size.
        if (bitDepth && unsigned(bitsPerPixel(source.getType())) != *bitDepth) {
            prepared.converted = std::make_unique<Image>(static_cast<unsigned short>(source.getWidth()),
                                                         static_cast<unsigned short>(source.getHeight()), 1,
                                                         *bitDepth == 24 ? Type::RGB_U8 : Type::RGBA_U8);
            prepared.converted->clear();
            prepared.converted->blitRect(0, 0, source);
        }
        const Image& chosen = prepared.converted ? *prepared.converted : source;
        // Any other pixel type leaves the bitmap empty, which ends in the generic failure below.
        if (chosen.getType() == Type::RGBA_U8 || chosen.getType() == Type::RGB_U8) {
            if (!holdsPixelsFor(chosen, chosen.getType() == Type::RGBA_U8 ? 4 : 3)) {
                prepared.failure = noSource(chosen);
                return prepared;
            }
            prepared.bitmap = colourBitmapFrom(chosen, order);
        }
    }
    if (!prepared.bitmap)
        prepared.failure = failedSave(path, writeErrorTitle(), {}, {});
    return prepared;
}

FreeImageConverter::StagedFile FreeImageConverter::stageFile(const QString& path,
                                                             const std::function<bool(FileReplacement&)>& fill,
                                                             FileReplacement::DataSync dataSync)
{
    // The new file is written completely beside the target and checked on
    // the disk; only then may it be renamed over the target, so a failure at
    // any point leaves the old file as it was.
    auto replacement = std::make_shared<FileReplacement>(path);
    // When prepare() fails, nothing was created, so there is nothing to discard.
    if (!replacement->prepare())
        return StagedFile{nullptr, replacementFailure(path, *replacement)};
    if (!fill(*replacement) || replacement->failure()) {
        // When fill returns false but the replacement recorded no failure, the encoder itself gave
        // up, and the generic write failure is reported instead.
        const bool explained = replacement->failure().has_value();
        const SaveFailure failure =
            explained ? replacementFailure(path, *replacement) : failedSave(path, writeErrorTitle(), {}, {});
        replacement->discard();
        return StagedFile{nullptr, failure};
    }
    // The file is flushed and checked but not placed. The caller holds the shared replacement
    // until place() puts it over the target.
    if (!replacement->flush(dataSync))
        return StagedFile{nullptr, replacementFailure(path, *replacement)};
    return StagedFile{std::move(replacement), std::nullopt};
}

SaveFailure FreeImageConverter::replacementFailure(const QString& path, const FileReplacement& replacement)
{
    // This must only be called once the replacement has recorded a failure, because the optional
    // is dereferenced unchecked.
    return placementFailure(path, *replacement.failure());
}

SaveFailure FreeImageConverter::placementFailure(const QString& path, const FileReplacement::Failure& failure)
{
    // The description names the folder and what keeps the file out of it.
    const QString title = failure.step == FileReplacement::Failure::Step::Writing
                              ? writeErrorTitle()
                              : QStringLiteral("FreeImage cannot write to a protected dir");
    return failedSave(path, title, failure.reason, savePlaceProblem(failure, path));
}

void FreeImageConverter::refuseOversized(const QString& path, unsigned width, unsigned height)
{
    // An Image holds 16-bit sides. Forgetting the earlier picture keeps
    // callers from showing it in place of this one.
    format = FIF_UNKNOWN;
    image.reset();
    // A side beyond the limit is named first. For example, 70000 x 10 gets the side sentence,
    // while 20000 x 20000 gets the pixel-count one.
    const bool sideTooLong = width > kMaxPictureSide || height > kMaxPictureSide;
    reportError(translated("Image Too Large"),
                translated("Could not open ") + path + translated(": the picture is ") + QString::number(width)
                    + QStringLiteral(" x ") + QString::number(height)
                    + (sideTooLong ? translated(" pixels, and pictures can be at most 65535 pixels wide and high")
                                   : translated(" pixels, and pictures can have at most 100 million pixels")));
}

bool FreeImageConverter::hasFormat() const
{
    // This is true whenever a format was detected, even if that file's decode failed afterwards.
    return format != FIF_UNKNOWN;
}

std::shared_ptr<Image> FreeImageConverter::getImage() const
{
    // The pointer is shared, so a caller's copy keeps its picture after a later open replaces this
    // one.
    return image;
}

void FreeImageConverter::takeOver(const FreeImageConverter& other)
{
    // The URL and format are always copied, so reopening the other converter's URL here returns at
    // once.
    url = other.url;
    format = other.format;
    if (other.image) {
        image = other.image;
        mPictureUrl = other.mPictureUrl;
    }
}

void FreeImageConverter::setImage(const Image& newImage)
{
    // The picture no longer comes from a file, so pictureUrl() turns empty.
    image = std::make_shared<Image>(newImage);
    mPictureUrl.clear();
}

void FreeImageConverter::setImage(Image&& newImage)
{
    // Like the const overload, this clears pictureUrl(), because the picture no longer comes from
    // a file.
    image = std::make_shared<Image>(newImage);
    mPictureUrl.clear();
}

} // namespace Cellwright
