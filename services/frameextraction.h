#pragma once

#include <QString>
#include <QStringList>

namespace Cellwright::FrameExtraction {

// The start of the names of the frame files made from the animation file
// `fileName`: the name itself ("walk.gif" gives walk.gif-frame001.png, ...),
// shortened at a character boundary when it is so long that the frame names
// would pass the file system's limit of 255 bytes.
QString frameStem(const QString& fileName);

// ffmpeg's arguments for writing the first `mostFrames` frames of the
// animation at `inputPath` (read by `demuxer`) into `folder` as
// <stem>-frame001.png, -frame002.png, ... ffmpeg stops decoding there.
// Both paths are made absolute, so no name is ever read as an option, and a
// "%" in them is kept from being read as a pattern.
QStringList arguments(const QString& inputPath, const QString& demuxer, const QString& folder, const QString& stem,
                      int mostFrames);

// The frame files of `stem` in `folder`, in frame order (frame 1000 after
// frame 999): exactly the names made of the stem, "-frame", digits and ".png".
// Names are compared as they are, never as wildcard patterns.
QStringList framesIn(const QString& folder, const QString& stem);

} // namespace Cellwright::FrameExtraction
