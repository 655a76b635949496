#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace Cellwright::ExportTest {

// Runs ffmpeg (or ffprobe, `program`) with `arguments` to its end; its
// standard output, or nothing when it failed.
std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments);

// What ffprobe tells of a movie's first video stream (codec_name,
// nb_read_frames, r_frame_rate, width, height), as "key=value" pairs.
QMap<QString, QString> probe(const QString& path);

// The first frame of a movie, decoded by ffmpeg into a PNG in `scratch`.
QImage firstFrame(const QString& path, const QString& scratch);

// Every frame of a movie as ffmpeg decodes it: red, green, blue, alpha, top
// row first, one frame after the other.
struct DecodedMovie
{
    QSize size;
    int frames = 0;
    QByteArray rgba;
};
DecodedMovie decodeMovie(const QString& path);

// When each frame of a movie starts, in seconds, in the order shown, and when
// the last one ends.
struct MovieTimes
{
    QList<double> starts;
    double end = -1.0;
};
MovieTimes movieTimes(const QString& path);

bool near(const QColor& a, const QColor& b, int tolerance);

} // namespace Cellwright::ExportTest
