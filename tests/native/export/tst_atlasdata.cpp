/*
 * Tests the writers of sprite-sheet data files in every supported form by writing them for sheets
 * built to order and reading them back the way each engine would. makeSheet draws five frames of
 * distinct pixels onto one or more pages, optionally turned, stored twice or packed with a margin,
 * and keeps the picture each frame should show. writeAndRead saves the pages, writes the data
 * files through SheetAtlas and reads them with the test atlas readers; the tests then cut each
 * frame out and compare it, and check play order and durations. Other tests cover unique frame
 * names, the JSON and Godot text, per-page file names, escaping, and the format name and extension
 * tables.
 */
#include "export/atlasdata.h"
#include "export/sheetatlas.h"
#include "shared/atlasreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

using namespace Cellwright;

using Cellwright::Test::Atlas;
using Cellwright::Test::AtlasFrame;
using Cellwright::Test::readAtlasFrames;
using Cellwright::Test::shownFrame;

namespace {

// A sheet made up for the test: frames of distinct pixels (no two rows or
// columns alike, so a frame turned or flipped the wrong way shows), stored
// on pages in a row, each frame on page (place % pages) so that no page
// holds a run of frames.
struct MadeSheet
{
    // The data handed to the writers: page sizes, frames and where each is stored, rate and tag
    // name.
    AtlasData::Sheet sheet;
    // The page pictures, one per page in page order, with every frame drawn at its stored place.
    QList<QImage> pages;
    // Each frame as the document shows it: its box with its pixels in place.
    QList<QImage> shown;
};

// Which variations makeSheet builds in; the default is one page, with nothing turned, doubled or
// packed.
struct Kind
{
    int pages = 1;
    bool rotated = false;
    bool duplicates = false;
    bool packed = false;
};

// Red depends only on the frame's place, green only on x and blue only on y, so every row and
// every column differs; place 1 has red 50, and its column 2 has green 45.
QImage framePixels(int place, QSize size)
{
    QImage pixels(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            pixels.setPixel(x, y, qRgba((40 * place + 10) & 255, 20 * x + 5, 30 * y + 5, 255));
    }
    return pixels;
}

// Pixel (x, y) goes to (height - 1 - y, x): in a 4 × 3 picture the top-left pixel lands at (2, 0),
// the top right of the 3 × 4 result.
QImage turnedClockwise(const QImage& picture)
{
    QImage result(picture.height(), picture.width(), picture.format());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            result.setPixel(picture.height() - 1 - y, x, picture.pixel(x, y));
    }
    return result;
}

