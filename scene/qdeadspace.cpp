#include "scene/qdeadspace.h"

#include "formats/decodedahead.h"
#include "formats/freeimageconverter.h"
#include "formats/getfic.h"
#include "image/bufferfile.h"
#include "image/image.h"
#include "scene/qimagemodelitem.h"

#include <QFileInfo>
#include <QRect>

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

// The frame items among `elements`, in order.
std::vector<QImageModelItem> frameItemsOf(const QVariantList& elements)
{
    std::vector<QImageModelItem> items;
    for (const QVariant& element : elements) {
        if (std::optional<QImageModelItem> item = frameItemOf(element))
            items.push_back(std::move(*item));
    }
    return items;
}

QVariantList variantsOf(const std::vector<QRect>& rects)
{
    QVariantList variants;
    variants.reserve(int(rects.size()));
    for (const QRect& rect : rects)
        variants << QVariant(rect);
    return variants;
}

// The frames' rectangles trimmed to the union of the contents of every
// picture of `files` (an empty URL or a failed file joins no union) within
// each rectangle. A picture shared by several frames (a sheet) joins once:
// the union is the same and each measurement walks it once.
std::vector<QRect> sharedRects(std::vector<QUrl> files, const std::vector<QRect>& frames)
{
    const BufferRecycling recycling;
    const size_t count = files.size();
    DecodedAhead pictures(std::move(files), getFIC());
    std::vector<std::shared_ptr<Image>> all;
    std::shared_ptr<Image> last;
    for (size_t i = 0; i < count; ++i) {
        const std::shared_ptr<Image> picture = pictures.next();
        if (picture && picture != last)
            all.push_back(picture);
        last = picture;
    }

    // Frames of one size at one place share the measurement.
    std::vector<QRect> result;
    result.reserve(frames.size());
    std::optional<QRect> lastFrame;
    QRect lastRect;
    for (const QRect& frame : frames) {
        if (frame != lastFrame) {
            lastFrame = frame;
            lastRect = rectOfBox(Image::multiTrim(frame, all), frame);
        }
        result.push_back(lastRect);
    }
    return result;
}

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
    std::vector<FrameArea> frames;
    for (const QImageModelItem& item : frameItemsOf(rects))
        frames.push_back({item.imageUrl(), item.frameRect()});
    return variantsOf(contentRects(frames));
}

QVariantList QDeadSpace::extractRectsPreserveLocation(QVariantList rects)
{
    // A non-item stands for a frame without a file: it joins no union and gets no rectangle.
    std::vector<QUrl> files;
    std::vector<QRect> frames;
    for (const QVariant& element : rects) {
        const std::optional<QImageModelItem> item = frameItemOf(element);
        files.push_back(item ? item->imageUrl() : QUrl());
        if (item)
            frames.push_back(item->frameRect());
    }
    return variantsOf(sharedRects(std::move(files), frames));
}

std::vector<QRect> QDeadSpace::contentRects(const std::vector<FrameArea>& frames)
{
    const BufferRecycling recycling;
    std::vector<QUrl> files;
    files.reserve(frames.size());
    for (const FrameArea& area : frames)
        files.push_back(area.file);
    DecodedAhead pictures(std::move(files), getFIC());
    std::vector<QRect> result;
    result.reserve(frames.size());
    for (const FrameArea& area : frames) {
        const std::shared_ptr<Image> picture = pictures.next();
        result.push_back(rectOfBox(picture ? picture->trim(area.frame) : Image::emptyBox(), area.frame));
    }
    return result;
}

std::vector<QRect> QDeadSpace::sharedContentRects(const std::vector<FrameArea>& frames)
{
    std::vector<QUrl> files;
    std::vector<QRect> rects;
    files.reserve(frames.size());
    rects.reserve(frames.size());
    for (const FrameArea& area : frames) {
        files.push_back(area.file);
        rects.push_back(area.frame);
    }
    return sharedRects(std::move(files), rects);
}

QString QDeadSpace::filePathFromURL(const QUrl& url)
{
    return QFileInfo(url.path(QUrl::FullyDecoded)).filePath();
}

} // namespace Cellwright
