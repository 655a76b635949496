#include "shared/atlasreader.h"

#include <QRegularExpression>
#include <QTextStream>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>

namespace Cellwright::Test::AtlasReaders {

// Starling's TextureAtlas.parseAtlasXml: x, y, width and height cover the
// region as stored; rotated="true" means stored turned clockwise, which
// Starling undoes by turning counter-clockwise; the frame (when its width and
// height are positive) is the upright box, frameX and frameY the negated
// place of the region in it.
Atlas starlingXml(const QByteArray& data)
{
    Atlas atlas;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const auto number = [&a](const char* name) { return int(a.value(QLatin1String(name)).toDouble()); };
        if (xml.name() == QLatin1String("TextureAtlas")) {
            atlas.images.append(a.value(QLatin1String("imagePath")).toString());
            continue;
        }
        if (xml.name() != QLatin1String("SubTexture"))
            continue;
        AtlasFrame frame;
        frame.name = a.value(QLatin1String("name")).toString();
        frame.drawn = QRect(number("x"), number("y"), number("width"), number("height"));
        const bool rotated = a.value(QLatin1String("rotated")).toString().toLower() == QLatin1String("true");
        frame.turn = rotated ? -90 : 0;
        const QSize upright = rotated ? frame.drawn.size().transposed() : frame.drawn.size();
        if (number("frameWidth") > 0 && number("frameHeight") > 0) {
            frame.cell = QSize(number("frameWidth"), number("frameHeight"));
            frame.inCell = QPoint(-number("frameX"), -number("frameY"));
        } else {
            frame.cell = upright;
        }
        atlas.frames.append(frame);
    }
    if (xml.hasError())
        atlas.problem = xml.errorString();
    // A MovieClip plays atlas.getTextures(prefix): the names sorted without
    // regard to case.
    for (int i = 0; i < atlas.frames.size(); ++i)
        atlas.played.append(i);
    std::stable_sort(atlas.played.begin(), atlas.played.end(), [&atlas](int a, int b) {
        return atlas.frames.at(a).name.toLower() < atlas.frames.at(b).name.toLower();
    });
    return atlas;
}

// libGDX's TextureAtlasData in the layout every version reads: a page is an
// image name after an empty line, then size (optional), format, filter and
// repeat; each region a name, then rotate, xy, size, orig, offset and index in
// that order (the oldest readers take them by place, the newer by name, so
// both must hold). xy is the top-left corner in the picture; size the upright
// packed size, the region taking size turned when rotated; rotated regions are
// stored turned counter-clockwise (TexturePacker draws them with
// g.rotate(-90 degrees)), so they turn back clockwise; the offset counts from
// the box's bottom-left corner.
Atlas libgdxAtlas(const QByteArray& data)
{
    Atlas atlas;
    QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    int at = 0;
    const auto entry = [&lines, &at, &atlas](const char* key) -> QStringList {
        const QString line = at < lines.size() ? lines.at(at++) : QString();
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0 || line.left(colon).trimmed() != QLatin1String(key)) {
            atlas.problem += QStringLiteral("line %1: \"%2\" where \"%3\" belongs; ").arg(at).arg(line, key);
            return {};
        }
        QStringList values = line.mid(colon + 1).split(QLatin1Char(','));
        for (QString& value : values)
            value = value.trimmed();
        return values;
    };
    const auto pair = [](const QStringList& values) {
        return values.size() == 2 ? QPoint(values.at(0).toInt(), values.at(1).toInt()) : QPoint(-1, -1);
    };
    struct Found
    {
        AtlasFrame frame;
        int index;
    };
    QList<Found> regions;
    bool inPage = false;
    while (at < lines.size()) {
        const QString line = lines.at(at);
        if (line.trimmed().isEmpty()) {
            inPage = false;
            ++at;
            continue;
        }
        if (!inPage) {
            atlas.images.append(line);
            ++at;
            entry("size");
            entry("format");
            entry("filter");
            entry("repeat");
            inPage = true;
            continue;
        }
        Found region;
        region.frame.name = line.trimmed();
        region.frame.page = atlas.images.size() - 1;
        ++at;
        const QStringList rotate = entry("rotate");
        const bool rotated = rotate.value(0) == QLatin1String("true") || rotate.value(0) == QLatin1String("90");
        const QPoint xy = pair(entry("xy"));
        const QPoint size = pair(entry("size"));
        const QPoint orig = pair(entry("orig"));
        const QPoint offset = pair(entry("offset"));
        region.index = entry("index").value(0).toInt();
        region.frame.drawn = QRect(xy, rotated ? QSize(size.y(), size.x()) : QSize(size.x(), size.y()));
        region.frame.turn = rotated ? 90 : 0;
        region.frame.cell = QSize(orig.x(), orig.y());
        region.frame.inCell = QPoint(offset.x(), orig.y() - offset.y() - size.y());
        regions.append(region);
    }
    // The regions sorted by index, -1 last, the order findRegions keeps.
    std::stable_sort(regions.begin(), regions.end(), [](const Found& a, const Found& b) {
        const auto key = [](int index) { return index == -1 ? std::numeric_limits<int>::max() : index; };
        return key(a.index) < key(b.index);
    });
    for (const Found& region : regions) {
        if (region.frame.name == regions.first().frame.name)
            atlas.played.append(atlas.frames.size());
        atlas.frames.append(region.frame);
    }
    return atlas;
}

