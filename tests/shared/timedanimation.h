#pragma once

#include <QString>
#include <QVector>

namespace Cellwright::Test {

// Writes an animation of one 16 x 16 frame per duration (in milliseconds),
// each a colour of its own (red, green, blue, then yellow, magenta, cyan, ...)
// with the real ffmpeg: a GIF (durations in tens of milliseconds) for a path
// ending in ".gif", an APNG for ".apng". Returns an empty text when written,
// else what went wrong.
QString writeTimedAnimation(const QString& path, const QVector<int>& durationsMs);

// The colour of frame `index` of such an animation, as 0xRRGGBB.
unsigned int timedAnimationColour(int index);
// Whether `rgb` is that colour, within what ffmpeg's conversions change.
bool isTimedAnimationColour(unsigned int rgb, int index);

// How long each frame of the movie or animation at `path` shows, in
// milliseconds, as ffprobe reads its packets: until the next one starts, the
// last for its packet's duration, left out when the file does not say it (an
// MP4's). Empty when ffprobe cannot read it.
QVector<int> probedDurationsMs(const QString& path);

} // namespace Cellwright::Test
