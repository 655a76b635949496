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
    const std::vector<QImageModelItem> items = frameItemsOf(rects);
    std::vector<QUrl> files;
    for (const QImageModelItem& item : items)
        files.push_back(item.imageUrl());
    DecodedAhead pictures(std::move(files), getFIC());
    QVariantList result;
    for (const QImageModelItem& item : items) {
        const QRect frame = item.frameRect();
        const std::shared_ptr<Image> picture = pictures.next();
        result << QVariant(rectOfBox(picture ? picture->trim(frame) : Image::emptyBox(), frame));
    }
    return result;
}

QVariantList QDeadSpace::extractRectsPreserveLocation(QVariantList rects)
{
    // Every frame's picture joins the union, non-items and failed files
    // excepted (a non-item stands for a frame without a file). A picture
    // shared by several frames (a sheet) joins once: the union is the same
    // and each measurement walks it once.
    const BufferRecycling recycling;
    std::vector<QUrl> files;
    for (const QVariant& element : rects)
        files.push_back(frameItemOf(element).value_or(QImageModelItem()).imageUrl());
    DecodedAhead pictures(std::move(files), getFIC());
    std::vector<std::shared_ptr<Image>> all;
    std::shared_ptr<Image> last;
    for (int i = 0; i < rects.size(); ++i) {
        const std::shared_ptr<Image> picture = pictures.next();
        if (picture && picture != last)
            all.push_back(picture);
        last = picture;
    }

    // Frames of one size at one place share the measurement.
    QVariantList result;
    std::optional<QRect> lastFrame;
    QRect lastRect;
    for (const QImageModelItem& item : frameItemsOf(rects)) {
        const QRect frame = item.frameRect();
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
