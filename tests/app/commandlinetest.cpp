/*
 * Helpers for the command-line tests. `writeFrames` draws four frames into the test's temporary
 * folder and lists their paths in `mFrames`; `run` starts cellwright-cli from the test binary's
 * folder with that temporary folder as its working directory and collects its exit code and
 * standard error. `writeFrame` and `opaqueBox` draw and measure single pictures for the tests.
 */
#include "commandlinetest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

namespace Cellwright::Test {

bool writeFrame(const QString& path, QSize size, QRect block, const QColor& colour)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(block, colour);
    // Painted after the block, so the white 2 x 2 covers the block's top-left corner.
    painter.fillRect(QRect(block.topLeft(), QSize(2, 2)), Qt::white);
    painter.end();
    return picture.save(path);
}

QRect opaqueBox(const QImage& picture)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Each pixel with any alpha is joined into the box; a fully transparent picture leaves
            // a null QRect.
            if (qAlpha(picture.pixel(x, y)) != 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

bool CommandLineTest::writeFrames()
{
    if (!mFiles.isValid() || !QDir(mFiles.path()).mkpath(QStringLiteral("a")) ||
        !QDir(mFiles.path()).mkpath(QStringLiteral("b")))
        return false;
    const bool written = writeFrame(path("a/walk.png"), QSize(20, 16), QRect(3, 2, 10, 9), Qt::red) &&
                         writeFrame(path("b/walk.png"), QSize(12, 24), QRect(1, 10, 9, 13), Qt::blue) &&
                         writeFrame(path("c.png"), QSize(16, 16), QRect(6, 6, 4, 4), Qt::green) &&
                         writeFrame(path("d.png"), QSize(8, 8), QRect(1, 0, 7, 8), Qt::yellow);
    // In the order written, which is the order the tests pass them to the program.
    mFrames = QStringList{path("a/walk.png"), path("b/walk.png"), path("c.png"), path("d.png")};
    return written;
}

Run CommandLineTest::run(const QStringList& arguments)
{
    QProcess cli;
    cli.setWorkingDirectory(mFiles.path());
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cellwright-cli"), arguments);
    // The program's standard input ends at once, so nothing it reads there can block.
    cli.closeWriteChannel();
    Run result;
    // Two minutes at most; a timeout or crash leaves `exitCode` at -1 and prefixes the errors with
    // "did not finish: ".
    if (!cli.waitForFinished(120000) || cli.exitStatus() != QProcess::NormalExit) {
        cli.kill();
        result.errors = QStringLiteral("did not finish: ") + QString::fromLocal8Bit(cli.readAllStandardError());
        return result;
    }
    result.exitCode = cli.exitCode();
    result.errors = QString::fromLocal8Bit(cli.readAllStandardError());
    return result;
}

} // namespace Cellwright::Test
