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

// The JSON layouts sprite-sheet loaders read (Phaser, PixiJS): frames keyed by
// name ("hash") or listed in order with a "filename" ("array"). For each frame:
//   frame             the drawn pixels in the sheet {x, y, w, h}
//   rotated           false
//   trimmed           whether the drawn pixels are smaller than the cell
//   spriteSourceSize  the drawn pixels within the cell {x, y, w, h}
//   sourceSize        the cell's size {w, h}
//   duration          milliseconds, from the frame rate
// and "meta": app, version, image, format "RGBA8888", size, scale "1", frameTags;
// "animations" names the frames of the one tag in order (PixiJS's animated sprites).
QByteArray hashJson(const Sheet& sheet);
QByteArray arrayJson(const Sheet& sheet);

// A Godot 4 SpriteFrames resource: one AtlasTexture per frame with its
// region (the drawn pixels, with the margin that puts them back in their
// cell), and one looping animation "default" at the frame rate. The sheet is
// referenced by `sheetPath`, relative to the resource file.
QByteArray godotSpriteFrames(const Sheet& sheet, const QString& sheetPath);

} // namespace Cellwright::AtlasData
