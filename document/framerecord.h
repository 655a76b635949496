#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace Cellwright {

// One frame of the document, as compact as its fields allow: where its
// picture is, which part of it the frame takes and what trimming kept.
// Rectangles and sizes are in source-picture pixels.
struct FrameRecord
{
    // Placeholders that nothing reads; kept because copies and projects carry them.
    QString name = QStringLiteral("Green");
    QString colorCode = QStringLiteral("green");
    // The picture, as a URL text; also its image provider id.
    QString source;
    qint32 id = 0;
    // The final rectangle in the picture: sheet + trim + clip offsets, trim + clip sizes.
    QRectF frameRect;
    QSizeF imageSize;
    // The part of the picture this frame takes: all of it, or one cell of a sliced sheet.
    QRectF sheetRect;
    QRectF clipRect;
    // What trimming kept, in the picture's coordinates.
    QRectF trimRect;
    // What the frame was added with, while its picture's size is still to come;
    // a width or height of -1 means the picture's whole width or height.
    std::optional<QRectF> addRect;
    // How long the frame shows, in milliseconds; 0 for the document's frame rate.
    int durationMs = 0;

    // A frame added for the picture at `source`, taking `requested` of it.
    static FrameRecord added(const QString& source, const QRectF& requested, qint32 id);
    // A record handed over by scripts, the clipboard or a project, in the
    // element form (see element()); whatever is missing or not a number counts
    // as 0, and the add rectangle stays only while the picture's size is unknown.
    static FrameRecord fromElement(const QVariant& element);
    // A duration as fromElement takes it: whole milliseconds, 0 for none.
    static int durationFrom(const QVariant& value);

    // The frame as scripts see it: "name", "colorCode", "imageFrame", "objID",
    // the four rectangles and "imageSize", and "addRect" when there is one.
    QVariantMap element() const;
    // The same without "addRect", as a removed frame is kept for undo.
    QVariantMap copyElement() const;
    // The export form of one frame ("version", "source", "id", rectangles, size).
    QVariantMap exportEntry() const;

    // Whether the frame still shows the 1 x 1 placeholder of a picture not yet measured.
    bool waitsForImageSize() const;
    // What the picture's size does to the frame: its size, and for a frame
    // added whole (or a whole column or row) the sizes of its rectangles.
    void applyImageSize(const QSizeF& size);
    // frameRect from the three rectangles it is made of.
    void recomputeFrameRect();

    // The rectangle field of that name ("frameRect", "imageTrimRect", ...), or
    // nothing for another name or an absent add rectangle.
    std::optional<QRectF> rectField(const QString& field) const;
    bool setRectField(const QString& field, const QRectF& rect);
};

// A script's Number(value): NaN for what is not a number.
double scriptNumber(const QVariant& value);
// The same for the parts of rectangles: what is not a finite number counts as 0.
double numberOrZero(const QVariant& value);
// A picture's source as the document keeps it: the text of a URL value, or the text given.
QString sourceText(const QVariant& url);
QRectF rectFromVariant(const QVariant& value);
QSizeF sizeFromVariant(const QVariant& value);

} // namespace Cellwright
