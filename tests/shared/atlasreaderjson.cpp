#include "shared/atlasreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

// TexturePacker's JSON as PixiJS 8 (Spritesheet._processFrames) and Phaser
// 3 (Textures.Parsers.JSONHash / JSONArray) read it; a frame both read alike
// or the difference is a problem.
namespace Cellwright::Test::AtlasReaders {

namespace {

QRect rectOf(const QJsonObject& json)
{
    return QRect(json.value(QStringLiteral("x")).toInt(), json.value(QStringLiteral("y")).toInt(),
                 json.value(QStringLiteral("w")).toInt(), json.value(QStringLiteral("h")).toInt());
}

QSize sizeOf(const QJsonObject& json)
{
    return QSize(json.value(QStringLiteral("w")).toInt(), json.value(QStringLiteral("h")).toInt());
}

AtlasFrame jsonFrame(const QString& name, const QJsonObject& data, int page, QString& problem)
{
    AtlasFrame frame;
    frame.name = name;
    frame.page = page;
    const QRect rect = rectOf(data.value(QStringLiteral("frame")).toObject());
    const bool rotated = data.value(QStringLiteral("rotated")).toBool();
    // `frame` keeps the upright size and the pixels take h x w of the
    // picture, stored turned clockwise: PixiJS's rotate 2 (groupD8.S) maps
    // the shown top-left corner to the stored top-right one, turning them
    // back counter-clockwise. (Phaser 3 does not turn them back: its
    // renderer draws such frames mirrored, so turned frames are PixiJS's.)
    frame.drawn = rotated ? QRect(rect.topLeft(), rect.size().transposed()) : rect;
    frame.turn = rotated ? -90 : 0;
    const QJsonValue trimmed = data.value(QStringLiteral("trimmed"));
    const QJsonObject source = data.value(QStringLiteral("sourceSize")).toObject();
    const QJsonObject placed = data.value(QStringLiteral("spriteSourceSize")).toObject();
    // PixiJS trims unless "trimmed" is false; Phaser only when it is true.
    const bool pixiTrims = trimmed != QJsonValue(false) && data.contains(QStringLiteral("sourceSize"));
    const bool phaserTrims = trimmed.toBool();
    if (pixiTrims != phaserTrims)
        problem += QStringLiteral("frame %1: PixiJS and Phaser place it differently; ").arg(name);
    frame.cell = phaserTrims ? sizeOf(source) : rect.size();
    frame.inCell = phaserTrims ? rectOf(placed).topLeft() : QPoint();
    if (phaserTrims && rectOf(placed).size() != rect.size())
        problem += QStringLiteral("frame %1: spriteSourceSize is not the frame's size; ").arg(name);
    frame.durationMs = data.value(QStringLiteral("duration")).toDouble();
    return frame;
}

// PixiJS's animations: each name looked up among the sheet's own textures.
QList<int> animationOf(const QJsonObject& root, const QList<AtlasFrame>& frames, QString& problem)
{
    const QJsonObject animations = root.value(QStringLiteral("animations")).toObject();
    QList<int> played;
    if (animations.isEmpty())
        return played;
    for (const QJsonValue& name : animations.begin().value().toArray()) {
        int found = -1;
        for (int i = 0; i < frames.size() && found < 0; ++i) {
            if (frames.at(i).name == name.toString())
                found = i;
        }
        if (found < 0)
            problem += QStringLiteral("the animation names an unknown frame \"%1\"; ").arg(name.toString());
        else
            played.append(found);
    }
    return played;
}

} // namespace

Atlas texturePackerJson(const QByteArray& data, bool array)
{
    Atlas atlas;
    const QJsonObject root = QJsonDocument::fromJson(data).object();
    atlas.images.append(root.value(QStringLiteral("meta")).toObject().value(QStringLiteral("image")).toString());
    const QJsonValue listed = root.value(QStringLiteral("frames"));
    if (array) {
        const QJsonArray frames = listed.toArray();
        for (int i = 0; i < frames.size(); ++i) {
            // PixiJS names an array's frames by their index (Object.keys of
            // the array); Phaser by their "filename".
            const QString name = QString::number(i);
            const QString filename = frames.at(i).toObject().value(QStringLiteral("filename")).toString();
            if (filename != name)
                atlas.problem += QStringLiteral("frame %1: Phaser names it \"%2\"; ").arg(name, filename);
            atlas.frames.append(jsonFrame(name, frames.at(i).toObject(), 0, atlas.problem));
        }
    } else {
        const QJsonObject byName = listed.toObject();
        for (auto it = byName.begin(); it != byName.end(); ++it)
            atlas.frames.append(jsonFrame(it.key(), it.value().toObject(), 0, atlas.problem));
    }
    atlas.played = animationOf(root, atlas.frames, atlas.problem);
    return atlas;
}

QStringList relatedPacks(const QByteArray& data)
{
    QStringList related;
    const QJsonValue packs = QJsonDocument::fromJson(data)
                                 .object()
                                 .value(QStringLiteral("meta"))
                                 .toObject()
                                 .value(QStringLiteral("related_multi_packs"));
    for (const QJsonValue& pack : packs.toArray()) {
        if (pack.isString())
            related.append(pack.toString());
    }
    return related;
}

Atlas phaserMultiAtlas(const QByteArray& data)
{
    // MultiAtlasFile loads each texture's image; addAtlasJSONArray parses
    // each texture's frames as JSONArray does, the first of a name winning.
    Atlas atlas;
    const QJsonArray textures = QJsonDocument::fromJson(data).object().value(QStringLiteral("textures")).toArray();
    QSet<QString> names;
    for (int page = 0; page < textures.size(); ++page) {
        const QJsonObject texture = textures.at(page).toObject();
        atlas.images.append(texture.value(QStringLiteral("image")).toString());
        for (const QJsonValue& frame : texture.value(QStringLiteral("frames")).toArray()) {
            const QString name = frame.toObject().value(QStringLiteral("filename")).toString();
            if (names.contains(name)) {
                atlas.problem += QStringLiteral("frame %1 is listed twice; ").arg(name);
                continue;
            }
            names.insert(name);
            atlas.frames.append(jsonFrame(name, frame.toObject(), page, atlas.problem));
        }
    }
    // anims.generateFrameNumbers(key) with no range: frames 0 to
    // frameTotal - 2 (the texture counts its __BASE frame too), by number.
    for (int number = 0; number < atlas.frames.size(); ++number) {
        for (int i = 0; i < atlas.frames.size(); ++i) {
            if (atlas.frames.at(i).name == QString::number(number)) {
                atlas.played.append(i);
                break;
            }
        }
    }
    return atlas;
}

} // namespace Cellwright::Test::AtlasReaders

