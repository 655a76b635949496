#pragma once

#include <QString>
#include <QStringList>

namespace Cellwright {

// The ffmpeg command lines of a movie export. The frames are numbered PNG
// files in `frameFolder`, named `frameName` followed by 0, 1, 2, ... Every
// text the user influences enters as one whole argument: the frame rate as
// the value of its option and the output path as the last argument, which
// callers give as an absolute path so that ffmpeg cannot read it as an option.
class MovieCommand
{
public:
    MovieCommand() = delete;

    // Whether `outputPath` gets the two-pass GIF treatment (palette first).
    static bool isGif(const QString& outputPath);
    static bool isApng(const QString& outputPath);
    // Whether the encoder for `outputPath` refuses odd widths and heights, so
    // that the frames are padded to even sides at the right and bottom.
    static bool needsEvenSides(const QString& outputPath);

    // The palette run of a GIF: writes palette.png into the frame folder.
    static QStringList paletteArguments(const QString& frameFolder, const QString& frameName);
    static QString palettePath(const QString& frameFolder);
    static QStringList encoderArguments(const QString& frameFolder, const QString& frameName, const QString& frameRate,
                                        const QString& outputPath);

    // ffmpeg's input pattern for the numbered frames; a "%" in the folder or
    // name is escaped so that only the frame number is a pattern.
    static QString framePattern(const QString& frameFolder, const QString& frameName);
};

} // namespace Cellwright
