#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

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

// The first argument of every signal a spy saw, as text.
QStringList texts(const QList<QList<QVariant>>& spied);

// While one lives, every ffmpeg run is kept as the launcher's logging
// category tells it: the launcher, its access rules and ffmpeg's arguments.
class LaunchCapture
{
public:
    LaunchCapture();
    ~LaunchCapture();
    LaunchCapture(const LaunchCapture&) = delete;
    LaunchCapture& operator=(const LaunchCapture&) = delete;

    // The runs so far, one line each, also after the capture has ended.
    static const QStringList& lines();
};

} // namespace Cellwright::ExportTest
