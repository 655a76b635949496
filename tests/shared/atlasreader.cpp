/*
 * Reads an atlas data file the way a game engine would and rebuilds the images that engine would
 * show. readAtlasText picks a reader by layout name, and readAtlas also merges the packs a
 * TexturePacker JSON file lists as related. shownFrame and shownFrames paste each frame's drawn
 * pixels, turned upright, into a transparent box. An unknown layout or an unreadable related pack
 * is added to the Atlas's problem text and does not stop the read.
 */
#include "shared/atlasreader.h"

#include "shared/testutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace Cellwright::Test {

namespace {

// `picture` turned a quarter clockwise (90) or counter-clockwise (-90).
QImage turned(const QImage& picture, int turn)
{
    // Turn 0 returns the picture itself; any positive turn goes clockwise and any negative one
    // counter-clockwise, and the result swaps width and height.
    if (turn == 0)
        return picture;
    QImage result(picture.height(), picture.width(), picture.format());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Clockwise, a pixel (x, y) of a 4-wide, 2-high picture goes to (1 - y, x): its
            // top-left (0, 0) lands at (1, 0), the top-right of the 2-wide, 4-high result.
            const QPoint to = turn > 0 ? QPoint(picture.height() - 1 - y, x) : QPoint(y, picture.width() - 1 - x);
            result.setPixel(to, picture.pixel(x, y));
        }
    }
    return result;
}

} // namespace

Atlas readAtlasText(const QString& layout, const QByteArray& data)
{
    // hash and array share one JSON reader, and the flag selects the array form.
    if (layout == QLatin1String("hash") || layout == QLatin1String("array"))
        return AtlasReaders::texturePackerJson(data, layout == QLatin1String("array"));
    if (layout == QLatin1String("phaser-multi"))
        return AtlasReaders::phaserMultiAtlas(data);
    if (layout == QLatin1String("sparrow"))
        return AtlasReaders::starlingXml(data);
    if (layout == QLatin1String("libgdx"))
        return AtlasReaders::libgdxAtlas(data);
    if (layout == QLatin1String("godot"))
        return AtlasReaders::godotSpriteFrames(data);
    Atlas unknown;
    unknown.problem = QStringLiteral("no reader for the layout \"%1\"").arg(layout);
    return unknown;
}

Atlas readAtlas(const QString& layout, const QString& dataPath)
{
    const QByteArray data = readFile(dataPath);
    Atlas atlas = readAtlasText(layout, data);
    // Only the TexturePacker JSON layouts follow related packs; every other layout is returned as
    // read.
    if (layout != QLatin1String("hash") && layout != QLatin1String("array"))
        return atlas;
    // PixiJS loads the files the first names, each without following its own
    // list again; every sheet keeps its own animations.
    const QDir folder = QFileInfo(dataPath).dir();
    for (const QString& related : AtlasReaders::relatedPacks(data)) {
        const QByteArray more = readFile(folder.filePath(related));
        // An empty read counts as unreadable, so an empty related file is reported too, and the
        // remaining packs are still read.
        if (more.isEmpty()) {
            atlas.problem += QStringLiteral("related pack %1 cannot be read; ").arg(related);
            continue;
        }
        const Atlas linked = readAtlasText(layout, more);
        atlas.problem += linked.problem;
        // The offsets are taken before appending: with 1 page and 3 frames already held, a linked
        // frame on page 0 becomes page 1, and linked animation place 2 becomes 5.
        const int firstPage = atlas.images.size();
        const int firstFrame = atlas.frames.size();
        atlas.images += linked.images;
        for (AtlasFrame frame : linked.frames) {
            frame.page += firstPage;
            atlas.frames.append(frame);
        }
        for (int place : linked.played)
            atlas.played.append(firstFrame + place);
    }
    return atlas;
}

QList<AtlasFrame> readAtlasFrames(const QString& layout, const QByteArray& data)
{
    return readAtlasText(layout, data).frames;
}

QImage shownFrame(const QImage& sheet, const AtlasFrame& frame)
{
    // Source composition makes the frame's pixels replace the transparent box rather than blend
    // with it; the drawn area is converted to ARGB32 before it is turned.
    QImage box(frame.cell, QImage::Format_ARGB32);
    box.fill(Qt::transparent);
    QPainter painter(&box);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(frame.inCell, turned(sheet.copy(frame.drawn).convertToFormat(QImage::Format_ARGB32), frame.turn));
    painter.end();
    return box;
}

QList<QImage> shownFrames(const Atlas& atlas, const QString& dataFolder)
{
    QList<QImage> pages;
    for (const QString& image : atlas.images)
        pages.append(QImage(QDir(dataFolder).filePath(image)).convertToFormat(QImage::Format_ARGB32));
    QList<QImage> shown;
    for (const AtlasFrame& frame : atlas.frames)
        shown.append(frame.page < pages.size() && !pages.at(frame.page).isNull()
                         ? shownFrame(pages.at(frame.page), frame)
                         : QImage());
    return shown;
}

} // namespace Cellwright::Test
