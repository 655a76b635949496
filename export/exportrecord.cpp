#include "export/exportrecord.h"

#include "core/keys.h"

#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace Cellwright {

namespace {

const QString modelKey = QStringLiteral("Model");
// Far beyond the 65535 pixels a picture's side can have.
constexpr qreal kLargestSide = 1 << 30;

} // namespace

ExportRecord::ExportRecord(QVariantMap values) : mValues(std::move(values)) {}

std::optional<ExportRecord> ExportRecord::from(const QVariant& value)
{
    if (!value.canConvert<QVariantMap>())
        return std::nullopt;
    return ExportRecord(value.toMap());
}

QString ExportRecord::text(const QString& key) const
{
    return mValues.value(key).toString();
}

long long ExportRecord::integer(const QString& key) const
{
    return mValues.value(key).toLongLong();
}

unsigned int ExportRecord::unsignedInteger(const QString& key) const
{
    return mValues.value(key).toUInt();
}

double ExportRecord::number(const QString& key) const
{
    bool ok = false;
    const double value = mValues.value(key).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

bool ExportRecord::flag(const QString& key) const
{
    return mValues.value(key).toBool();
}

QSize ExportRecord::size(const QString& key) const
{
    // Each side is rounded to the nearest whole number; one that is not a
    // number or lies beyond any picture's reach reads as -1, which every
    // exporter refuses, rather than overflowing in the rounding.
    const QSizeF size = mValues.value(key).toSizeF();
    const auto side = [](qreal value) {
        return std::isfinite(value) && std::abs(value) <= kLargestSide ? int(std::lround(value)) : -1;
    };
    return QSize(side(size.width()), side(size.height()));
}

QVariantList ExportRecord::frames() const
{
    return mValues.value(modelKey).toList();
}

FrameRange ExportRecord::frameRange() const
{
    const long long frameCount = frames().size();
    return FrameRange{std::max(integer(startFrameKey), 0LL), std::min(integer(endFrameKey), frameCount - 1)};
}

ExportRecord ExportRecord::with(const QString& key, const QVariant& value) const
{
    QVariantMap changed = mValues;
    changed.insert(key, value);
    return ExportRecord(std::move(changed));
}

QRect ExportRecord::rect(const QVariantMap& element, const QString& key)
{
    const QVariant value = element.value(key);
    if (!value.isValid())
        return QRect();
    return value.toRectF().toRect();
}

} // namespace Cellwright
