/*
 * Converts frames between the compact FrameRecord and the loose maps used by scripts, the
 * clipboard, projects and exports. Reading goes through numberOrZero, so anything that is not a
 * finite number becomes 0. A frame from added() carries a 1 x 1 placeholder size and its add
 * rectangle until applyImageSize supplies real sizes. fromElement keeps an add rectangle only
 * while the size is still that placeholder.
 */
#include "document/framerecord.h"

#include "core/limits.h"
#include "project/framekeys.h"

#include <QLocale>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Cellwright {

namespace {

const QString& nameKey = FrameKeys::name;
const QString& colorCodeKey = FrameKeys::colorCode;
const QString& imageFrameKey = FrameKeys::imageFrame;
const QString& objIDKey = FrameKeys::objID;
const QString& frameRectKey = FrameKeys::frameRect;
const QString& imageSizeKey = FrameKeys::imageSize;
const QString& sheetRectKey = FrameKeys::sheetRect;
const QString& clipRectKey = FrameKeys::clipRect;
const QString& trimRectKey = FrameKeys::trimRect;
const QString& addRectKey = FrameKeys::addRect;
const QString& durationKey = FrameKeys::duration;

} // namespace

// Follows a script's Number(): an invalid variant gives NaN and null gives 0. A string is trimmed
// and read in the C locale, so " 2.5 " gives 2.5, a blank string gives 0 and "abc" gives NaN.
// Other types use QVariant's own conversion.
double scriptNumber(const QVariant& value)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return nan;
    case QMetaType::Nullptr:
        return 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const double number = QLocale::c().toDouble(text, &ok);
        return ok ? number : nan;
    }
    default:
        break;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : nan;
}

double numberOrZero(const QVariant& value)
{
    const double number = scriptNumber(value);
    // NaN and infinities both become 0, so a rectangle part given as "abc" reads as 0.
    return std::isfinite(number) ? number : 0;
}

QString sourceText(const QVariant& url)
{
    return url.userType() == QMetaType::QUrl ? url.toUrl().toString() : url.toString();
}

// Accepts QRectF, QRect or a map of x, y, width and height. A missing map part reads as 0, and any
// other value gives an all-zero rectangle; sizes below follow the same pattern.
QRectF rectFromVariant(const QVariant& value)
{
    if (value.userType() == QMetaType::QRectF)
        return value.toRectF();
    if (value.userType() == QMetaType::QRect)
        return QRectF(value.toRect());
    if (!value.canConvert<QVariantMap>())
        return {};
    const QVariantMap parts = value.toMap();
    return QRectF(numberOrZero(parts.value(QStringLiteral("x"))), numberOrZero(parts.value(QStringLiteral("y"))),
                  numberOrZero(parts.value(QStringLiteral("width"))),
                  numberOrZero(parts.value(QStringLiteral("height"))));
}

QSizeF sizeFromVariant(const QVariant& value)
{
    if (value.userType() == QMetaType::QSizeF)
        return value.toSizeF();
    if (value.userType() == QMetaType::QSize)
        return QSizeF(value.toSize());
    if (!value.canConvert<QVariantMap>())
        return {0, 0};
    const QVariantMap parts = value.toMap();
    return QSizeF(numberOrZero(parts.value(QStringLiteral("width"))),
                  numberOrZero(parts.value(QStringLiteral("height"))));
}

// A -1 width or height stands as 1 until the picture is measured. A request of (10, 20, -1, 16)
// gives frameRect (10, 20, 1, 16) and trimRect (0, 0, 1, 16), with size 1 x 1 and the request kept
// in addRect.
FrameRecord FrameRecord::added(const QString& source, const QRectF& requested, qint32 id)
{
    FrameRecord record;
    record.source = source;
    record.id = id;
    const double width = requested.width() == -1 ? 1 : requested.width();
    const double height = requested.height() == -1 ? 1 : requested.height();
    record.frameRect = QRectF(requested.x(), requested.y(), width, height);
    record.imageSize = QSizeF(1, 1);
    record.sheetRect = record.frameRect;
    record.clipRect = QRectF(0, 0, 0, 0);
    record.trimRect = QRectF(0, 0, width, height);
    record.addRect = requested;
    return record;
}

FrameRecord FrameRecord::fromElement(const QVariant& element)
{
    const QVariantMap map = element.canConvert<QVariantMap>() ? element.toMap() : QVariantMap();
    FrameRecord record;
    if (map.contains(nameKey))
        record.name = map.value(nameKey).toString();
    if (map.contains(colorCodeKey))
        record.colorCode = map.value(colorCodeKey).toString();
    // A script's String(undefined): a record without a picture names none that exists.
    record.source = map.contains(imageFrameKey) ? map.value(imageFrameKey).toString() : QStringLiteral("undefined");
    // objID is read as a number and cut to a whole qint32 by the cast; a missing key gives 0.
    record.id = map.contains(objIDKey) ? static_cast<qint32>(numberOrZero(map.value(objIDKey))) : 0;
    record.frameRect = rectFromVariant(map.value(frameRectKey));
    record.imageSize = sizeFromVariant(map.value(imageSizeKey));
    record.sheetRect = rectFromVariant(map.value(sheetRectKey));
    record.clipRect = rectFromVariant(map.value(clipRectKey));
    record.trimRect = rectFromVariant(map.value(trimRectKey));
    // A frame whose size is known has its final rectangles already; deriving
    // them again from what it was added with would undo its trim.
    const QVariant addRect = map.value(addRectKey);
    if (addRect.isValid() && !addRect.isNull() && record.imageSize == QSizeF(1, 1))
        record.addRect = rectFromVariant(addRect);
    record.durationMs = durationFrom(map.value(durationKey));
    return record;
}

