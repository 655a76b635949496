// What a user does with many frames, timed in the real main window with its
// own event loop: importing 1000 stills of 128 x 128, pasting 2000 frame
// records, deleting 1000 frames, and importing a 240-frame movie; with
// --scale instead, ten thousand stills of 32 x 32, then all of them deleted,
// their 20,000 records (copied twice over) pasted, and every other frame
// deleted again. A benchmark, run by hand, never by CTest:
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCELLWRIGHT_BUILD_BENCHMARKS=ON
//   cmake --build build-bench --target bench_window cellwright-decoder
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-bench/bin/bench_window [--scale [--import-only]]
//
// The pictures are written to a folder in $HOME, removed at the end; HOME must
// not lie inside TMPDIR.
//
// "Drawn" means the window has shown its last change: the time of the last
// frame swap before the window stayed idle for 300 ms. Memory figures are the
// process's resident size (VmRSS) and its peak (VmHWM) from /proc; the
// import's peak is taken once its recovery copy has been written too.
#include "app/cellwrightapplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

using Cellwright::CellwrightApplication;

QQuickWindow* gWindow = nullptr;

QVariant js(const QString& expression)
{
    QQmlExpression script(qmlContext(gWindow), gWindow, expression);
    const QVariant value = script.evaluate();
    if (script.hasError())
        std::fprintf(stderr, "%s: %s\n", qPrintable(expression), qPrintable(script.error().toString()));
    return value;
}

int frameCount()
{
    return js(QStringLiteral("documentView.viewModel.count")).toInt();
}

bool importRunning()
{
    return js(QStringLiteral("documentView.privateImportObjct.running")).toBool();
}

// What the native heap holds in use, in KiB (the process's resident size also
// counts the script engine's own heap, the graphics driver and the libraries).
long heapInUseKiB()
{
    return long(mallinfo2().uordblks / 1024);
}

long procKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Runs the event loop until `done` holds, then until the window has been idle
// for 300 ms; returns the milliseconds from `clock`'s start to the last frame
// swap (or to `done`, when nothing was drawn after it).
qint64 waitUntilDrawn(const QElapsedTimer& clock, const std::function<bool()>& done)
{
    qint64 lastSwap = -1;
    const auto connection = QObject::connect(gWindow, &QQuickWindow::frameSwapped, [&] { lastSwap = clock.elapsed(); });
    QTimer poll;
    poll.setInterval(2);
    QEventLoop loop;
    qint64 doneAt = -1;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (doneAt < 0) {
            if (done())
                doneAt = clock.elapsed();
            return;
        }
        if (clock.elapsed() - std::max(doneAt, lastSwap) >= 300)
            loop.quit();
    });
    poll.start();
    loop.exec();
    QObject::disconnect(connection);
    return std::max(doneAt, lastSwap);
}

// The window copies unsaved work for recovery a few seconds after a change:
// the document is written whole then, which is part of what an import costs.
void waitForRecoveryCopy()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 &&
           !(js(QStringLiteral("projectKeeper.privateRecoveryWritten && !projectKeeper.privateRecoveryBusy")).toBool()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void closeProgress()
{
    js(QStringLiteral("progressDialog.close()"));
}

QVariantList writeStills(const QString& folder, int count, int side)
{
    QVariantList urls;
    for (int i = 0; i < count; ++i) {
        QImage picture(side, side, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 200, 230));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(side / 16, side / 16, side * 7 / 8, side * 7 / 8));
        painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QString::number(i));
        painter.end();
        const QString path = QStringLiteral("%1/still%2-%3.png").arg(folder).arg(side).arg(i, 4, 10, QLatin1Char('0'));
        picture.save(path);
        urls << QUrl::fromLocalFile(path);
    }
    return urls;
}

// Imports `count` stills of `side` x `side` into an empty window and prints
// when they were drawn and how fast the first and the last tenth came in.
void importStills(const QString& folder, int count, int side)
{
    const QVariantList urls = writeStills(folder, count, side);
    QElapsedTimer clock;
    qint64 queueStarted = -1;
    QVector<QPair<qint64, int>> marks;
    QTimer sampler;
    sampler.setInterval(1);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const int count = frameCount();
        if (queueStarted < 0 && importRunning())
            queueStarted = clock.elapsed();
        if (marks.isEmpty() || marks.last().second != count)
            marks.append({clock.elapsed(), count});
    });
    if (qEnvironmentVariableIsSet("BENCH_EXPERIMENT"))
        js(qEnvironmentVariable("BENCH_EXPERIMENT"));
    clock.start();
    sampler.start();
    QMetaObject::invokeMethod(gWindow, "importChosenFiles", Q_ARG(QVariant, QVariant(urls)),
                              Q_ARG(QVariant, QUrl::fromLocalFile(folder)));
    const qint64 drawn = waitUntilDrawn(clock, [count] { return frameCount() == count && !importRunning(); });
    sampler.stop();

    // The time at which the document first held at least `frames` frames.
    const auto reached = [&](int frames) {
        for (const auto& mark : marks)
            if (mark.second >= frames)
                return mark.first;
        return qint64(-1);
    };
    const int tenth = count / 10;
    const qint64 firstTenth = reached(tenth) - queueStarted;
    const qint64 lastTenth = reached(count) - reached(count - tenth);
    std::printf("import %d stills %dx%d: drawn %lld ms after the files were chosen; adding began at %lld ms;"
                " first %d frames %lld ms, last %d frames %lld ms\n",
                count, side, side, static_cast<long long>(drawn), static_cast<long long>(queueStarted), tenth,
                static_cast<long long>(firstTenth), tenth, static_cast<long long>(lastTenth));
    closeProgress();
}

