#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

namespace Cellwright::Test {

// What a run of the command-line program gave.
struct Run
{
    int exitCode = -1;
    QString errors;
};

// One picture of `size` with a block of `colour` at `block`, transparent
// around it, and white in the block's top-left 2 x 2 pixels (which shows a
// frame turned or mirrored).
bool writeFrame(const QString& path, QSize size, QRect block, const QColor& colour);
// The box of the pixels that are not fully transparent.
QRect opaqueBox(const QImage& picture);

// The command-line program as a build script runs it: the real cellwright-cli
// beside the test, in a folder of the test's own holding four frames of
// different sizes with transparent margins of their own, two of them files of
// one name in different folders (`mFrames`).
class CommandLineTest : public QObject
{
protected:
    QTemporaryDir mFiles;
    QStringList mFrames;

    QString path(const QString& name) const { return mFiles.filePath(name); }
    // Writes the frames; false when one could not be written.
    bool writeFrames();
    Run run(const QStringList& arguments);
};

} // namespace Cellwright::Test