// Frame sizes are (4 + place) × (3 + 2·place mod 5): 4×3, 5×5, 6×7, 7×4 and 8×6. The default
// durations give frames 1 and 4 none of their own.
MadeSheet makeSheet(const Kind& kind, const QList<int>& durations = {80, 0, 120, 80, 0})
{
    MadeSheet made;
    made.sheet.framesPerSecond = 12;
    made.sheet.tagName = QStringLiteral("walk");
    QList<QImage> pixels;
    // Both start at 1, leaving a one-pixel margin at the page's left and top.
    QVector<int> right(kind.pages, 1);
    QVector<int> bottom(kind.pages, 1);
    for (int place = 0; place < 5; ++place) {
        AtlasData::Frame frame;
        // The fifth frame copies the second's entry, including its name, page and stored
        // rectangle, so it takes no room on the page; only its duration is its own.
        if (kind.duplicates && place == 4) {
            // The second frame again: the same pixels, stored once.
            frame = made.sheet.frames.at(1);
            frame.durationMs = durations.value(place);
            made.sheet.frames.append(frame);
            pixels.append(pixels.at(1));
            made.shown.append(made.shown.at(1));
            continue;
        }
        const QSize size(4 + place, 3 + (place * 2) % 5);
        frame.name = QStringLiteral("f%1.png").arg(place);
        // With two pages, places 0, 2 and 4 go to page 0 and places 1 and 3 to page 1.
        frame.page = place % kind.pages;
        // Only odd places are turned, so turned and unturned frames are mixed on a page.
        frame.rotated = kind.rotated && place % 2 == 1;
        // Packed, the box is 3 wider and 4 taller than the pixels, which sit at an offset inside
        // it: place 2 at (2, 1).
        frame.box = kind.packed ? size + QSize(3, 4) : size;
        frame.offset = kind.packed ? QPoint(place % 4, (place * 3) % 5) : QPoint();
        // The stored rectangle keeps the unturned size, while the room used on the page is the
        // turned footprint.
        const QSize taken = frame.rotated ? size.transposed() : size;
        frame.stored = QRect(QPoint(right[frame.page], 1), size);
        // Frames run left to right with one pixel between them; one plain page gives right edges
        // 6, 12, 19, 27 and 36, so the page is 36 wide.
        right[frame.page] += taken.width() + 1;
        // The tallest footprint plus a pixel above and below: for a plain single page, 7 + 2 = 9.
        bottom[frame.page] = std::max(bottom[frame.page], taken.height() + 2);
        frame.durationMs = durations.value(place);
        made.sheet.frames.append(frame);
        pixels.append(framePixels(place, size));
        // The expected picture is the whole box, transparent apart from the pixels at their
        // offset.
        QImage box(frame.box, QImage::Format_ARGB32);
        box.fill(Qt::transparent);
        QPainter painter(&box);
        painter.drawImage(frame.offset, pixels.last());
        painter.end();
        made.shown.append(box);
    }
    for (int page = 0; page < kind.pages; ++page) {
        QImage picture(right[page], bottom[page], QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        made.pages.append(picture);
        made.sheet.pages.append({QStringLiteral("unused.png"), picture.size()});
    }
    for (int place = 0; place < made.sheet.frames.size(); ++place) {
        const AtlasData::Frame& frame = made.sheet.frames.at(place);
        QPainter painter(&made.pages[frame.page]);
        // A turned frame is drawn clockwise-turned, so a reader must turn it back to match
        // `shown`.
        painter.drawImage(frame.stored.topLeft(), frame.rotated ? turnedClockwise(pixels.at(place)) : pixels.at(place));
    }
    return made;
}

// The forms keeping one data file per page.
bool filePerPage(const QString& layout)
{
    return SheetAtlas::filePerPage(SheetAtlas::formatNamed(layout));
}

// The data files of `made` in `layout`, written with its pages in `folder`;
// the atlas the engine reads from them (every file of a per-page form).
Atlas writeAndRead(const QString& layout, const MadeSheet& made, const QString& folder, QString* firstData = nullptr,
                   QList<SheetAtlas::DataFile>* written = nullptr)
{
    QStringList pagePaths;
    for (int page = 0; page < made.pages.size(); ++page) {
        // One page is saved as "sheet.png"; several are saved as "sheet-0.png", "sheet-1.png" and
        // so on, beside the data files.
        pagePaths.append(QDir(folder).filePath(made.pages.size() == 1 ? QStringLiteral("sheet.png")
                                                                      : QStringLiteral("sheet-%1.png").arg(page)));
        made.pages.at(page).save(pagePaths.last());
    }
    const SheetAtlas::Format format = SheetAtlas::formatNamed(layout);
    // The data path comes from "sheet.png" and the format's extension, as "sheet.atlas" for
    // libGDX.
    const QString dataPath = SheetAtlas::dataPathFor(QDir(folder).filePath(QStringLiteral("sheet.png")), format);
    const QList<SheetAtlas::DataFile> files = SheetAtlas::dataFiles(format, made.sheet, pagePaths, dataPath);
    for (const SheetAtlas::DataFile& file : files) {
        QFile out(file.path);
        // A failed write returns an empty Atlas, and its zero images then fail the test's page
        // count.
        if (!out.open(QIODevice::WriteOnly) || out.write(file.text) != file.text.size())
            return {};
    }
    if (firstData)
        *firstData = files.value(0).path;
    if (written)
        *written = files;
    // Every other form is read from its first file alone, as its engine would be pointed at it.
    if (layout != QLatin1String("sparrow"))
        return Cellwright::Test::readAtlas(layout, files.value(0).path);
    // Starling has no multi-pack: a game loads each atlas.
    Atlas all;
    for (const SheetAtlas::DataFile& file : files) {
        const Atlas one = Cellwright::Test::readAtlas(layout, file.path);
        // Play order and pages from each file are shifted past what earlier files gave: after a
        // first file of 3 frames on 1 image, the next file's frame 0 becomes 3 and its page 0
        // becomes 1.
        for (int place : one.played)
            all.played.append(all.frames.size() + place);
        for (AtlasFrame frame : one.frames) {
            frame.page += all.images.size();
            all.frames.append(frame);
        }
        all.images += one.images;
        all.problem += one.problem;
    }
    return all;
}

} // namespace

