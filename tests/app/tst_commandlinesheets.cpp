// The command line's sheets and their atlas data as engines read them: the
// real cellwright-cli beside this test, over pictures the test draws, with
// what it wrote read back by readers that know only the data files'
// published layouts.
#include "commandlinetest.h"
#include "export/framepicture.h"
#include "shared/atlasreader.h"
#include "shared/testutils.h"
#include "shared/timedanimation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace Cellwright::Test;

class TestCommandLineSheets : public CommandLineTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(writeFrames());
    }

    // Every frame cut out of the written sheet with nothing but the data file
    // is the frame's picture, after the same trim; its box puts it back where
    // the document centres it in its cell.
    void dataCutsOutEveryFrame_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("trim");
        for (const char* layout : {"hash", "array", "godot", "sparrow", "libgdx", "phaser-multi"}) {
            for (const char* trim : {"none", "each"})
                QTest::addRow("%s, trim %s", layout, trim) << layout << trim;
        }
    }

    void dataCutsOutEveryFrame()
    {
        QFETCH(QString, layout);
        QFETCH(QString, trim);
        const QString sheetPath = path("cut-" + layout + "-" + trim + ".png");
        const QString extension = layout == "godot"     ? ".tres"
                                  : layout == "sparrow" ? ".xml"
                                  : layout == "libgdx"  ? ".atlas"
                                                        : ".json";
        const QString dataPath = path("cut-" + layout + "-" + trim + extension);
        const Run result = run(QStringList{"--quiet", "--trim", trim, "--columns", "3", "--fps", "10", "--sheet",
                                           sheetPath, "--data", dataPath, "--data-format", layout} +
                               mFrames);
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        const QImage sheet = QImage(sheetPath).convertToFormat(QImage::Format_ARGB32);
        QList<AtlasFrame> frames = readAtlasFrames(layout, readFile(dataPath));
        QCOMPARE(frames.size(), mFrames.size());
        if (layout == QLatin1String("hash") || layout == QLatin1String("array")) {
            // A hash's names are the files' own, a repeated one with a
            // number; an array's are their places, as PixiJS names them.
            QStringList names;
            for (const AtlasFrame& frame : frames)
                names << frame.name;
            names.sort();
            const QStringList expected = layout == QLatin1String("hash")
                                             ? QStringList{"c.png", "d.png", "walk-2.png", "walk.png"}
                                             : QStringList{"0", "1", "2", "3"};
            QCOMPARE(names, expected);
        }
        if (layout == QLatin1String("hash")) {
            // A hash lists its frames by name; the document's order is the files'.
            const QStringList order{"walk.png", "walk-2.png", "c.png", "d.png"};
            std::sort(frames.begin(), frames.end(), [&order](const AtlasFrame& a, const AtlasFrame& b) {
                return order.indexOf(a.name) < order.indexOf(b.name);
            });
        }
        for (int i = 0; i < frames.size(); ++i) {
            const QImage source = QImage(mFrames.at(i)).convertToFormat(QImage::Format_ARGB32);
            const QImage expected = trim == QLatin1String("each") ? source.copy(opaqueBox(source)) : source;
            const AtlasFrame& frame = frames.at(i);
            QCOMPARE(sheet.copy(frame.drawn), expected);
            // Frames sit in the middle of their cells, as the document shows them.
            QCOMPARE(frame.inCell,
                     QPoint(Cellwright::FramePicture::centringOffset(frame.cell.width(), expected.width()),
                            Cellwright::FramePicture::centringOffset(frame.cell.height(), expected.height())));
            QVERIFY(QRect(QPoint(0, 0), sheet.size()).contains(frame.drawn));
        }
        if (layout == QLatin1String("sparrow")) {
            QVERIFY(readFile(dataPath).contains(("imagePath=\"" + QFileInfo(sheetPath).fileName() + "\"").toUtf8()));
        } else if (layout == QLatin1String("libgdx")) {
            QVERIFY(readFile(dataPath).startsWith(("\n" + QFileInfo(sheetPath).fileName() + "\n").toUtf8()));
        } else if (layout != QLatin1String("godot")) {
            QVERIFY(readFile(dataPath).contains("\"duration\": 100"));
            QVERIFY(readFile(dataPath).contains(("\"image\": \"" + QFileInfo(sheetPath).fileName() + "\"").toUtf8()));
        } else {
            QVERIFY(readFile(dataPath).contains("\"speed\": 10.0"));
        }
    }

    // Without --data-format, --data's extension names the form.
    void dataFormatFollowsTheExtension_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("layout");
        QTest::newRow(".json") << "json" << "hash";
        QTest::newRow(".tres") << "tres" << "godot";
        QTest::newRow(".xml") << "xml" << "sparrow";
        QTest::newRow(".atlas") << "atlas" << "libgdx";
    }

    void dataFormatFollowsTheExtension()
    {
        QFETCH(QString, extension);
        QFETCH(QString, layout);
        const QString dataPath = path("implied." + extension);
        const Run result =
            run(QStringList{"--quiet", "--sheet", path("implied-" + extension + ".png"), "--data", dataPath} + mFrames);
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        const Cellwright::Test::Atlas atlas = Cellwright::Test::readAtlas(layout, dataPath);
        QVERIFY2(atlas.problem.isEmpty(), qPrintable(atlas.problem));
        QCOMPARE(atlas.frames.size(), mFrames.size());
        QCOMPARE(atlas.images, QStringList{"implied-" + extension + ".png"});
    }

    // A packed sheet over pages: every frame rebuilt from its page and that
    // page's data is the frame as the document shows it in its cell.
    void packedPagesShowEveryFrame()
    {
        const QString sheetPath = path("packed/hero.png");
        QVERIFY(QDir(mFiles.path()).mkpath(QStringLiteral("packed")));
        const Run result = run(QStringList{"--quiet", "--layout", "packed", "--max-size", "20", "--spacing", "1",
                                           "--extrude", "1", "--dedupe", "--columns", "2", "--sheet", sheetPath,
                                           "--data", path("packed/hero.json")} +
                               mFrames);
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        QStringList seen;
        for (int page = 0; QFileInfo::exists(path("packed/hero-%1.json").arg(page)); ++page) {
            const QImage sheet = QImage(path("packed/hero-%1.png").arg(page)).convertToFormat(QImage::Format_ARGB32);
            QVERIFY(sheet.width() <= 20 && sheet.height() <= 20);
            for (const AtlasFrame& frame : readAtlasFrames("hash", readFile(path("packed/hero-%1.json").arg(page)))) {
                const int index = QStringList{"walk.png", "walk-2.png", "c.png", "d.png"}.indexOf(frame.name);
                QVERIFY2(index >= 0, qPrintable(frame.name));
                const QImage source = QImage(mFrames.at(index)).convertToFormat(QImage::Format_ARGB32);
                // The cells are the largest frame's size, 20 x 24; each frame centred in its cell.
                QImage cell(QSize(20, 24), QImage::Format_ARGB32);
                cell.fill(Qt::transparent);
                QPainter painter(&cell);
                painter.drawImage(QPoint(Cellwright::FramePicture::centringOffset(20, source.width()),
                                         Cellwright::FramePicture::centringOffset(24, source.height())),
                                  source);
                painter.end();
                const QImage shown = shownFrame(sheet, frame);
                QCOMPARE(shown.size(), cell.size());
                for (int y = 0; y < cell.height(); ++y)
                    for (int x = 0; x < cell.width(); ++x) {
                        // Transparent is transparent, whatever colour it holds.
                        const QRgb a = shown.pixel(x, y), b = cell.pixel(x, y);
                        QVERIFY2(a == b || (qAlpha(a) == 0 && qAlpha(b) == 0),
                                 qPrintable(QStringLiteral("%1 at %2,%3").arg(frame.name).arg(x).arg(y)));
                    }
                seen << frame.name;
            }
        }
        QVERIFY(!QFileInfo::exists(sheetPath));
        seen.sort();
        QCOMPARE(seen, (QStringList{"c.png", "d.png", "walk-2.png", "walk.png"}));
    }

    // Every form, every layout: each frame rebuilt from the written pictures
    // and data alone, as its engine reads them, is the frame's cell in the
    // plain grid sheet of the same document (margins and offsets included),
    // in the order the engine plays them. Spaced, bordered, extruded,
    // packed, over pages, turned where the form allows it, and a repeated
    // frame stored once.
    void everyFormShowsEveryFrameAsItsCell_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("trim");
        QTest::addColumn<QStringList>("options");
        const QStringList spaced{"--spacing", "2", "--border", "1", "--extrude", "1"};
        const QStringList packed{"--layout", "packed", "--spacing", "1", "--extrude", "1", "--dedupe",
                                 "--max-size", "16"};
        // Array and Sparrow pages each name their frames apart (PixiJS numbers
        // an array's frames within their own page): packed on one page here.
        const QStringList onePage = packed.mid(0, packed.size() - 2);
        for (const char* layout : {"hash", "array", "phaser-multi", "sparrow", "libgdx", "godot"}) {
            const bool pages = !QStringList{"array", "sparrow"}.contains(QLatin1String(layout));
            for (const char* trim : {"none", "each"}) {
                QTest::addRow("%s, trim %s, spaced grid", layout, trim) << layout << trim << spaced;
                QTest::addRow("%s, trim %s, packed%s", layout, trim, pages ? " pages" : "")
                    << layout << trim << (pages ? packed : onePage);
            }
            if (QStringList{"hash", "array", "sparrow"}.contains(QLatin1String(layout)))
                QTest::addRow("%s, packed and turned", layout)
                    << layout << "each" << QStringList{"--layout", "packed", "--rotate", "--dedupe"};
        }
    }

    void everyFormShowsEveryFrameAsItsCell()
    {
        QFETCH(QString, layout);
        QFETCH(QString, trim);
        QFETCH(QStringList, options);
        // The same picture twice, under two names: a document lists a file once.
        QFile::remove(path("c-again.png"));
        QVERIFY(QFile::copy(path("c.png"), path("c-again.png")));
        const QStringList inputs = mFrames + QStringList{path("c-again.png")};
        const QString folder = QStringLiteral("forms/%1-%2-%3").arg(layout, trim).arg(QTest::currentDataTag()).replace(' ', '_').replace(',', QString());
        QVERIFY(QDir(mFiles.path()).mkpath(folder));
        const QStringList document{"--quiet", "--trim", trim, "--columns", "3"};
        // The cells as the document shows them: the plain grid sheet's.
        const Run grid = run(document + QStringList{"--sheet", path(folder + "/grid.png"), "--data",
                                                    path(folder + "/grid.json"), "--data-format", "array"} +
                             inputs);
        QVERIFY2(grid.exitCode == 0, qPrintable(grid.errors));
        const QImage gridSheet = QImage(path(folder + "/grid.png")).convertToFormat(QImage::Format_ARGB32);
        QList<QImage> cells;
        for (const AtlasFrame& frame : readAtlasFrames("array", readFile(path(folder + "/grid.json"))))
            cells << gridSheet.copy(QRect(frame.drawn.topLeft() - frame.inCell, frame.cell));
        QCOMPARE(cells.size(), inputs.size());

        const QString extension = layout == "godot" ? ".tres" : layout == "sparrow" ? ".xml"
                                  : layout == "libgdx" ? ".atlas" : ".json";
        const QString dataPath = path(folder + "/sheet" + extension);
        const Run result = run(document + options + QStringList{"--sheet", path(folder + "/sheet.png"), "--data",
                                                                dataPath, "--data-format", layout} +
                               inputs);
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        // A hash over pages: PixiJS loads the first page's data and the pages it names.
        const bool overPages = options.contains("--max-size");
        const Cellwright::Test::Atlas atlas = Cellwright::Test::readAtlas(
            layout, overPages && layout == QLatin1String("hash") ? path(folder + "/sheet-0.json") : dataPath);
        QVERIFY2(atlas.problem.isEmpty(), qPrintable(atlas.problem));
        if (overPages)
            QVERIFY2(atlas.images.size() > 1, "the frames fill more than one page");
        // Each frame of the document: a hash's by its name, the others' in the order played.
        QList<int> order = atlas.played;
        if (layout == QLatin1String("hash")) {
            const QStringList names{"walk.png", "walk-2.png", "c.png", "d.png", "c-again.png"};
            order.clear();
            for (const QString& name : names) {
                for (int frame = 0; frame < atlas.frames.size(); ++frame) {
                    if (atlas.frames.at(frame).name == name)
                        order << frame;
                }
            }
        }
        QCOMPARE(order.size(), inputs.size());
        const QList<QImage> shown = Cellwright::Test::shownFrames(atlas, path(folder));
        QList<QRect> stored;
        bool turned = false;
        for (int i = 0; i < order.size(); ++i) {
            const int frame = order.at(i);
            const QImage& cell = cells.at(i);
            const QImage& engine = shown.at(frame);
            QCOMPARE(engine.size(), cell.size());
            for (int y = 0; y < cell.height(); ++y)
                for (int x = 0; x < cell.width(); ++x) {
                    // Transparent is transparent, whatever colour it holds.
                    const QRgb a = engine.pixel(x, y), b = cell.pixel(x, y);
                    QVERIFY2(a == b || (qAlpha(a) == 0 && qAlpha(b) == 0),
                             qPrintable(QStringLiteral("frame %1 at %2,%3").arg(i).arg(x).arg(y)));
                }
            const AtlasFrame& read = atlas.frames.at(frame);
            const QRect place = read.drawn.translated(read.page * 100000, 0);
            if (!stored.contains(place))
                stored << place;
            turned = turned || read.turn != 0;
        }
        // The repeated frame is stored once; turned frames only where asked.
        QCOMPARE(stored.size(), options.contains("--dedupe") ? inputs.size() - 1 : inputs.size());
        if (!options.contains("--rotate"))
            QVERIFY(!turned);
    }

    // A sheet of an animation whose frames last 80, 80 and 200 ms gives those
    // durations in every form that can say them, in the order the engine plays
    // the frames; --fps puts every frame at its rate. (Sparrow and libGDX
    // data have no durations.)
    void atlasDataKeepsTheAnimationsDurations_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QVector<int>>("durations");
        for (const char* layout : {"hash", "array", "phaser-multi", "godot"}) {
            QTest::addRow("%s", layout) << layout << QStringList() << QVector<int>{80, 80, 200};
            QTest::addRow("%s, --fps 10", layout) << layout << QStringList{"--fps", "10"}
                                                  << QVector<int>{100, 100, 100};
        }
        QTest::newRow("hash, packed") << "hash" << QStringList{"--layout", "packed"} << QVector<int>{80, 80, 200};
    }

    void atlasDataKeepsTheAnimationsDurations()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, options);
        QFETCH(QVector<int>, durations);
        const QString animation = path("timed-sheet.gif");
        // Written once for every row.
        if (!QFileInfo::exists(animation)) {
            const QString failed = Cellwright::Test::writeTimedAnimation(animation, {80, 80, 200});
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        }
        const QString name = QStringLiteral("timed-") +
                             QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-z0-9]+"), "-");
        const QString dataPath = path(name + (layout == QLatin1String("godot") ? ".tres" : ".json"));
        const Run result = run(QStringList{"--quiet", "--sheet", path(name + ".png"), "--data", dataPath,
                                           "--data-format", layout} +
                               options + QStringList{animation});
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        const Cellwright::Test::Atlas atlas = Cellwright::Test::readAtlas(layout, dataPath);
        QVERIFY2(atlas.problem.isEmpty(), qPrintable(atlas.problem));
        QVector<int> played;
        for (const int frame : atlas.played)
            played << int(std::lround(atlas.frames.at(frame).durationMs));
        QCOMPARE(played, durations);
    }
};

QTEST_GUILESS_MAIN(TestCommandLineSheets)
#include "tst_commandlinesheets.moc"
