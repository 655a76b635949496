#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace Cellwright::Test {

// One frame as a game engine finds it in an atlas data file.
struct AtlasFrame
{
    QString name;
    // The drawn pixels in the sheet.
    QRect drawn;
    // Where those pixels lie in the frame's box, and the box's size.
    QPoint inCell;
    QSize cell;
    // Stored turned 90 degrees clockwise: `drawn` gives the frame's own
    // width and height, and the sheet holds height x width pixels there.
    bool rotated = false;
};

// The frames of a data file in "hash", "array" or "godot" layout, in the order
// the file gives them (a hash's keys come sorted by name). Read the way the
// engines' loaders read them, with nothing from the program that wrote them.
QList<AtlasFrame> readAtlasFrames(const QString& layout, const QByteArray& data);

// What an engine shows for `frame`: its box with the drawn pixels put back,
// turned back first when stored turned.
QImage shownFrame(const QImage& sheet, const AtlasFrame& frame);

} // namespace Cellwright::Test
