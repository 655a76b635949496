#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace Cellwright::AtlasData {

// Where one frame lies in a sprite sheet, as game engines read it.
struct Frame
{
    QString name;
    // The pixels stored for the frame, in the coordinates of its page. When
    // `rotated`, they are stored turned 90 degrees clockwise, as TexturePacker
    // turns them: `stored` keeps the frame's own width and height, the page
    // holds height x width pixels from the same top-left corner, and the
    // frame's top-left pixel is the top-right one of those (its left column
    // their top row).
    QRect stored;
    bool rotated = false;
    // Where the stored pixels lie in the frame's box (unturned).
    QPoint offset;
    // The frame's box as the document shows it: the box the engine shows it in.
    QSize box;
    // How long the frame shows, in milliseconds; 0 takes the sheet's rate.
    int durationMs = 0;
    // The sheet picture holding the frame.
    int page = 0;
};

// One picture of a sheet export: a sheet spread over pages has one per page.
struct Page
{
    // The picture's file name, as the data file beside it refers to it.
    QString imageName;
    QSize size;
};

struct Sheet
{
    QList<Page> pages;
    QList<Frame> frames;
    double framesPerSecond = 0;
    // The one animation tag spanning the exported frames.
    QString tagName;
};

// Names made unique in order: a name seen before gets "-2", "-3", ... before
// its extension ("walk.png", "walk-2.png").
QStringList uniqueNames(const QStringList& names);

// How long `frame` shows in milliseconds: its own duration, or one frame at
// the sheet's rate (0 when the sheet has none).
int frameDurationMs(const Sheet& sheet, const Frame& frame);

// The places in `sheet.frames` of the frames stored on `page`, in order.
QList<int> framesOnPage(const Sheet& sheet, int page);

// The JSON layouts sprite-sheet loaders read (TexturePacker's, as PixiJS and
// Phaser read them): frames keyed by name ("hash") or listed in order
// ("array", each named by its place, "0", "1", ..., the names PixiJS gives
// array frames, so that Phaser names them alike). For each frame:
//   frame             where its pixels are stored in the picture {x, y, w, h};
//                     w and h upright, the stored area h x w when rotated
//   rotated           whether stored turned 90 degrees clockwise (PixiJS
//                     turns them back; Phaser 3 does not)
//   trimmed           whether the stored pixels are smaller than the frame's box
//   spriteSourceSize  the stored pixels within the box {x, y, w, h}
//   sourceSize        the box's size {w, h}
//   duration          milliseconds
// and "meta": app, version, image, format "RGBA8888", size, scale "1",
// frameTags (the one tag over every frame of the file, by index, as Phaser's
// createFromAseprite looks them up) and, when the sheet spans several
// pictures, related_multi_packs: the other pictures' data files, relative to
// this one, as PixiJS loads them. "animations" names the frames of the tag in
// order (PixiJS's animated sprites). Each file describes one picture,
// `page`, with the frames stored on it.
QByteArray hashJson(const Sheet& sheet, int page = 0, const QStringList& relatedPacks = {});
QByteArray arrayJson(const Sheet& sheet, int page = 0, const QStringList& relatedPacks = {});

// Phaser 3's multi-atlas JSON: every picture of the sheet under "textures",
// each with its image, size and frames as the array layout lists them, named
// by their place in the whole sheet ("0", "1", ...), so that Phaser's
// generateFrameNumbers lists them in order across pictures.
QByteArray phaserMultiAtlas(const Sheet& sheet);

// Starling/Sparrow TextureAtlas XML for one picture, `page`: a SubTexture per frame
// named after the tag and its place in the sheet ("walk0000", ...), as
// Starling's getTextures(prefix) and Flixel's addByPrefix order them; x, y,
// width, height as stored (turned when rotated="true": clockwise), frameX and
// frameY the negated offset in the box, frameWidth and frameHeight the box.
QByteArray sparrowXml(const Sheet& sheet, int page = 0);

// A libGDX/Spine texture atlas (.atlas) listing every picture, in the layout
// every libGDX and Spine runtime reads (rotate, xy, size, orig, offset,
// index, in that order): each frame is the region named after the tag with
// its place in the sheet as index (TextureAtlas.findRegions(tag) gives the
// animation), its offset counted from the bottom of the box. libGDX turns
// stored frames the other way round, so frames come upright here.
QByteArray libgdxAtlas(const Sheet& sheet);

// A Godot 4 SpriteFrames resource: one Texture2D per picture, one
// AtlasTexture per frame with its region (the stored pixels, with the margin
// that puts them back in their box), and one looping animation "default" at
// the frame rate, each frame lasting its duration relative to that rate. The
// pictures are referenced by their `imageName`s, relative to the resource
// file. AtlasTexture cannot turn: frames come upright.
QByteArray godotSpriteFrames(const Sheet& sheet);

} // namespace Cellwright::AtlasData
