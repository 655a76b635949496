#include "shared/atlasreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTransform>

namespace Cellwright::Test {

namespace {

QRect rectOf(const QJsonObject& json)
{
    return QRect(json.value(QStringLiteral("x")).toInt(), json.value(QStringLiteral("y")).toInt(),
                 json.value(QStringLiteral("w")).toInt(), json.value(QStringLiteral("h")).toInt());
}

AtlasFrame jsonFrame(const QString& name, const QJsonObject& frame)
{
    const QRect inCell = rectOf(frame.value(QStringLiteral("spriteSourceSize")).toObject());
    const QJsonObject source = frame.value(QStringLiteral("sourceSize")).toObject();
    return {name, rectOf(frame.value(QStringLiteral("frame")).toObject()), inCell.topLeft(),
            QSize(source.value(QStringLiteral("w")).toInt(), source.value(QStringLiteral("h")).toInt()),
            frame.value(QStringLiteral("rotated")).toBool()};
}

} // namespace

QList<AtlasFrame> readAtlasFrames(const QString& layout, const QByteArray& data)
{
    QList<AtlasFrame> frames;
    if (layout == QLatin1String("godot")) {
        static const QRegularExpression atlas(
            QStringLiteral("region = Rect2\\((\\d+), (\\d+), (\\d+), (\\d+)\\)\nmargin = Rect2\\((\\d+), (\\d+), "
                           "(\\d+), (\\d+)\\)"));
        for (auto match = atlas.globalMatch(QString::fromUtf8(data)); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            const auto n = [&m](int i) { return m.captured(i).toInt(); };
            // Godot's margin: left and top, then how much the box is wider and higher.
            frames.append(
                {QString(), QRect(n(1), n(2), n(3), n(4)), QPoint(n(5), n(6)), QSize(n(3) + n(7), n(4) + n(8))});
        }
        return frames;
    }
    const QJsonValue listed = QJsonDocument::fromJson(data).object().value(QStringLiteral("frames"));
    if (layout == QLatin1String("hash")) {
        const QJsonObject byName = listed.toObject();
        for (auto it = byName.begin(); it != byName.end(); ++it)
            frames.append(jsonFrame(it.key(), it.value().toObject()));
    } else {
        for (const QJsonValue& frame : listed.toArray())
            frames.append(jsonFrame(frame.toObject().value(QStringLiteral("filename")).toString(), frame.toObject()));
    }
    return frames;
}

QImage shownFrame(const QImage& sheet, const AtlasFrame& frame)
{
    QImage box(frame.cell, QImage::Format_ARGB32);
    box.fill(Qt::transparent);
    QPainter painter(&box);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // PixiJS and Phaser take a turned frame's height x width pixels and turn them back.
    const QImage stored =
        frame.rotated ? sheet.copy(QRect(frame.drawn.topLeft(), frame.drawn.size().transposed()))
                            .transformed(QTransform().rotate(-90))
                      : sheet.copy(frame.drawn);
    painter.drawImage(frame.inCell, stored.convertToFormat(QImage::Format_ARGB32));
    painter.end();
    return box;
}

} // namespace Cellwright::Test
