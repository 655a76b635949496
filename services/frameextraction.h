#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace Cellwright::FrameExtraction {

// The start of the names of the frame files made from the animation file
// `fileName`: the name itself ("walk.gif" gives walk.gif-frame001.png, ...),
// shortened at a character boundary when it is so long that the frame names
// would pass the file system's limit of 255 bytes.
QString frameStem(const QString& fileName);

// ffmpeg's arguments for writing the first `mostFrames` frames of the
// animation at `inputPath` (read by `demuxer`) into `folder` as
// <stem>-frame001.png, -frame002.png, ... ffmpeg stops decoding there. In
// the same run ffmpeg lists the animation's packets, with their times and
// durations, on its standard output (its "framecrc" form): durationsOf()
// reads it. The packets are copied, not decoded, and a few more are listed
// than frames are written, so that frames shown in another order than they
// are stored still find the time of the next one.
// Both paths are made absolute, so no name is ever read as an option, and a
// "%" in them is kept from being read as a pattern.
QStringList arguments(const QString& inputPath, const QString& demuxer, const QString& folder, const QString& stem,
                      int mostFrames);

// How long each of the first `frames` frames shows, in whole milliseconds,
// from ffmpeg's listing of the packets (see arguments()): each frame until the
// next one starts, in the order they show, the last one for its own packet's
// duration; each start is rounded to the millisecond, so that rounding never
// adds up. Packets without a time count for their own durations, in the
// order stored. 0 where nothing is known: for frames past the listing, for a
// lone frame, and for an unreadable listing.
std::vector<int> durationsOf(const QByteArray& listing, int frames);

// The frame files of `stem` in `folder`, in frame order (frame 1000 after
// frame 999): exactly the names made of the stem, "-frame", digits and ".png".
// Names are compared as they are, never as wildcard patterns.
QStringList framesIn(const QString& folder, const QString& stem);

} // namespace Cellwright::FrameExtraction
