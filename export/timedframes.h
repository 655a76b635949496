#pragma once

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

namespace Cellwright::TimedFrames {

// A stream of uncompressed pictures that carries each picture's time, as
// ffmpeg reads it from a pipe: Matroska with one video track (codec
// V_UNCOMPRESSED, colour space "RGBA": red, green, blue, alpha, top row
// first) timed in milliseconds. The stream is its header, then for every
// picture frameHeader() followed by the picture's bytes; it has no end mark,
// so it can be written as it goes.

// The stream's header for pictures of `size` pixels.
QByteArray header(QSize size);

// What goes before a picture of `pictureBytes` bytes shown from `startMs`
// for `durationMs` milliseconds.
QByteArray frameHeader(qint64 startMs, qint64 durationMs, qint64 pictureBytes);

} // namespace Cellwright::TimedFrames
