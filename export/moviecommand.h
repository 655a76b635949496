#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Cellwright {

// The ffmpeg command lines of a movie export. ffmpeg reads the frames'
// pictures from its standard input, uncompressed: at a fixed frame rate as
// PAM pictures one after the other (each says its size, so that ffmpeg can
// be started before the pictures' size is known), otherwise as a stream that
// gives each picture its time (TimedFrames). Every text the
// user influences enters as one whole argument: the frame rate as the value
// of its option and the output path as the last argument, which callers give
// as an absolute path so that ffmpeg cannot read it as an option.
class MovieCommand
{
public:
    MovieCommand() = delete;

    // What ffmpeg is given to read.
    struct Input
    {
        // Frames a second, as ffmpeg reads a rate; for a stream without times.
        QString frameRate;
        // The stream carries every picture's time.
        bool timed = false;
        // How long the last picture shows, in milliseconds, for a timed
        // stream: nothing after it tells ffmpeg.
        qint64 lastDurationMs = 0;
    };

    // Whether `outputPath` gets the palette treatment of a GIF.
    static bool isGif(const QString& outputPath);
    static bool isApng(const QString& outputPath);
    // Whether the encoder for `outputPath` refuses odd widths and heights, so
    // that the frames are padded to even sides at the right and bottom.
    static bool needsEvenSides(const QString& outputPath);
    // The size of the movie's pictures for cells of `cell` pixels.
    static QSize pictureSize(QSize cell, const QString& outputPath);

    // Whether a GIF of `pictureBytes` bytes of pictures is made in one run.
    // That run keeps every picture until the palette made of all of them is
    // there; larger ones take two runs over the pictures, the first writing
    // the palette into a file for the second.
    static bool gifInOneRun(qint64 pictureBytes);
    // What one run may hold (256 MB unless set): tests make small GIFs take two runs.
    static void setMostGifBytesInOneRun(qint64 bytes);
    // The palette run of a GIF in two runs, writing `palettePath`.
    static QStringList paletteArguments(const Input& input, const QString& palettePath);
    // The run that makes the movie; for a GIF in two runs, with the palette
    // at `palettePath`.
    static QStringList encoderArguments(const Input& input, const QString& outputPath,
                                        const QString& palettePath = QString());
    // Where the palette of a GIF in two runs goes in `folder`.
    static QString palettePath(const QString& folder);
};

} // namespace Cellwright