// Godot 4's SpriteFrames text resource: each AtlasTexture shows its region
// at the margin's corner, in a box the margin's size larger; an animation
// frame lasts its duration divided by the animation's speed (in frames per
// second).
Atlas godotSpriteFrames(const QByteArray& data)
{
    Atlas atlas;
    const QString text = QString::fromUtf8(data);
    const auto unquoted = [](QString value) {
        return value.replace(QStringLiteral("\\\""), QStringLiteral("\""))
            .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    };
    static const QRegularExpression external(
        QStringLiteral("\\[ext_resource type=\"Texture2D\" path=\"((?:[^\"\\\\]|\\\\.)*)\" id=\"([^\"]+)\"\\]"));
    QStringList pageIds;
    for (auto match = external.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        atlas.images.append(unquoted(m.captured(1)));
        pageIds.append(m.captured(2));
    }
    static const QRegularExpression atlasTexture(QStringLiteral(
        "\\[sub_resource type=\"AtlasTexture\" id=\"([^\"]+)\"\\]\natlas = ExtResource\\(\"([^\"]+)\"\\)\n"
        "region = Rect2\\(([-\\d.]+), ([-\\d.]+), ([-\\d.]+), ([-\\d.]+)\\)\n"
        "margin = Rect2\\(([-\\d.]+), ([-\\d.]+), ([-\\d.]+), ([-\\d.]+)\\)"));
    QStringList textureIds;
    for (auto match = atlasTexture.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const auto n = [&m](int i) { return int(m.captured(i).toDouble()); };
        AtlasFrame frame;
        frame.name = m.captured(1);
        frame.page = int(pageIds.indexOf(m.captured(2)));
        if (frame.page < 0)
            atlas.problem += QStringLiteral("%1 names no picture; ").arg(frame.name);
        frame.drawn = QRect(n(3), n(4), n(5), n(6));
        frame.inCell = QPoint(n(7), n(8));
        frame.cell = QSize(n(5) + n(9), n(6) + n(10));
        atlas.frames.append(frame);
        textureIds.append(frame.name);
    }
    static const QRegularExpression speedEntry(QStringLiteral("\"speed\": ([\\d.]+)"));
    const double speed = speedEntry.match(text).captured(1).toDouble();
    static const QRegularExpression animationFrame(
        QStringLiteral("\\{\n\"duration\": ([\\d.]+),\n\"texture\": SubResource\\(\"([^\"]+)\"\\)\n\\}"));
    for (auto match = animationFrame.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const int place = int(textureIds.indexOf(m.captured(2)));
        if (place < 0 || speed <= 0) {
            atlas.problem += QStringLiteral("an animation frame shows %1; ").arg(m.captured(2));
            continue;
        }
        atlas.frames[place].durationMs = m.captured(1).toDouble() / speed * 1000.0;
        atlas.played.append(place);
    }
    return atlas;
}

} // namespace Cellwright::Test::AtlasReaders
