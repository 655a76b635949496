// One export, trim or extraction job per run, for timing whole processes beside
// the reference programs (bench/export/compare.sh runs the pairs):
//   bench_exportjobs sheet  SETDIR OUT.png   sprite sheet of every frame of a set
//   bench_exportjobs frames SETDIR OUTDIR    one file per frame into an empty folder
//   bench_exportjobs trim   SETDIR           the trimming service's box of every frame
//   bench_exportjobs extract FILE [TIMES]    the frames of an animation through ffmpeg, TIMES
//                                            times over in one process (the program extracts
//                                            in a process that is already running)
// SETDIR is a set made by the reference's make_sets.sh: frame_0000.png, ... and
// set.info (N, W, H, COLS, ROWS). Error records go to standard error, and any
// makes the run fail, so a timing never hides a broken job.
#include "core/errorreporting.h"
#include "core/keys.h"
#include "export/imageutil.h"
#include "platform/heapreuse.h"
#include "scene/qdeadspace.h"
#include "scene/qimagemodelitem.h"
#include "services/cw.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QRectF>
#include <QSizeF>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <cstdio>

using namespace Cellwright;
using Cellwright::V1::CW;

namespace {

struct FrameSet
{
    QStringList paths;
    int width = 0;
    int height = 0;
    int columns = 0;
    int rows = 0;
};

FrameSet readSet(const QString& folder)
{
    FrameSet set;
    QFile info(folder + QStringLiteral("/set.info"));
    if (info.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray& line : info.readAll().split('\n')) {
            const QList<QByteArray> pair = line.trimmed().split('=');
            if (pair.size() != 2)
                continue;
            const int value = pair[1].toInt();
            if (pair[0] == "W")
                set.width = value;
            else if (pair[0] == "H")
                set.height = value;
            else if (pair[0] == "COLS")
                set.columns = value;
            else if (pair[0] == "ROWS")
                set.rows = value;
        }
    }
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("frame_*.png")}, QDir::Files, QDir::Name))
        set.paths << dir.filePath(name);
    return set;
}

// The document as the window's frame model gives it to the exporters.
QVariantMap documentRecord(const FrameSet& set)
{
    QVariantList frames;
    const QRectF whole(0, 0, set.width, set.height);
    for (const QString& path : set.paths) {
        frames << QVariantMap{{QStringLiteral("source"), QUrl::fromLocalFile(path).toString()},
                              {QStringLiteral("frameRect"), whole},
                              {QStringLiteral("imageSheetClippingRect"), whole},
                              {QStringLiteral("imageTrimRect"), whole}};
    }
    return {{QStringLiteral("Model"), frames},
            {QStringLiteral("cellSize"), QSizeF(set.width, set.height)},
            {QStringLiteral("columns"), set.columns},
            {QStringLiteral("canvasSize"), QSizeF(set.columns * set.width, set.rows * set.height)},
            {startFrameKey, 0},
            {endFrameKey, set.paths.size() - 1},
            {fileExtKey, QStringLiteral("png")},
            {bitDepthKey, 32},
            {sheetPaddingKey, QSizeF(0, 0)}};
}

int runSheet(const FrameSet& set, const QString& out)
{
    QVariantMap record = documentRecord(set);
    record.insert(QStringLiteral("exportFileName"), QFileInfo(out).absoluteFilePath());
    ImageUtil exporter;
    exporter.processAsSheet(record, std::nullopt);
    return 0;
}

int runFrames(const FrameSet& set, const QString& folder)
{
    QVariantMap record = documentRecord(set);
    record.insert(frameNameKey, QStringLiteral("frame_"));
    ImageUtil exporter;
    exporter.processAsFiles(record, QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
    return 0;
}

int runTrim(const FrameSet& set)
{
    QVariantList items;
    for (const QString& path : set.paths)
        items << QVariant::fromValue(ImageModelv1::QImageModelItem::createImageModelItem(
            QRect(0, 0, set.width, set.height), QUrl::fromLocalFile(path).toString()));
    QDeadSpace trimmer;
    const QVariantList rects = trimmer.extractRects(items);
    QRect all;
    for (const QVariant& rect : rects)
        all |= rect.toRect();
    QTextStream(stdout) << rects.size() << " boxes, union " << all.width() << "x" << all.height() << "+" << all.x()
                        << "+" << all.y() << "\n";
    return rects.size() == set.paths.size() ? 0 : 1;
}

int extractOnce(const QString& file)
{
    QFutureWatcher<QList<QVariant>> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<QList<QVariant>>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(
        CW::getInstance()->getFramesOfAnimations({QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())}));
    loop.exec();
    const QList<QVariant> frames = watcher.future().resultCount() > 0 ? watcher.future().result() : QList<QVariant>();
    return frames.size();
}

int runExtract(const QString& file, int times)
{
    int frames = 0;
    for (int i = 0; i < times; ++i) {
        frames = extractOnce(file);
        if (frames == 0)
            return 1;
    }
    QTextStream(stdout) << frames << " frames, " << times << " times\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: bench_exportjobs sheet SETDIR OUT.png | frames SETDIR OUTDIR | trim SETDIR | "
                             "extract FILE [TIMES]\n");
        return 2;
    }
    // As the program's application object sets up.
    keepFreedHeapForReuse();
    FreeImage_Initialise();
    FreeImage_SetOutputMessage(freeImageHandeler);
    int errors = 0;
    QObject::connect(CW::getInstance(), &CW::postError, [&errors](const QVariant& record) {
        ++errors;
        const QVariantMap error = record.toMap();
        QTextStream(stderr) << error.value(QStringLiteral("title")).toString() << ": "
                            << error.value(QStringLiteral("description")).toString() << "\n";
    });

    const QString job = arguments.at(1);
    int result = 2;
    if (job == QLatin1String("extract")) {
        result = runExtract(arguments.at(2), arguments.size() > 3 ? std::max(1, arguments.at(3).toInt()) : 1);
    } else {
        const FrameSet set = readSet(arguments.at(2));
        if (set.paths.isEmpty() || set.columns < 1) {
            std::fprintf(stderr, "no frame set in %s\n", qPrintable(arguments.at(2)));
            return 2;
        }
        if (job == QLatin1String("sheet") && arguments.size() > 3)
            result = runSheet(set, arguments.at(3));
        else if (job == QLatin1String("frames") && arguments.size() > 3)
            result = runFrames(set, arguments.at(3));
        else if (job == QLatin1String("trim"))
            result = runTrim(set);
    }
    FreeImage_DeInitialise();
    return errors > 0 ? 1 : result;
}
