#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace Cellwright {

// The document positions an export's frame range takes: start and end
// inclusive, cut to the frame list. A negative start counts from the first frame.
struct FrameRange
{
    long long first = 0;
    long long last = -1;
    long long count() const { return last >= first ? last - first + 1 : 0; }
};

// Typed reads of an export request: the map the main window builds from the
// document and an export dialog. Sizes and rectangles arrive as real numbers
// from scripts and are rounded to whole pixels; a missing key reads as an
// empty value (0, an empty text, an invalid rectangle).
class ExportRecord
{
public:
    explicit ExportRecord(QVariantMap values);

    // The record held by `value`, or none when it cannot be read as a map.
    static std::optional<ExportRecord> from(const QVariant& value);

    bool contains(const QString& key) const { return mValues.contains(key); }
    QString text(const QString& key) const;
    long long integer(const QString& key) const;
    unsigned int unsignedInteger(const QString& key) const;
    // A finite real number; 0 when missing or not a finite number.
    double number(const QString& key) const;
    // True for a true value or the text "true"; false when missing.
    bool flag(const QString& key) const;
    QSize size(const QString& key) const;
    // The frames in document order ("Model").
    QVariantList frames() const;
    // The frames from "startFrame" to "endFrame" that the list holds.
    FrameRange frameRange() const;

    const QVariantMap& values() const { return mValues; }
    // A copy with `key` set to `value`.
    ExportRecord with(const QString& key, const QVariant& value) const;

    // A rectangle of a frame element, rounded to whole pixels.
    static QRect rect(const QVariantMap& element, const QString& key);

private:
    QVariantMap mValues;
};

} // namespace Cellwright
