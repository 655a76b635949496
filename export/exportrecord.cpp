#include "export/exportrecord.h"

#include <QRectF>
#include <QSizeF>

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

QSize ExportRecord::size(const QString& key) const
{
    // QSizeF::toSize rounds each side to the nearest whole number.
    return mValues.value(key).toSizeF().toSize();
}

QVariantList ExportRecord::frames() const
{
    return mValues.value(modelKey).toList();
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