int FrameRecord::durationFrom(const QVariant& value)
{
    // Scripts may hand anything: a duration is a whole number of milliseconds the movies can keep.
    const double duration = std::round(numberOrZero(value));
    // The value is rounded, then held to 0..65535: 2.6 gives 3, -5 gives 0, 100000 gives 65535,
    // and text that is not a number gives 0.
    return int(std::clamp(duration, 0.0, double(Limits::longestFrameDurationMs)));
}

QVariantMap FrameRecord::copyElement() const
{
    QVariantMap map;
    map.insert(nameKey, name);
    map.insert(colorCodeKey, colorCode);
    map.insert(imageFrameKey, source);
    map.insert(objIDKey, id);
    map.insert(sheetRectKey, sheetRect);
    map.insert(clipRectKey, clipRect);
    map.insert(frameRectKey, frameRect);
    map.insert(imageSizeKey, imageSize);
    map.insert(trimRectKey, trimRect);
    // A zero duration, which means the document's frame rate, is left out of the map instead of
    // being written.
    if (durationMs > 0)
        map.insert(durationKey, durationMs);
    return map;
}

QVariantMap FrameRecord::element() const
{
    QVariantMap map = copyElement();
    if (addRect)
        map.insert(addRectKey, *addRect);
    return map;
}

QVariantMap FrameRecord::exportEntry() const
{
    QVariantMap entry;
    entry.insert(QStringLiteral("version"), 1);
    entry.insert(QStringLiteral("source"), source);
    entry.insert(frameRectKey, frameRect);
    entry.insert(imageSizeKey, imageSize);
    entry.insert(sheetRectKey, sheetRect);
    entry.insert(clipRectKey, clipRect);
    entry.insert(trimRectKey, trimRect);
    entry.insert(QStringLiteral("id"), id);
    if (durationMs > 0)
        entry.insert(durationKey, durationMs);
    return entry;
}

bool FrameRecord::waitsForImageSize() const
{
    // Both conditions are needed: a frame put back by undo may still be 1 x 1 but has no add
    // rectangle, so it is not waiting.
    return imageSize == QSizeF(1, 1) && addRect.has_value();
}

void FrameRecord::applyImageSize(const QSizeF& size)
{
    // A -1 part of size leaves that part of imageSize unchanged.
    imageSize = QSizeF(size.width() != -1 ? size.width() : imageSize.width(),
                       size.height() != -1 ? size.height() : imageSize.height());
    // Frames put back by undoing a removal carry no add rectangle and keep their rectangles.
    if (!addRect)
        return;
    // A -1 in the add rectangle takes the picture's size. Added with (0,0,-1,16) and measured 64 x
    // 48, the three rectangles become 64 wide and 16 high. When both values are -1, that side is
    // left alone.
    const double width = addRect->width() == -1 ? size.width() : addRect->width();
    const double height = addRect->height() == -1 ? size.height() : addRect->height();
    const auto resized = [width, height](QRectF& rect) {
        if (width != -1)
            rect.setWidth(width);
        if (height != -1)
            rect.setHeight(height);
    };
    resized(frameRect);
    resized(sheetRect);
    resized(trimRect);
}

void FrameRecord::recomputeFrameRect()
{
    // Sheet at (64,0), trim (2,3,10,12) and clip (0,0,0,0) give frameRect (66,3,10,12).
    frameRect = QRectF(sheetRect.x() + trimRect.x() + clipRect.x(), sheetRect.y() + trimRect.y() + clipRect.y(),
                       trimRect.width() + clipRect.width(), trimRect.height() + clipRect.height());
}

std::optional<QRectF> FrameRecord::rectField(const QString& field) const
{
    if (field == frameRectKey)
        return frameRect;
    if (field == sheetRectKey)
        return sheetRect;
    if (field == clipRectKey)
        return clipRect;
    if (field == trimRectKey)
        return trimRect;
    if (field == addRectKey)
        return addRect;
    return std::nullopt;
}

// Returns false for an unknown name, and for the add rectangle when the frame has none, so this
// never creates an add rectangle.
bool FrameRecord::setRectField(const QString& field, const QRectF& rect)
{
    if (field == frameRectKey)
        frameRect = rect;
    else if (field == sheetRectKey)
        sheetRect = rect;
    else if (field == clipRectKey)
        clipRect = rect;
    else if (field == trimRectKey)
        trimRect = rect;
    else if (field == addRectKey && addRect)
        addRect = rect;
    else
        return false;
    return true;
}

} // namespace Cellwright
