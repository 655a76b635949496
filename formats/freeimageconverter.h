#pragma once

#include "formats/bitmapdecoding.h"
#include "formats/channelorder.h"
#include "formats/filereplacement.h"
#include "formats/freeimagehandles.h"
#include "formats/iconverter.h"
#include "formats/savefailure.h"

#include <FreeImage.h>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace Cellwright {

class ComposingRows;
class FileReplacement;

// The converter for still images: decodes anything FreeImage can read into an
// Image and writes PNG, JPEG, TGA and BMP (PNG through the program's own
// encoder, pngstripes.h, with the header, pixels and row filters FreeImage
// would write; the others through FreeImage). It keeps the URL, format and image
// of its last open, so opening the same URL again costs nothing: many frames
// cut from one sheet file share one decode.
class FreeImageConverter : public IConverter
{
public:
    FreeImageConverter();
    ~FreeImageConverter() override;

    Supported supports(bool all) const override;
    // Saves through a checked temporary file beside the target, which takes
    // the target's place only once it is complete on the disk; posts an error
    // record on failure.
    void save(const QUrl& url, const Image& image, const std::optional<unsigned int>& bitDepth) const override;
    // save(), telling whether the file was written; `order` tells the byte
    // order of an RGBA_U8 image.
    bool saveReporting(const QUrl& url, const Image& image, const std::optional<unsigned int>& bitDepth,
                       ChannelOrder order = ChannelOrder::RedGreenBlue) const;
    // The same, handing back what went wrong instead of posting it.
    std::optional<SaveFailure> saveQuietly(const QUrl& url, const Image& image,
                                           const std::optional<unsigned int>& bitDepth,
                                           ChannelOrder order = ChannelOrder::RedGreenBlue) const;
    // saveQuietly in steps, for savers that encode and write several files
    // at once on worker threads and put them in place in their own order.
    // Encoding touches no file; `flags` are FreeImage's save flags. Staging
    // writes the bytes beside the target and flushes them (or hands back the
    // encoding's failure); both may run on any thread. Placing renames the
    // staged file over its target; the caller syncs the folder afterwards
    // (FileReplacement::syncFolderOf). A staged file that is never placed is
    // removed when the last copy of it goes.
    struct StagedFile
    {
        std::shared_ptr<FileReplacement> replacement;
        std::optional<SaveFailure> failure;
    };
    static EncodedPicture encodeQuietly(const QUrl& url, const Image& image,
                                        const std::optional<unsigned int>& bitDepth, ChannelOrder order, int flags = 0);
    static StagedFile stageQuietly(const QUrl& url, const EncodedPicture& encoded,
                                   FileReplacement::DataSync dataSync = FileReplacement::DataSync::Now);
    static std::optional<SaveFailure> placeQuietly(const QUrl& url, const StagedFile& staged);
    // Encodes `source` straight into a staged file beside `url`'s target,
    // for savers that put several files in place together. With `rows`, the
    // picture is still being composed on another thread: a PNG file is
    // encoded as its rows become final, anything else once all are.
    StagedFile stageSaveQuietly(const QUrl& url, const Image& source, const std::optional<unsigned int>& bitDepth,
                                ChannelOrder order, ComposingRows* rows = nullptr) const;
    // A failure to write or place a file at `path`, in the saver's words.
    static SaveFailure placementFailure(const QString& path, const FileReplacement::Failure& failure);
    void open(const QUrl& url) override;

    bool hasFormat() const;
    std::shared_ptr<Image> getImage() const;
    // The file the current picture was decoded from. A file that gives no
    // picture leaves the previous one in place, so callers that must not
    // show another file's picture compare this with what they opened. Empty
    // before any decode and after setImage.
    QUrl pictureUrl() const { return mPictureUrl; }
    // Moves to the state another converter's last open left it in, as if
    // this converter had opened that file itself: its URL and format, and
    // its picture when it has one (else the picture this one held stays).
    void takeOver(const FreeImageConverter& other);
    void setImage(const Image& image);
    void setImage(Image&& image);

private:
    // A picture ready for FreeImage's encoder, or why it is not.
    struct PreparedBitmap
    {
        FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
        // Declared before the bitmap, which may read its pixels in place.
        std::unique_ptr<Image> converted;
        BitmapHandle bitmap;
        std::optional<SaveFailure> failure;
    };
    static PreparedBitmap prepareBitmap(const QString& path, const Image& image,
                                        const std::optional<unsigned int>& bitDepth, ChannelOrder order);
    // Writes through `fill` into a checked temporary file beside `path`.
    static StagedFile stageFile(const QString& path, const std::function<bool(FileReplacement&)>& fill,
                                FileReplacement::DataSync dataSync = FileReplacement::DataSync::Now);
    // The failure of a replacement of `path`, in the saver's words.
    static SaveFailure replacementFailure(const QString& path, const FileReplacement& replacement);
    void refuseOversized(const QString& path, unsigned width, unsigned height);
    // Moves the converter to the state of a finished decode, in this process or another.
    void takeOutcome(const QString& path, FileDecode::Outcome outcome, bool formatDetected,
                     FREE_IMAGE_FORMAT detected, unsigned width, unsigned height,
                     const std::function<std::shared_ptr<Image>()>& makeImage);

    std::shared_ptr<Image> image;
    QUrl url;
    QUrl mPictureUrl;
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
};

} // namespace Cellwright