// With CELLWRIGHT_BENCH_GRABS set: the window after the import, scrolled
// halfway down, and with the preview playing, saved in the working folder.
void grabAfterImport()
{
    if (!qEnvironmentVariableIsSet("CELLWRIGHT_BENCH_GRABS"))
        return;
    gWindow->grabWindow().save(QStringLiteral("bench-1000-top.png"));
    // Halfway down with the canvas's scroll bar: wheel events sent straight to
    // the window do not reach the canvas here (real wheel input does).
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
        if (item->objectName() == QLatin1String("verticalScrollBar"))
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = find(child))
                return found;
        }
        return nullptr;
    };
    if (QQuickItem* scrollBar = find(gWindow->contentItem()))
        QMetaObject::invokeMethod(scrollBar, "setPosition", Q_ARG(qreal, 0.5));
    else
        std::printf("no scroll bar to scroll with\n");
    QElapsedTimer clock;
    clock.start();
    waitUntilDrawn(clock, [] { return true; });
    gWindow->grabWindow().save(QStringLiteral("bench-1000-scrolled.png"));
    js(QStringLiteral("rootView.sidebarPlayback.playbackControls.play()"));
    QEventLoop pause;
    QTimer::singleShot(700, &pause, &QEventLoop::quit);
    pause.exec();
    std::printf("preview playing: frame %d after 0.7 s at %d frames per second\n",
                js(QStringLiteral("rootView.sidebarPlayback.previewTile.currentFrame")).toInt(),
                js(QStringLiteral("rootView.sidebarPlayback.playbackControls.fps")).toInt());
    gWindow->grabWindow().save(QStringLiteral("bench-1000-playing.png"));
    js(QStringLiteral("rootView.sidebarPlayback.playbackControls.play()"));
}

// Copies the document's frames, pastes them twice over, then deletes every
// third of `deleted` frames: as many separate runs as frames, the most work
// for a removal.
void pasteAndDelete(int toDelete)
{
    js(QStringLiteral("documentView.selectAllItems()"));
    js(QStringLiteral("documentView.copyAction.trigger()"));
    js(QStringLiteral("documentView.deselectAllItems()"));
    js(QStringLiteral("(function () { const records = JSON.parse(CW.getClipboardText());"
                      " CW.setClipboardText(JSON.stringify(records.concat(records))) })()"));
    const int before = frameCount();
    QElapsedTimer clock;
    clock.start();
    js(QStringLiteral("documentView.pasteAction.trigger()"));
    const qint64 pasted = waitUntilDrawn(clock, [&] { return frameCount() == before * 3; });
    std::printf("paste %d records into %d frames: drawn after %lld ms\n", before * 2, before,
                static_cast<long long>(pasted));

    js(QStringLiteral("(function () { for (let i = 0; i < %1; ++i)"
                      " documentView.privateAddToSelection(String(documentView.viewModel.get(i * 3).objID), null);"
                      " documentView.privateRefreshSelection() })()")
           .arg(toDelete));
    const int selected = js(QStringLiteral("documentView.selectedItemCount")).toInt();
    const int beforeDelete = frameCount();
    clock.restart();
    js(QStringLiteral("documentView.deleteSelectedItemsAction.trigger()"));
    const qint64 deleted = waitUntilDrawn(clock, [&] { return frameCount() == beforeDelete - selected; });
    std::printf("delete %d scattered frames of %d: drawn after %lld ms; undo text \"%s\"\n", selected,
                beforeDelete, static_cast<long long>(deleted),
                qPrintable(js(QStringLiteral("documentView.undoAction.text")).toString()));
}

