#include "export/exportrecord.h"

#include "app/keys.h"

#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace Cellwright {

namespace {

const QString modelKey = QStringLiteral("Model");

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
    // QSizeF::toSize rounds each side to the nearest whole number.
    return mValues.value(key).toSizeF().toSize();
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