class TestAtlasData : public QObject
{
    Q_OBJECT

private slots:
    // A repeat gets "-2", "-3" and so on before the extension; a suffix already used is skipped,
    // so the third "walk.png" becomes "walk-3.png".
    void uniqueNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("unique");
        QTest::newRow("distinct") << QStringList{"a.png", "b.png"} << QStringList{"a.png", "b.png"};
        QTest::newRow("repeated") << QStringList{"walk.png", "walk.png", "walk.png"}
                                  << QStringList{"walk.png", "walk-2.png", "walk-3.png"};
        QTest::newRow("a suffix taken already")
            << QStringList{"walk.png", "walk-2.png", "walk.png"} << QStringList{"walk.png", "walk-2.png", "walk-3.png"};
        QTest::newRow("no extension") << QStringList{"frame", "frame"} << QStringList{"frame", "frame-2"};
    }

    void uniqueNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, unique);
        QCOMPARE(AtlasData::uniqueNames(names), unique);
    }

    // Every frame cut out of the sheet with nothing but the data file shows
    // what its cell shows: for a frame that fills its cell and for one drawn
    // smaller, centred in it.
    void framesCutOutWithTheDataAlone_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("hash") << "hash";
        QTest::newRow("array") << "array";
        QTest::newRow("godot") << "godot";
    }

    void framesCutOutWithTheDataAlone()
    {
        QFETCH(QString, layout);
        // Two cells of 20 x 16 side by side: the first filled, the second
        // holding a 10 x 6 picture at (5, 5) in its cell.
        QImage sheetPicture(40, 16, QImage::Format_ARGB32);
        sheetPicture.fill(Qt::transparent);
        QPainter painter(&sheetPicture);
        painter.fillRect(QRect(0, 0, 20, 16), Qt::red);
        painter.fillRect(QRect(0, 0, 4, 4), Qt::yellow);
        painter.fillRect(QRect(25, 5, 10, 6), Qt::blue);
        painter.fillRect(QRect(25, 5, 2, 2), Qt::green);
        painter.end();
        AtlasData::Sheet sheet;
        sheet.pages = {{QStringLiteral("walk.png"), sheetPicture.size()}};
        sheet.framesPerSecond = 12;
        sheet.tagName = QStringLiteral("walk");
        // Fields in order: name, stored rectangle, turned, offset in the box, box size. Both
        // frames are named "a.png", so the second is written as "a-2.png".
        sheet.frames = {{QStringLiteral("a.png"), QRect(0, 0, 20, 16), false, QPoint(0, 0), QSize(20, 16)},
                        {QStringLiteral("a.png"), QRect(25, 5, 10, 6), false, QPoint(5, 5), QSize(20, 16)}};

        QByteArray data;
        if (layout == QLatin1String("godot")) {
            data = AtlasData::godotSpriteFrames(sheet);
            const QString text = QString::fromUtf8(data);
            QVERIFY(text.startsWith(QLatin1String("[gd_resource type=\"SpriteFrames\" load_steps=4 format=3]")));
            QVERIFY(text.contains(QLatin1String("[ext_resource type=\"Texture2D\" path=\"walk.png\" id=\"1_sheet\"]")));
            QVERIFY(text.contains(QLatin1String("\"name\": &\"default\",\n\"speed\": 12.0")));
        } else {
            data = layout == QLatin1String("hash") ? AtlasData::hashJson(sheet) : AtlasData::arrayJson(sheet);
            const QJsonObject root = QJsonDocument::fromJson(data).object();
            const QJsonObject meta = root.value(QStringLiteral("meta")).toObject();
            QCOMPARE(meta.value(QStringLiteral("image")).toString(), QStringLiteral("walk.png"));
            QCOMPARE(meta.value(QStringLiteral("format")).toString(), QStringLiteral("RGBA8888"));
            QCOMPARE(meta.value(QStringLiteral("scale")).toString(), QStringLiteral("1"));
            QCOMPARE(meta.value(QStringLiteral("size")).toObject(), (QJsonObject{{"w", 40}, {"h", 16}}));
            QCOMPARE(meta.value(QStringLiteral("frameTags")).toArray().at(0).toObject(),
                     (QJsonObject{{"name", "walk"}, {"from", 0}, {"to", 1}, {"direction", "forward"}}));
            // PixiJS names an array's frames by their place in it.
            QCOMPARE(root.value(QStringLiteral("animations")).toObject(),
                     (layout == QLatin1String("hash") ? QJsonObject{{"walk", QJsonArray{"a.png", "a-2.png"}}}
                                                      : QJsonObject{{"walk", QJsonArray{"0", "1"}}}));
            QList<QJsonObject> frames;
            if (layout == QLatin1String("hash")) {
                const QJsonObject byName = root.value(QStringLiteral("frames")).toObject();
                // QJsonObject keeps keys sorted, and '-' sorts before '.', so "a-2.png" comes
                // first.
                QCOMPARE(byName.keys(), (QStringList{"a-2.png", "a.png"}));
                frames = {byName.value(QStringLiteral("a.png")).toObject(),
                          byName.value(QStringLiteral("a-2.png")).toObject()};
            } else {
                for (const QJsonValue& frame : root.value(QStringLiteral("frames")).toArray())
                    frames << frame.toObject();
                QCOMPARE(frames.at(1).value(QStringLiteral("filename")).toString(), QStringLiteral("1"));
            }
            QCOMPARE(frames.size(), 2);
            QCOMPARE(frames.at(0).value(QStringLiteral("trimmed")).toBool(), false);
            // Only the second frame's stored rectangle (10 × 6) is smaller than its box (20 × 16),
            // so only it is trimmed.
            QCOMPARE(frames.at(1).value(QStringLiteral("trimmed")).toBool(), true);
            // Neither frame sets a duration, so each lasts one frame at 12 per second: 1000 / 12 ≈
            // 83.3, written as 83.
            QCOMPARE(frames.at(1).value(QStringLiteral("duration")).toInt(), 83);
            QCOMPARE(frames.at(1).value(QStringLiteral("rotated")).toBool(), false);
        }
        QList<AtlasFrame> read = readAtlasFrames(layout, data);
        // A hash lists its frames by name: "a-2.png" (the second) before "a.png".
        if (layout == QLatin1String("hash"))
            std::swap(read[0], read[1]);
        QList<QImage> cut;
        for (const AtlasFrame& frame : read)
            cut << shownFrame(sheetPicture, frame);
        QCOMPARE(cut.size(), 2);
        QCOMPARE(cut.at(0), sheetPicture.copy(0, 0, 20, 16));
        // The second cell must come back as the whole 20 × 16 cell, the 10 × 6 picture at (5, 5)
        // and transparent around it, so the reader has to restore the trimmed margin from the
        // data.
        QCOMPARE(cut.at(1), sheetPicture.copy(20, 0, 20, 16));
    }

    // Every form rebuilds every frame from the pictures and its data alone,
    // as its engine does, for sheets on one page and on several, with frames
    // turned (where the form allows), stored twice under two names, and
    // packed anywhere with a margin in their box; the animation plays them in
    // order (each picture's own, for the forms with a file per picture) for
    // as long as they last.
    void everyFormRebuildsEveryFrame_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("rotated");
        QTest::addColumn<bool>("duplicates");
        QTest::addColumn<bool>("packed");
        for (const char* layout : {"hash", "array", "phaser-multi", "sparrow", "libgdx", "godot"}) {
            // Turned rows are added only for forms that can turn frames, and the packed rows turn
            // frames only in those forms.
            const bool turns = SheetAtlas::allowsRotation(SheetAtlas::formatNamed(QString::fromLatin1(layout)));
            for (int pages : {1, 2}) {
                QTest::addRow("%s, %d pages, plain", layout, pages) << layout << pages << false << false << false;
                if (turns)
                    QTest::addRow("%s, %d pages, rotated", layout, pages) << layout << pages << true << false << false;
                QTest::addRow("%s, %d pages, duplicates", layout, pages) << layout << pages << false << true << false;
                QTest::addRow("%s, %d pages, packed", layout, pages) << layout << pages << turns << true << true;
            }
        }
    }

    void everyFormRebuildsEveryFrame()
    {
        QFETCH(QString, layout);
        QFETCH(int, pages);
        QFETCH(bool, rotated);
        QFETCH(bool, duplicates);
        QFETCH(bool, packed);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Kind fields in order: pages, rotated, duplicates, packed.
        const MadeSheet made = makeSheet({pages, rotated, duplicates, packed});
        const Atlas atlas = writeAndRead(layout, made, folder.path());
        QVERIFY2(atlas.problem.isEmpty(), qPrintable(atlas.problem));
        QCOMPARE(atlas.images.size(), pages);
        QCOMPARE(atlas.frames.size(), made.sheet.frames.size());
        // The order the animation plays: the whole sheet's, or each page's
        // frames in turn where every page is an atlas of its own.
        QList<int> expected;
        for (int page = 0; page < pages; ++page) {
            for (int place = 0; place < made.sheet.frames.size(); ++place) {
                // A single-file form expects every frame once, in sheet order; a per-page form
                // expects each page's frames in turn: two plain pages give 0, 2, 4, then 1, 3.
                if (!filePerPage(layout) || made.sheet.frames.at(place).page == page)
                    expected.append(place);
            }
            // A single-file form needs one pass only, not one per page.
            if (!filePerPage(layout))
                break;
        }
        QCOMPARE(atlas.played.size(), expected.size());
        const QList<QImage> shown = Cellwright::Test::shownFrames(atlas, folder.path());
        for (int i = 0; i < expected.size(); ++i) {
            const int place = expected.at(i);
            const AtlasFrame& frame = atlas.frames.at(atlas.played.at(i));
            // Frames are compared in play order, each against the picture its place in the sheet
            // should show.
            QVERIFY2(shown.at(atlas.played.at(i)) == made.shown.at(place),
                     qPrintable(QStringLiteral("frame %1 (%2)").arg(place).arg(frame.name)));
            const AtlasData::Frame& source = made.sheet.frames.at(place);
            // The Sparrow and libGDX readers give no duration, Godot's comes back in milliseconds
            // with 83 for frames that set none, and the JSON forms must match frameDurationMs
            // exactly.
            if (layout == QLatin1String("sparrow") || layout == QLatin1String("libgdx"))
                QCOMPARE(frame.durationMs, 0.0);
            else if (layout == QLatin1String("godot"))
                QCOMPARE(qRound(frame.durationMs), source.durationMs > 0 ? source.durationMs : 83);
            else
                QCOMPARE(frame.durationMs, double(AtlasData::frameDurationMs(made.sheet, source)));
        }
    }

    // 80 ms gives "duration": 80 in JSON and 80 ms relative to the speed in
    // Godot (0.96 of a frame at 12 per second); a frame without its own
    // duration lasts one frame at the sheet's rate.
    void durationsWritten()
    {
        // The default durations are 80, 0, 120, 80, 0 ms at 12 frames per second.
        const MadeSheet made = makeSheet({});
        const QJsonArray frames = QJsonDocument::fromJson(AtlasData::arrayJson(made.sheet))
                                      .object()
                                      .value(QStringLiteral("frames"))
                                      .toArray();
        QCOMPARE(frames.at(0).toObject().value(QStringLiteral("duration")).toInt(), 80);
        QCOMPARE(frames.at(1).toObject().value(QStringLiteral("duration")).toInt(), 83);
        QCOMPARE(frames.at(2).toObject().value(QStringLiteral("duration")).toInt(), 120);
        const QString godot = QString::fromUtf8(AtlasData::godotSpriteFrames(made.sheet));
        // Godot stores a duration relative to the speed: 80 ms × 12 / 1000 = 0.96, a frame without
        // its own gives 1.0, and 120 ms gives 1.44.
        QVERIFY(godot.contains(QLatin1String("\"duration\": 0.96,")));
        QVERIFY(godot.contains(QLatin1String("\"duration\": 1.0,")));
        QVERIFY(godot.contains(QLatin1String("\"duration\": 1.44,")));
        QVERIFY(godot.contains(QLatin1String("\"speed\": 12.0\n")));
    }

    // Phaser's createFromAseprite looks the tag's frames up by their index:
    // the array form's frames answer to it, in order, on every page.
    void frameTagsPlayInPhaser_data()
    {
        QTest::addColumn<int>("pages");
        QTest::newRow("one page") << 1;
        QTest::newRow("two pages") << 2;
    }

    void frameTagsPlayInPhaser()
    {
        QFETCH(int, pages);
        // Two pages, turned frames, a doubled frame and packing, so the indices must hold even
        // where frames are shared or turned.
        const MadeSheet made = makeSheet({pages, true, true, true});
        for (int page = 0; page < pages; ++page) {
            // Each page's file is written and checked on its own: its tag must list exactly that
            // page's frames as 0, 1, 2 and so on.
            const QByteArray data = AtlasData::arrayJson(made.sheet, page);
            const QList<int> played = Cellwright::Test::asepriteTagFrames(QStringLiteral("array"), data);
            const int count = int(AtlasData::framesOnPage(made.sheet, page).size());
            QCOMPARE(played.size(), count);
            for (int i = 0; i < count; ++i)
                QCOMPARE(played.at(i), i);
        }
    }

    // A sheet on several pages: hash, array and Sparrow files per page named
    // after the data file asked for, each JSON one naming the others as
    // PixiJS loads them; the others one file; on one page, the file asked for.
    void dataFilesPerPage_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("hash, one page") << "hash" << 1 << QStringList{"sheet.json"};
        QTest::newRow("hash, three pages")
            << "hash" << 3 << QStringList{"sheet-0.json", "sheet-1.json", "sheet-2.json"};
        QTest::newRow("array, two pages") << "array" << 2 << QStringList{"sheet-0.json", "sheet-1.json"};
        QTest::newRow("sparrow, two pages") << "sparrow" << 2 << QStringList{"sheet-0.xml", "sheet-1.xml"};
        QTest::newRow("phaser-multi, two pages") << "phaser-multi" << 2 << QStringList{"sheet.json"};
        QTest::newRow("libgdx, two pages") << "libgdx" << 2 << QStringList{"sheet.atlas"};
        QTest::newRow("godot, two pages") << "godot" << 2 << QStringList{"sheet.tres"};
    }

    void dataFilesPerPage()
    {
        QFETCH(QString, layout);
        QFETCH(int, pages);
        QFETCH(QStringList, names);
        QTemporaryDir folder;
        QString first;
        QList<SheetAtlas::DataFile> files;
        // Only the page count is set; frames are plain.
        const Atlas atlas = writeAndRead(layout, makeSheet({pages}), folder.path(), &first, &files);
        QVERIFY2(atlas.problem.isEmpty(), qPrintable(atlas.problem));
        QStringList written;
        for (const SheetAtlas::DataFile& file : files)
            written.append(QFileInfo(file.path).fileName());
        QCOMPARE(written, names);
        QCOMPARE(atlas.images.size(), pages);
        for (int page = 0; page < pages; ++page)
            QCOMPARE(atlas.images.value(page),
                     pages == 1 ? QStringLiteral("sheet.png") : QStringLiteral("sheet-%1.png").arg(page));
        if (layout != QLatin1String("hash") && layout != QLatin1String("array"))
            return;
        for (int page = 0; page < files.size(); ++page) {
            // Each page's file must name every other page's file, and not itself.
            QStringList others = names;
            others.removeAt(page);
            QCOMPARE(Cellwright::Test::AtlasReaders::relatedPacks(files.at(page).text),
                     pages == 1 ? QStringList() : others);
            QCOMPARE(files.at(page).text.contains("related_multi_packs"), pages > 1);
        }
    }

    // Names with quotes, spaces, markup characters and non-ASCII letters come
    // back as they were, in the frames and in the pictures' paths.
    void namesEscaped_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("expectedName");
        // The tag mixes quotes, an ampersand, angle brackets, a backslash, a literal "%1" and
        // non-ASCII letters; each must come back unchanged, the "%1" included.
        const QString tag = QStringLiteral("walk \"fast\" & <slow> \\ %1 \u00e9\u2603");
        QTest::newRow("hash") << "hash" << QStringLiteral("a \"b\" & <c> \\ %2 \u00fc.png");
        // The array and multi-pack forms name frames by index, so the first is "0" whatever its
        // name.
        QTest::newRow("array") << "array" << QStringLiteral("0");
        QTest::newRow("phaser-multi") << "phaser-multi" << QStringLiteral("0");
        QTest::newRow("sparrow") << "sparrow" << tag + QStringLiteral("0000");
        QTest::newRow("libgdx") << "libgdx" << tag;
        QTest::newRow("godot") << "godot" << QStringLiteral("AtlasTexture_1");
    }

    void namesEscaped()
    {
        QFETCH(QString, layout);
        QFETCH(QString, expectedName);
        QTemporaryDir top;
        // The folder name also has quotes, a "%1" and a non-ASCII letter, so the pictures' paths
        // are tested too.
        const QString folder = top.filePath(QStringLiteral("in \"quotes\" %1 \u2603"));
        QVERIFY(QDir().mkpath(folder));
        MadeSheet made = makeSheet({});
        made.sheet.tagName = QStringLiteral("walk \"fast\" & <slow> \\ %1 \u00e9\u2603");
        made.sheet.frames[0].name = QStringLiteral("a \"b\" & <c> \\ %2 \u00fc.png");
        const Atlas atlas = writeAndRead(layout, made, folder);
        QVERIFY2(atlas.problem.isEmpty(), qPrintable(atlas.problem));
        QCOMPARE(atlas.frames.at(atlas.played.at(0)).name, expectedName);
        // The picture must also come back, so the page path must be read back to the real file.
        QCOMPARE(Cellwright::Test::shownFrames(atlas, folder).at(atlas.played.at(0)), made.shown.at(0));
    }

    // libGDX has no way to quote a name: a colon would read as a field.
    void libgdxNamesKeepToOneField()
    {
        MadeSheet made = makeSheet({});
        // Leading and trailing white space and the newline go, and the colon becomes an
        // underscore, giving "run_ left".
        made.sheet.tagName = QStringLiteral(" run: left \n");
        const Atlas atlas =
            Cellwright::Test::readAtlasText(QStringLiteral("libgdx"), AtlasData::libgdxAtlas(made.sheet));
        QVERIFY2(atlas.problem.isEmpty(), qPrintable(atlas.problem));
        QCOMPARE(atlas.frames.size(), 5);
        QCOMPARE(atlas.frames.at(0).name, QStringLiteral("run_ left"));
    }

    void formatNamesAndExtensions()
    {
        // Each name must map to a format and back to the same name.
        for (const char* name : {"hash", "array", "godot", "sparrow", "libgdx", "phaser-multi"})
            QCOMPARE(SheetAtlas::formatName(SheetAtlas::formatNamed(QString::fromLatin1(name))),
                     QString::fromLatin1(name));
        QCOMPARE(SheetAtlas::formatNamed(QStringLiteral("none")), SheetAtlas::Format::None);
        // Extensions match without regard to case, and ".json" is taken for the hash form.
        QCOMPARE(SheetAtlas::formatForExtension(QStringLiteral("a/b.XML")), SheetAtlas::Format::Sparrow);
        QCOMPARE(SheetAtlas::formatForExtension(QStringLiteral("b.atlas")), SheetAtlas::Format::Libgdx);
        QCOMPARE(SheetAtlas::formatForExtension(QStringLiteral("b.json")), SheetAtlas::Format::Hash);
        QCOMPARE(SheetAtlas::formatForExtension(QStringLiteral("b.tres")), SheetAtlas::Format::Godot);
        QCOMPARE(SheetAtlas::dataPathFor(QStringLiteral("/x/run.png"), SheetAtlas::Format::Libgdx),
                 QStringLiteral("/x/run.atlas"));
        QCOMPARE(SheetAtlas::dataPathFor(QStringLiteral("/x/run.png"), SheetAtlas::Format::Sparrow),
                 QStringLiteral("/x/run.xml"));
        QCOMPARE(SheetAtlas::dataPathFor(QStringLiteral("/x/run.png"), SheetAtlas::Format::PhaserMulti),
                 QStringLiteral("/x/run.json"));
        // The page number goes before the last extension only: "run.v2.json" becomes
        // "run.v2-3.json", and a path with no extension just gets "-0".
        QCOMPARE(SheetAtlas::pagePath(QStringLiteral("/x/run.v2.json"), 3), QStringLiteral("/x/run.v2-3.json"));
        QCOMPARE(SheetAtlas::pagePath(QStringLiteral("/x/run"), 0), QStringLiteral("/x/run-0"));
        QVERIFY(SheetAtlas::filePerPage(SheetAtlas::Format::Sparrow));
        QVERIFY(!SheetAtlas::filePerPage(SheetAtlas::Format::PhaserMulti));
        QVERIFY(!SheetAtlas::allowsRotation(SheetAtlas::Format::Godot));
        QVERIFY(!SheetAtlas::allowsRotation(SheetAtlas::Format::Libgdx));
        QVERIFY(!SheetAtlas::allowsRotation(SheetAtlas::Format::PhaserMulti));
        QVERIFY(SheetAtlas::allowsRotation(SheetAtlas::Format::Sparrow));
        QVERIFY(SheetAtlas::allowsRotation(SheetAtlas::Format::Array));
    }
};

// Runs without a GUI, though QImage and QPainter are still used on images in memory.
QTEST_GUILESS_MAIN(TestAtlasData)
#include "tst_atlasdata.moc"