// The document's frames copied, then all deleted; the copy pasted twice over
// into the empty document; then every other frame deleted: as many separate
// runs as frames deleted, the most work for a removal.
void deleteAndPasteAtScale()
{
    js(QStringLiteral("documentView.selectAllItems()"));
    js(QStringLiteral("documentView.copyAction.trigger()"));
    js(QStringLiteral("(function () { const records = JSON.parse(CW.getClipboardText());"
                      " CW.setClipboardText(JSON.stringify(records.concat(records))) })()"));
    const int frames = frameCount();
    QElapsedTimer clock;
    clock.start();
    js(QStringLiteral("documentView.deleteSelectedItemsAction.trigger()"));
    const qint64 deletedAll = waitUntilDrawn(clock, [] { return frameCount() == 0; });
    std::printf("delete all %d frames: drawn after %lld ms\n", frames, static_cast<long long>(deletedAll));

    clock.restart();
    js(QStringLiteral("documentView.pasteAction.trigger()"));
    const qint64 pasted = waitUntilDrawn(clock, [&] { return frameCount() == frames * 2; });
    std::printf("paste %d records into the empty document: drawn after %lld ms\n", frames * 2,
                static_cast<long long>(pasted));

    js(QStringLiteral("(function () { for (let i = 0; i < %1; i += 2)"
                      " documentView.privateAddToSelection(String(documentView.viewModel.idAt(i)), null);"
                      " documentView.privateRefreshSelection() })()")
           .arg(frames * 2));
    const int selected = js(QStringLiteral("documentView.selectedItemCount")).toInt();
    clock.restart();
    js(QStringLiteral("documentView.deleteSelectedItemsAction.trigger()"));
    const qint64 deleted = waitUntilDrawn(clock, [&] { return frameCount() == frames * 2 - selected; });
    std::printf("delete %d scattered frames of %d: drawn after %lld ms; undo text \"%s\"\n", selected, frames * 2,
                static_cast<long long>(deleted), qPrintable(js(QStringLiteral("documentView.undoAction.text")).toString()));
}

void importMovie(const QString& folder)
{
    const QString movie = folder + QStringLiteral("/clip.mp4");
    QProcess::execute(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                       QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=64x64:rate=24"),
                       QStringLiteral("-frames:v"), QStringLiteral("240"), QStringLiteral("-pix_fmt"),
                       QStringLiteral("yuv420p"), movie});
    QMetaObject::invokeMethod(gWindow, "clearDocument");
    QElapsedTimer clock;
    qint64 queueStarted = -1;
    QTimer sampler;
    sampler.setInterval(1);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (queueStarted < 0 && importRunning())
            queueStarted = clock.elapsed();
    });
    clock.start();
    sampler.start();
    QMetaObject::invokeMethod(gWindow, "importChosenFiles",
                              Q_ARG(QVariant, QVariant(QVariantList{QUrl::fromLocalFile(movie)})),
                              Q_ARG(QVariant, QUrl::fromLocalFile(folder)));
    const qint64 drawn = waitUntilDrawn(clock, [] { return frameCount() == 240 && !importRunning(); });
    std::printf("import a 240-frame 64x64 movie: extraction %lld ms; in the grid and drawn %lld ms after that\n",
                static_cast<long long>(queueStarted), static_cast<long long>(drawn - queueStarted));
    closeProgress();
}

// A project of 1000 frames extracted from a movie (all stored inside it):
// saved, then opened again into a cleared window until its tiles are drawn.
void projectOfExtractedFrames(const QString& folder)
{
    const QString movie = folder + QStringLiteral("/thousand.mp4");
    QProcess::execute(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                       QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=128x128:rate=25"),
                       QStringLiteral("-frames:v"), QStringLiteral("1000"), QStringLiteral("-pix_fmt"),
                       QStringLiteral("yuv420p"), movie});
    QMetaObject::invokeMethod(gWindow, "clearDocument");
    QMetaObject::invokeMethod(gWindow, "importChosenFiles",
                              Q_ARG(QVariant, QVariant(QVariantList{QUrl::fromLocalFile(movie)})),
                              Q_ARG(QVariant, QUrl::fromLocalFile(folder)));
    QElapsedTimer clock;
    clock.start();
    waitUntilDrawn(clock, [] { return frameCount() == 1000 && !importRunning(); });
    closeProgress();

    const QString project = folder + QStringLiteral("/thousand.cellwright");
    const auto busy = [] { return js(QStringLiteral("projectKeeper.busy")).toBool(); };
    clock.restart();
    js(QStringLiteral("projectKeeper.privateWrite(CW.nativePathToUrl('%1'), false, null)").arg(project));
    const qint64 saved = waitUntilDrawn(clock, [&] { return !busy(); });
    std::printf("save a project of 1000 extracted 128x128 frames: %lld ms (the window idle 300 ms later), %lld KiB\n",
                static_cast<long long>(saved), static_cast<long long>(QFileInfo(project).size() / 1024));

    QMetaObject::invokeMethod(gWindow, "clearDocument");
    clock.restart();
    js(QStringLiteral("projectKeeper.privateRead(CW.nativePathToUrl('%1'), null)").arg(project));
    const qint64 opened = waitUntilDrawn(clock, [&] { return frameCount() == 1000 && !busy(); });
    std::printf("open it into a cleared window: tiles drawn after %lld ms\n", static_cast<long long>(opened));
}

