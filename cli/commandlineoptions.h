#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace Cellwright {

// What a run of cellwright-cli is asked to do, as read from its arguments.
struct CommandLineOptions
{
    QStringList inputs;

    // Layout: 0 columns for a near-square sheet, an empty cell for the largest frame's size.
    int columns = 0;
    QSize cell;
    bool powerOfTwo = false;
    QString trim = QStringLiteral("none");
    // Below 0: none given (a project's, or none).
    int padding = -1;
    // Frame indices, inclusive; none for every frame.
    std::optional<std::pair<int, int>> range;

    QString sheet;
    // The sheet's layout: "grid" (the document's cells) or "packed"; the
    // pixels between frames and round the edge, the edge pixels repeated
    // outward, the largest page side (0: one page), turned and shared frames.
    QString layout = QStringLiteral("grid");
    int spacing = 0;
    int border = 0;
    int extrude = 0;
    int maxSize = 0;
    bool rotate = false;
    bool dedupe = false;
    QString data;
    // "hash", "array" or "godot"; empty when no data file is written.
    QString dataFormat;

    QString framesFolder;
    QString prefix = QStringLiteral("Frame");
    QString framesFormat = QStringLiteral("png");
    // 0: the format's first bit depth, as the export dialog offers it.
    int bitDepth = 0;
    // The fewest digits of a frame file's number, padded with zeros; 0 for
    // numbers as they are.
    int digits = 0;

    QString movie;
    int fps = 32;
    // Whether --fps was given: its rate then holds for every frame, also
    // those with durations of their own.
    bool fpsGiven = false;

    QString project;
    // Every picture inside the project, as the window's "Save with all frames inside...".
    bool embedAll = false;

    bool quiet = false;
    bool help = false;
    bool version = false;

    bool hasOutput() const
    {
        return !sheet.isEmpty() || !framesFolder.isEmpty() || !movie.isEmpty() || !project.isEmpty();
    }
};

// The options in `arguments` (without the program's name), or the one
// problem with them in `error`.
struct ParsedCommandLine
{
    CommandLineOptions options;
    QString error;
};
ParsedCommandLine parseCommandLine(const QStringList& arguments);

// The text --help prints.
QString commandLineHelp();

} // namespace Cellwright
