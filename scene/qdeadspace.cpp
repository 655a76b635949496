#include "scene/qdeadspace.h"

#include "formats/converters.h"
#include "formats/freeimageconverter.h"
#include "image/bufferfile.h"
#include "image/image.h"
#include "scene/qimagemodelitem.h"

#include <QFileInfo>
#include <QRect>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace Cellwright {

using ImageModelv1::QImageModelItem;

namespace {

// The frame item an element holds, or can be converted to.
std::optional<QImageModelItem> frameItemOf(const QVariant& element)
{
    const int itemType = qMetaTypeId<QImageModelItem>();
    if (element.userType() == itemType)
        return element.value<QImageModelItem>();
    if (!element.canConvert(itemType))
        return std::nullopt;
    QVariant converted = element;
    if (!converted.convert(itemType))
        return std::nullopt;
    return converted.value<QImageModelItem>();
}

// A content box as a frame rectangle (both corners of the box are inclusive).
// A box without content gives the frame back untrimmed.
QRect rectOfBox(const Image::Aabb& box, const QRect& frame)
{
    if (box.minX > box.maxX || box.minY > box.maxY)
        return frame;
    return QRect(static_cast<int>(box.minX), static_cast<int>(box.minY), static_cast<int>(box.maxX - box.minX + 1),
                 static_cast<int>(box.maxY - box.minY + 1));
}

// The pictures of frames' files, through the shared converter. The converter
// keeps its previous picture when a file cannot be decoded, and skips the URL
// it opened last without a second try; a frame must never be measured on
// another file's picture, so a picture counts only when the converter says it
// came from the frame's file.
class FramePictures
{
public:
    FramePictures() : mConverter(Converters::getConverter<FreeImageConverter>("SpriteSheetConverter")) {}

    // Null when the file gives no picture. Frames of one file in a row share one decode.
    std::shared_ptr<Image> pictureOf(const QUrl& url)
    {
        if (mAsked && url == mLastUrl)
            return mLastPicture;
        mAsked = true;
        mLastUrl = url;
        mLastPicture = decode(url);
        return mLastPicture;
    }

private:
    std::shared_ptr<Image> decode(const QUrl& url)
    {
        if (url.isEmpty())
            return nullptr;
        mConverter->open(url);
        if (mConverter->pictureUrl() == url)
            return mConverter->getImage();
        // The converter may have skipped the file because its last open was
        // this very file, which failed then; it may have been fixed since.
        mConverter->open(QUrl());
        mConverter->open(url);
        return mConverter->pictureUrl() == url ? mConverter->getImage() : nullptr;
    }

    std::shared_ptr<FreeImageConverter> mConverter;
    bool mAsked = false;
    QUrl mLastUrl;
    std::shared_ptr<Image> mLastPicture;
};

} // namespace

QDeadSpace::QDeadSpace(QObject* parent) : QObject(parent) {}

QDeadSpace::QDeadSpace(const QDeadSpace&) : QObject(nullptr) {}

QDeadSpace& QDeadSpace::operator=(const QDeadSpace&)
{
    return *this;
}

QDeadSpace::~QDeadSpace() = default;

QVariantList QDeadSpace::extractRects(QVariantList rects)
{
    const BufferRecycling recycling;
    QVariantList result;
    FramePictures pictures;
    for (const QVariant& element : rects) {
        const std::optional<QImageModelItem> item = frameItemOf(element);
        if (!item)
            continue;
        const QRect frame = item->frameRect();
        const std::shared_ptr<Image> picture = pictures.pictureOf(item->imageUrl());
        result << QVariant(rectOfBox(picture ? picture->trim(frame) : Image::emptyBox(), frame));
    }
    return result;
}

QVariantList QDeadSpace::extractRectsPreserveLocation(QVariantList rects)
{
    // Every frame's picture joins the union, non-items and failed files
    // excepted. A picture shared by several frames (a sheet) joins once: the
    // union is the same and each measurement walks it once.
    const BufferRecycling recycling;
    std::vector<std::shared_ptr<Image>> all;
    FramePictures pictures;
    for (const QVariant& element : rects) {
        const QImageModelItem item = frameItemOf(element).value_or(QImageModelItem());
        const std::shared_ptr<Image> picture = pictures.pictureOf(item.imageUrl());
        if (picture && std::find(all.begin(), all.end(), picture) == all.end())
            all.push_back(picture);
    }

    // Frames of one size at one place share the measurement.
    QVariantList result;
    std::optional<QRect> lastFrame;
    QRect lastRect;
    for (const QVariant& element : rects) {
        const std::optional<QImageModelItem> item = frameItemOf(element);
        if (!item)
            continue;
        const QRect frame = item->frameRect();
        if (frame != lastFrame) {
            lastFrame = frame;
            lastRect = rectOfBox(Image::multiTrim(frame, all), frame);
        }
        result << QVariant(lastRect);
    }
    return result;
}

QString QDeadSpace::filePathFromURL(const QUrl& url)
{
    return QFileInfo(url.path(QUrl::FullyDecoded)).filePath();
}

} // namespace Cellwright