// 500 frames of 512 x 512, the whole canvas zoomed to fit: every frame's tile
// on screen at once, each far smaller than its picture.
void zoomedOutLargeFrames(const QString& folder)
{
    QMetaObject::invokeMethod(gWindow, "clearDocument");
    const QVariantList urls = writeStills(folder, 500, 512);
    const long before = procKiB("VmRSS:");
    QMetaObject::invokeMethod(gWindow, "importChosenFiles", Q_ARG(QVariant, QVariant(urls)),
                              Q_ARG(QVariant, QUrl::fromLocalFile(folder)));
    QElapsedTimer clock;
    clock.start();
    waitUntilDrawn(clock, [] { return frameCount() == 500 && !importRunning(); });
    closeProgress();
    js(QStringLiteral("documentView.viewModel.setColumns(25)"));
    js(QStringLiteral("rootView.zoomToFitAction.trigger()"));
    clock.restart();
    const qint64 drawn = waitUntilDrawn(clock, [] { return true; });
    std::printf("500 frames of 512x512 zoomed to fit (zoom %.3f): drawn after %lld ms; resident %ld KiB, %ld KiB more than"
                " before the import (the pictures hold %ld KiB)\n",
                js(QStringLiteral("documentView.scaleFactor")).toDouble(), static_cast<long long>(drawn),
                procKiB("VmRSS:"), procKiB("VmRSS:") - before, 500L * 512 * 512 * 4 / 1024);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CellwrightApplication application;
    application.main(argc, argv, std::nullopt);
    if (!application.windowLoaded())
        return 2;
    gWindow = qobject_cast<QQuickWindow*>(application.getEngine()->rootObjects().value(0));
    // The user's files lie in their home folder: files in a temporary location
    // are copied into the program's own folder first, which this leaves out.
    QTemporaryDir folder(QDir::home().filePath(QStringLiteral("cellwright-bench-XXXXXX")));
    const bool scale = QCoreApplication::arguments().contains(QStringLiteral("--scale"));
    QTimer::singleShot(500, [&] {
        std::printf("empty window: resident %ld KiB, peak %ld KiB, native heap in use %ld KiB\n", procKiB("VmRSS:"),
                    procKiB("VmHWM:"), heapInUseKiB());
        if (scale) {
            importStills(folder.path(), 10000, 32);
            std::printf("after the import: resident %ld KiB, peak %ld KiB, native heap in use %ld KiB (the pictures"
                        " hold %d KiB)\n",
                        procKiB("VmRSS:"), procKiB("VmHWM:"), heapInUseKiB(), 10000 * 32 * 32 * 4 / 1024);
            std::printf("cells made: %d; on screen: columns %d to %d, rows %d to %d\n",
                        js(QStringLiteral("documentView.view.cellView.count")).toInt(),
                        js(QStringLiteral("documentView.shownFirstColumn")).toInt(),
                        js(QStringLiteral("documentView.shownLastColumn")).toInt(),
                        js(QStringLiteral("documentView.shownFirstRow")).toInt(),
                        js(QStringLiteral("documentView.shownLastRow")).toInt());
            if (qEnvironmentVariableIsSet("CELLWRIGHT_BENCH_GRABS"))
                gWindow->grabWindow().save(QStringLiteral("bench-10000.png"));
            waitForRecoveryCopy();
            std::printf("after its recovery copy: resident %ld KiB, peak %ld KiB, native heap in use %ld KiB\n",
                        procKiB("VmRSS:"), procKiB("VmHWM:"), heapInUseKiB());
            if (QCoreApplication::arguments().contains(QStringLiteral("--import-only"))) {
                QCoreApplication::exit(0);
                return;
            }
            deleteAndPasteAtScale();
            std::printf("after paste and delete: resident %ld KiB, peak %ld KiB\n", procKiB("VmRSS:"),
                        procKiB("VmHWM:"));
            QCoreApplication::exit(0);
            return;
        }
        importStills(folder.path(), 1000, 128);
        std::printf("after the import: resident %ld KiB, peak %ld KiB\n", procKiB("VmRSS:"), procKiB("VmHWM:"));
        grabAfterImport();
        pasteAndDelete(1000);
        importMovie(folder.path());
        projectOfExtractedFrames(folder.path());
        zoomedOutLargeFrames(folder.path());
        QCoreApplication::exit(0);
    });
    return QCoreApplication::exec();
}
