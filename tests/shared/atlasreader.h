#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace Cellwright::Test {

// One frame as a game engine finds it in an atlas data file. Each reader
// follows the format's documentation and the engine's own loader, with
// nothing from the program that wrote the file.
struct AtlasFrame
{
    QString name;
    // The area of the page holding the frame's pixels, as stored (for a
    // turned frame, turned: its width is the frame's height).
    QRect drawn;
    // Where the upright pixels lie in the frame's box, and the box's size.
    QPoint inCell;
    QSize cell;
    // The picture holding the frame: an index into `Atlas::images`.
    int page = 0;
    // How the engine turns the stored pixels upright: 0, 90 (clockwise) or
    // -90 (counter-clockwise).
    int turn = 0;
    // How long the engine shows the frame, in milliseconds; 0 when the
    // format does not say.
    double durationMs = 0;
};

// Everything an engine takes from one atlas: the pictures it loads (paths as
// the data gives them, relative to the data file's folder), every frame in
// the order the files list them, and the frames the engine plays for the
// sheet's animation, in order (indices into `frames`).
struct Atlas
{
    QStringList images;
    QList<AtlasFrame> frames;
    QList<int> played;
    QString problem;
};

// The atlas of the data file at `dataPath` in one of the layouts "hash",
// "array" (PixiJS or Phaser reading TexturePacker's JSON; the pages named in
// meta.related_multi_packs loaded too, as PixiJS does), "phaser-multi"
// (Phaser 3's multi-atlas), "sparrow" (Starling's TextureAtlas), "libgdx"
// (libGDX's TextureAtlasData) or "godot" (Godot 4's SpriteFrames).
Atlas readAtlas(const QString& layout, const QString& dataPath);

// The atlas of one data file's text, for layouts that need no other file.
Atlas readAtlasText(const QString& layout, const QByteArray& data);

// The frames of one data file, in the order the file gives them (a hash's
// keys come sorted by name).
QList<AtlasFrame> readAtlasFrames(const QString& layout, const QByteArray& data);

// What Phaser's anims.createFromAseprite plays from a JSON data file: for
// each index of the first meta.frameTags entry, the frame looked up by that
// index as text in the data and among the texture's frame names; the indices
// into `readAtlasFrames(layout, data)`, or fewer when a lookup fails.
QList<int> asepriteTagFrames(const QString& layout, const QByteArray& data);

// What an engine shows for `frame`: its box with the stored pixels turned
// upright and put back.
QImage shownFrame(const QImage& sheet, const AtlasFrame& frame);

// Every frame of `atlas` as its engine shows it, from the pictures the data
// names (relative to `dataFolder`), in the order of `atlas.frames`; empty
// pictures where a page cannot be read.
QList<QImage> shownFrames(const Atlas& atlas, const QString& dataFolder);

// Readers of each layout, one data file's text each.
namespace AtlasReaders {
Atlas texturePackerJson(const QByteArray& data, bool array);
Atlas phaserMultiAtlas(const QByteArray& data);
Atlas starlingXml(const QByteArray& data);
Atlas libgdxAtlas(const QByteArray& data);
Atlas godotSpriteFrames(const QByteArray& data);
// The files a TexturePacker JSON file names in meta.related_multi_packs.
QStringList relatedPacks(const QByteArray& data);
} // namespace AtlasReaders

} // namespace Cellwright::Test
