#include "export/atlasdata.h"

#include "core/keys.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace Cellwright::AtlasData {

namespace {

QJsonObject rectJson(const QRect& rect)
{
    return {{QStringLiteral("x"), rect.x()},
            {QStringLiteral("y"), rect.y()},
            {QStringLiteral("w"), rect.width()},
            {QStringLiteral("h"), rect.height()}};
}

QJsonObject sizeJson(const QSize& size)
{
    return {{QStringLiteral("w"), size.width()}, {QStringLiteral("h"), size.height()}};
}

int durationMs(const Sheet& sheet, const Frame& frame)
{
    if (frame.durationMs > 0)
        return frame.durationMs;
    return sheet.framesPerSecond > 0 ? int(std::lround(1000.0 / sheet.framesPerSecond)) : 0;
}

QJsonObject frameJson(const Sheet& sheet, const Frame& frame)
{
    return {{QStringLiteral("frame"), rectJson(frame.stored)},
            {QStringLiteral("rotated"), frame.rotated},
            {QStringLiteral("trimmed"), frame.stored.size() != frame.box},
            {QStringLiteral("spriteSourceSize"), rectJson(QRect(frame.offset, frame.stored.size()))},
            {QStringLiteral("sourceSize"), sizeJson(frame.box)},
            {QStringLiteral("duration"), durationMs(sheet, frame)}};
}

QJsonObject metaJson(const Sheet& sheet)
{
    const QJsonObject tag{{QStringLiteral("name"), sheet.tagName},
                          {QStringLiteral("from"), 0},
                          {QStringLiteral("to"), std::max(0, int(sheet.frames.size()) - 1)},
                          {QStringLiteral("direction"), QStringLiteral("forward")}};
    // The same data from the window and the command line, whichever program wrote it.
    return {{QStringLiteral("app"), QStringLiteral("cellwright")},
            {QStringLiteral("version"), applicationVersion},
            {QStringLiteral("image"), sheet.pages.value(0).imageName},
            {QStringLiteral("format"), QStringLiteral("RGBA8888")},
            {QStringLiteral("size"), sizeJson(sheet.pages.value(0).size)},
            {QStringLiteral("scale"), QStringLiteral("1")},
            {QStringLiteral("frameTags"), QJsonArray{tag}}};
}

// PixiJS plays the frames listed under an animation's name in order.
QJsonObject animationsJson(const Sheet& sheet, const QStringList& names)
{
    return {{sheet.tagName, QJsonArray::fromStringList(names)}};
}

QStringList namesOf(const Sheet& sheet)
{
    QStringList names;
    for (const Frame& frame : sheet.frames)
        names.append(frame.name);
    return uniqueNames(names);
}

// Godot's text resources quote strings as C does.
QString quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QStringList uniqueNames(const QStringList& names)
{
    QHash<QString, int> seen;
    QStringList unique;
    for (const QString& name : names) {
        QString candidate = name;
        const QFileInfo info(name);
        const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
        const QString stem = name.left(name.size() - suffix.size());
        for (int number = seen.value(name, 1); seen.contains(candidate); ++number)
            candidate = QStringLiteral("%1-%2%3").arg(stem).arg(number + 1).arg(suffix);
        seen.insert(candidate, 1);
        unique.append(candidate);
    }
    return unique;
}

QByteArray hashJson(const Sheet& sheet)
{
    const QStringList names = namesOf(sheet);
    QJsonObject frames;
    for (int i = 0; i < sheet.frames.size(); ++i)
        frames.insert(names.at(i), frameJson(sheet, sheet.frames.at(i)));
    return QJsonDocument(QJsonObject{{QStringLiteral("frames"), frames},
                                     {QStringLiteral("animations"), animationsJson(sheet, names)},
                                     {QStringLiteral("meta"), metaJson(sheet)}})
        .toJson(QJsonDocument::Indented);
}

QByteArray arrayJson(const Sheet& sheet)
{
    const QStringList names = namesOf(sheet);
    QJsonArray frames;
    for (int i = 0; i < sheet.frames.size(); ++i) {
        QJsonObject frame = frameJson(sheet, sheet.frames.at(i));
        frame.insert(QStringLiteral("filename"), names.at(i));
        frames.append(frame);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("frames"), frames},
                                     {QStringLiteral("animations"), animationsJson(sheet, names)},
                                     {QStringLiteral("meta"), metaJson(sheet)}})
        .toJson(QJsonDocument::Indented);
}

QByteArray godotSpriteFrames(const Sheet& sheet, const QString& sheetPath)
{
    QString text =
        QStringLiteral("[gd_resource type=\"SpriteFrames\" load_steps=%1 format=3]\n\n").arg(sheet.frames.size() + 2);
    text += QStringLiteral("[ext_resource type=\"Texture2D\" path=%1 id=\"1_sheet\"]\n\n").arg(quoted(sheetPath));
    QStringList entries;
    for (int i = 0; i < sheet.frames.size(); ++i) {
        const Frame& frame = sheet.frames.at(i);
        // The margin puts the drawn pixels back where they lie in their cell.
        // Cells touch in the sheet: clipping keeps a filtered frame from
        // taking in its neighbours' edges.
        text += QStringLiteral("[sub_resource type=\"AtlasTexture\" id=\"AtlasTexture_%1\"]\n"
                               "atlas = ExtResource(\"1_sheet\")\n"
                               "region = Rect2(%2, %3, %4, %5)\n"
                               "margin = Rect2(%6, %7, %8, %9)\n"
                               "filter_clip = true\n\n")
                    .arg(i + 1)
                    .arg(frame.stored.x())
                    .arg(frame.stored.y())
                    .arg(frame.stored.width())
                    .arg(frame.stored.height())
                    .arg(frame.offset.x())
                    .arg(frame.offset.y())
                    .arg(frame.box.width() - frame.stored.width())
                    .arg(frame.box.height() - frame.stored.height());
        entries.append(
            QStringLiteral("{\n\"duration\": 1.0,\n\"texture\": SubResource(\"AtlasTexture_%1\")\n}").arg(i + 1));
    }
    text += QStringLiteral("[resource]\nanimations = [{\n\"frames\": [%1],\n\"loop\": true,\n\"name\": &\"default\",\n"
                           "\"speed\": %2\n}]\n")
                .arg(entries.join(QStringLiteral(", ")))
                .arg(QString::number(sheet.framesPerSecond > 0 ? sheet.framesPerSecond : 1.0, 'f', 1));
    return text.toUtf8();
}

} // namespace Cellwright::AtlasData