namespace Cellwright::Test {

QList<int> asepriteTagFrames(const QString& layout, const QByteArray& data)
{
    const QJsonObject root = QJsonDocument::fromJson(data).object();
    const QJsonObject tag =
        root.value(QStringLiteral("meta")).toObject().value(QStringLiteral("frameTags")).toArray().at(0).toObject();
    const QList<AtlasFrame> frames = readAtlasFrames(layout, data);
    const QJsonValue listed = root.value(QStringLiteral("frames"));
    QList<int> played;
    for (int i = tag.value(QStringLiteral("from")).toInt(); i <= tag.value(QStringLiteral("to")).toInt(); ++i) {
        const QString key = QString::number(i);
        // frames[key]: an array answers its element, a hash its key.
        const bool inData = listed.isArray() ? i < listed.toArray().size() : listed.toObject().contains(key);
        // The texture's frame of that name: an array's are named by
        // "filename" in Phaser.
        int found = -1;
        for (int f = 0; f < frames.size() && found < 0; ++f) {
            const QString name = listed.isArray()
                                     ? listed.toArray().at(f).toObject().value(QStringLiteral("filename")).toString()
                                     : frames.at(f).name;
            if (name == key)
                found = f;
        }
        if (!inData || found < 0)
            break;
        played.append(found);
    }
    return played;
}

} // namespace Cellwright::Test
