/*
 * Walks a pasted answer map. An invalid answer must carry no frames and a skipped count of zero. A
 * valid one needs a non-negative skipped count and frames with a local absolute source, well-typed
 * bounded rectangles and a bounded imageSize. The first violation found is returned as text.
 */
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace Cellwright::Fuzz {

// What framesFromClipboardText promises about its answer, checked; empty when
// the answer keeps every promise, else what it broke. Shared by the paste
// fuzzer and the test that replays its finds.
inline QString brokenPastePromise(const QVariantMap& pasted)
{
    // A value passes when it is finite and within 0..65535, or exactly -1 when allowed: a width of
    // -1 passes for addRect only.
    const auto inRange = [](double value, bool minusOneAllowed) {
        return std::isfinite(value) && ((value >= 0 && value <= 65535) || (minusOneAllowed && value == -1));
    };
    const QVariantList frames = pasted.value(QStringLiteral("frames")).toList();
    const int skipped = pasted.value(QStringLiteral("skipped")).toInt();
    if (!pasted.value(QStringLiteral("valid")).toBool())
        return frames.isEmpty() && skipped == 0 ? QString() : QStringLiteral("text that is no list gave frames");
    if (skipped < 0)
        return QStringLiteral("negative skipped count");
    for (const QVariant& value : frames) {
        const QVariantMap frame = value.toMap();
        const QUrl source(frame.value(QStringLiteral("imageFrame")).toString());
        if (!source.isLocalFile() || !source.host().isEmpty() || !source.toLocalFile().startsWith(QLatin1Char('/')))
            return QStringLiteral("a source that is not a local file: ") + source.toString();
        for (const char* key : {"frameRect", "imageSheetClippingRect", "imageClippingRect", "imageTrimRect", "addRect"}) {
            // The rectangle keys are optional, but one that is present must hold a QRectF, not a
            // string or a map.
            if (!frame.contains(QLatin1String(key)))
                continue;
            const QVariant rectValue = frame.value(QLatin1String(key));
            if (rectValue.userType() != QMetaType::QRectF)
                return QStringLiteral("not a rectangle: ") + QLatin1String(key);
            const QRectF rect = rectValue.toRectF();
            const bool whole = qstrcmp(key, "addRect") == 0;
            if (!inRange(rect.x(), false) || !inRange(rect.y(), false) || !inRange(rect.width(), whole) ||
                !inRange(rect.height(), whole))
                return QStringLiteral("a rectangle out of range: ") + QLatin1String(key);
        }
        // imageSize is required: a missing key gives an invalid QVariant, whose type is not
        // QSizeF.
        const QVariant sizeValue = frame.value(QStringLiteral("imageSize"));
        if (sizeValue.userType() != QMetaType::QSizeF || !inRange(sizeValue.toSizeF().width(), false) ||
            !inRange(sizeValue.toSizeF().height(), false))
            return QStringLiteral("no size in range");
    }
    return QString();
}

} // namespace Cellwright::Fuzz
