// Sheets laid out in other ways than the plain grid: packed, spaced,
// bordered, extruded, over several pages, turned and deduplicated. Every
// frame is rebuilt from the written pictures and their JSON data alone, as an
// engine does, and compared with the plain grid's cell of that frame, which is
// what the document shows.
#include "core/keys.h"
#include "export/atlasdata.h"
#include "export/imageutil.h"
#include "export/sheetlayout.h"
#include "exportfixtures.h"
#include "image/image.h"
#include "services/cw.h"
#include "shared/atlasreader.h"
#include "shared/testutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Cellwright;
using namespace Cellwright::ExportTest;
using Cellwright::V1::CW;

namespace {

// Each grid cell is 24 x 20 and the grid has three columns, so the six frames fill two rows of a
// 72 x 40 sheet.
const QSize cell(24, 20);
const int columns = 3;

// Two pictures equal where either is visible, transparent pixels alike.
QString differenceBetween(const QImage& shown, const QImage& expected)
{
    // The sizes are compared first, so the pixel loop below never reads outside the smaller
    // picture.
    if (shown.size() != expected.size())
        return QStringLiteral("size %1x%2, not %3x%4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
            // A pixel may differ only where both pictures are fully transparent there; any other
            // difference, alpha included, fails, and the first one found row by row is reported
            // with both values in hex.
            if (a != b && (qAlpha(a) != 0 || qAlpha(b) != 0))
                return QStringLiteral("pixel %1,%2 is %3, not %4").arg(x).arg(y).arg(a, 8, 16).arg(b, 8, 16);
        }
    }
    // An empty string means the pictures agree; callers test it with isEmpty.
    return {};
}

// The frames of a sheet's data: one file for one page, NAME-0.json, ... for several.
struct WrittenFrame
{
    // The frame as read back from one data file.
    Test::AtlasFrame frame;
    // The decoded picture named by that data file's meta.image, shared by all frames of that file.
    QImage page;
    // Position of the data file in the list gathered below, 0 for a single file.
    int pageIndex = 0;
};

QList<WrittenFrame> writtenFrames(const QString& sheetPath)
{
    const QFileInfo sheet(sheetPath);
    QStringList dataFiles;
    const QString single = sheet.dir().filePath(sheet.completeBaseName() + QStringLiteral(".json"));
    // A single data file beside the sheet means one page, and the loop below is then skipped.
    if (QFileInfo::exists(single))
        dataFiles << single;
    // With no single file, NAME-0.json, NAME-1.json and so on are taken in order until the first
    // missing index; once a part is added, the first entry no longer ends with the single name, so
    // the loop keeps going.
    for (int page = 0; dataFiles.isEmpty() || !dataFiles.first().endsWith(single); ++page) {
        const QString part = sheet.dir().filePath(sheet.completeBaseName() + QStringLiteral("-%1.json").arg(page));
        if (!QFileInfo::exists(part))
            break;
        dataFiles << part;
    }
    QList<WrittenFrame> frames;
    for (int i = 0; i < dataFiles.size(); ++i) {
        const QByteArray data = Test::readFile(dataFiles.at(i));
        // The picture name comes from meta.image and is looked up beside the sheet, not beside the
        // data file's own path.
        const QString image =
            QJsonDocument::fromJson(data).object().value(QStringLiteral("meta")).toObject().value(QStringLiteral("image")).toString();
        const QImage page = decodeWritten(sheet.dir().filePath(image));
        // Each frame is paired with its page's picture and the index of its data file.
        for (const Test::AtlasFrame& frame : Test::readAtlasFrames(QStringLiteral("hash"), data))
            frames.append({frame, page, i});
    }
    return frames;
}

} // namespace

// The tests share mFrames, mNames and mShown, all filled by initTestCase before any test runs.
class TestSheetLayout : public QObject
{
    Q_OBJECT

    ExportScratch mScratch;
    // The document's frame elements; durationsComeFromTheFrames changes them for one export and
    // puts them back.
    QVariantList mFrames;
    // Names expected in the data, by frame index; the second use of tall.png is expected as
    // tall-2.png.
    QStringList mNames;
    // The plain grid's cell of each frame, by index: the reference every rebuilt frame must match.
    QList<QImage> mShown;

    // Builds an export record for all frames of the shared document; the data format defaults to
    // hash.
    QVariantMap record(const QString& path, const QVariantMap& options, const QString& data = QStringLiteral("hash"))
    {
        // The document is the 24 x 20 cell size over three columns and two rows, 72 x 40.
        QVariantMap r = documentRecord(mFrames, QSizeF(cell), columns,
                                       QSizeF(cell.width() * columns, cell.height() * 2));
        // Start and end cover every frame, 0 to 5.
        r.insert(startFrameKey, 0);
        r.insert(endFrameKey, mFrames.size() - 1);
        r.insert(fileExtKey, QStringLiteral("png"));
        r.insert(bitDepthKey, QStringLiteral("32"));
        // With no padding, grid cell i sits at ((i % 3) * 24, (i / 3) * 20), which initTestCase
        // relies on when cutting the cells out.
        r.insert(sheetPaddingKey, QSizeF(0, 0));
        r.insert(atlasDataFormatKey, data);
        r.insert(QStringLiteral("exportFileName"), path);
        // Options are inserted last, so they override any default set above.
        for (auto it = options.begin(); it != options.end(); ++it)
            r.insert(it.key(), it.value());
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mScratch.isValid());
        // Source pictures are written into the scratch area's source folder, which each frame
        // element points at.
        const auto src = [this](const char* name) { return mScratch.source(QLatin1String(name)); };
        QVERIFY(writePatternPng(src("wide.png"), QSize(20, 14), 3));
        QVERIFY(writePatternPng(src("tall.png"), QSize(9, 17), 1));
        // again.png is a byte copy of wide.png, so their pixels are equal; the deduplication row
        // expects them to share one stored region.
        QVERIFY(QFile::copy(src("wide.png"), src("again.png")));
        QVERIFY(writePatternPng(src("empty.png"), QSize(10, 10), 5));
        QVERIFY(writePatternPng(src("bar.png"), QSize(22, 5), 1));
        // Six frames, with tall.png used twice: once whole and once trimmed.
        mFrames = {wholeFrame(src("wide.png"), QSize(20, 14)),
                   wholeFrame(src("tall.png"), QSize(9, 17)),
                   wholeFrame(src("again.png"), QSize(20, 14)),
                   wholeFrame(src("empty.png"), QSize(10, 10)),
                   // Trimmed in the document: centred in its cell as its trimmed picture.
                   frameElement(src("tall.png"), QRectF(0, 0, 9, 17), QRectF(1, 2, 6, 11)),
                   wholeFrame(src("bar.png"), QSize(22, 5))};
        mNames = QStringList{QStringLiteral("wide.png"),  QStringLiteral("tall.png"),   QStringLiteral("again.png"),
                  QStringLiteral("empty.png"), QStringLiteral("tall-2.png"), QStringLiteral("bar.png")};
        // What the document shows: the plain grid's cells.
        const QString grid = mScratch.freshFolder() + QStringLiteral("/grid.png");
        ImageUtil exporter;
        // The reference grid is written with no data, so only the picture matters here.
        exporter.processAsSheet(record(grid, {}, QStringLiteral("none")), grid);
        const QImage sheet = decodeWritten(grid);
        QVERIFY(!sheet.isNull());
        // Frame i is cut from column i % 3, row i / 3; frame 4, for example, is the 24 x 20 cell
        // at (24, 20).
        for (int i = 0; i < mFrames.size(); ++i)
            mShown << sheet.copy(QRect(QPoint((i % columns) * cell.width(), (i / columns) * cell.height()), cell));
    }

    void everyFrameShowsAsInTheDocument_data()
    {
        QTest::addColumn<QVariantMap>("options");
        // The number of distinct pages the frames must be spread over.
        QTest::addColumn<int>("pages");
        const QString packed = QStringLiteral("packed");
        QTest::newRow("grid, spaced, bordered and extruded")
            << QVariantMap{{sheetSpacingKey, 3}, {sheetBorderKey, 2}, {sheetExtrudeKey, 1}} << 1;
        // A largest size of 80 still holds the 72 x 40 grid, so one page is written.
        QTest::newRow("grid in one page of the largest size") << QVariantMap{{sheetMaxSizeKey, 80}} << 1;
        QTest::newRow("packed") << QVariantMap{{sheetLayoutKey, packed}} << 1;
        QTest::newRow("packed, spaced and extruded")
            << QVariantMap{{sheetLayoutKey, packed}, {sheetSpacingKey, 2}, {sheetExtrudeKey, 2}, {sheetBorderKey, 1}}
            << 1;
        QTest::newRow("packed, turned") << QVariantMap{{sheetLayoutKey, packed}, {sheetRotateKey, true}} << 1;
        QTest::newRow("packed, duplicates once")
            << QVariantMap{{sheetLayoutKey, packed}, {sheetDedupeKey, true}, {sheetSpacingKey, 1}} << 1;
        // A largest size of 24 cannot hold every frame on one page, and exactly two pages are
        // expected.
        QTest::newRow("packed over several pages")
            << QVariantMap{{sheetLayoutKey, packed}, {sheetMaxSizeKey, 24}, {sheetSpacingKey, 1}, {sheetExtrudeKey, 1}}
            << 2;
        QTest::newRow("packed, power-of-two pages")
            << QVariantMap{{sheetLayoutKey, packed}, {sheetPowerOfTwoKey, true}, {sheetRotateKey, true}} << 1;
    }

    void everyFrameShowsAsInTheDocument()
    {
        QFETCH(QVariantMap, options);
        QFETCH(int, pages);
        const QString path = mScratch.freshFolder() + QStringLiteral("/sheet.png");
        // Any error posted during the export fails the row.
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        ImageUtil exporter;
        exporter.processAsSheet(record(path, options), path);
        QCOMPARE(errorRecords(errors), QList<QVariantMap>{});

        const QList<WrittenFrame> written = writtenFrames(path);
        // Every document frame has its own entry, duplicates included.
        QCOMPARE(written.size(), mFrames.size());
        QSet<int> pagesSeen;
        const int spacing = options.value(sheetSpacingKey).toInt();
        const int extrude = options.value(sheetExtrudeKey).toInt();
        const int border = options.value(sheetBorderKey).toInt();
        QList<QRect> taken;
        for (const WrittenFrame& w : written) {
            const int index = int(mNames.indexOf(w.frame.name));
            QVERIFY2(index >= 0, qPrintable(w.frame.name));
            // The frame is rebuilt from its page and data alone and must match the grid's cell for
            // the same name.
            const QString difference = differenceBetween(Test::shownFrame(w.page, w.frame), mShown.at(index));
            QVERIFY2(difference.isEmpty(), qPrintable(w.frame.name + QStringLiteral(": ") + difference));
            pagesSeen.insert(w.pageIndex);
            // The area as stored: a turned frame's is turned too.
            const QSize stored = w.frame.drawn.size();
            const QRect reserved =
                QRect(w.frame.drawn.topLeft(), stored).adjusted(-extrude, -extrude, extrude, extrude);
            // The reserved area must stay inside the page less its border on each side.
            QVERIFY(QRect(QPoint(border, border), w.page.size() - QSize(2 * border, 2 * border)).contains(reserved));
            // The extrusion repeats the edge pixels.
            if (extrude > 0 && w.frame.turn == 0 && stored.width() > 1)
                QCOMPARE(w.page.pixel(reserved.left(), w.frame.drawn.top()),
                         w.page.pixel(w.frame.drawn.left(), w.frame.drawn.top()));
            // Frames stored apart are at least the spacing apart.
            const QRect onPage = reserved.translated(w.pageIndex * 100000, 0);
            // An identical reserved area, as a deduplicated frame shares, is counted once; every
            // other pair must stay at least the spacing apart, checked with each rectangle grown
            // right and down.
            if (!taken.contains(onPage)) {
                for (const QRect& other : taken)
                    QVERIFY(!onPage.adjusted(0, 0, spacing, spacing).intersects(other) &&
                            !other.adjusted(0, 0, spacing, spacing).intersects(onPage));
                taken << onPage;
            }
        }
        QCOMPARE(pagesSeen.size(), pages);
        const bool anyTurned =
            std::any_of(written.begin(), written.end(), [](const WrittenFrame& w) { return w.frame.turn != 0; });
        // Turned frames appear exactly when turning was asked for.
        QCOMPARE(anyTurned, options.value(sheetRotateKey).toBool());
        // With deduplication, again.png reuses wide.png's region, so one fewer region is stored
        // than there are frames.
        if (options.value(sheetDedupeKey).toBool())
            QCOMPARE(taken.size(), mFrames.size() - 1);
    }

    void turnedPieceIsRebuiltClockwise()
    {
        // A piece stored turned, composed and described as the export does.
        const QString path = mScratch.source(QStringLiteral("tall.png"));
        const QImage source = decodeWritten(path);
        QVERIFY(!source.isNull());
        // The kept pixels as a source gives them: blue, green, red, alpha, top row first.
        SheetLayout::KeptFrame kept;
        kept.rect = QRect(0, 0, 9, 17);
        kept.size = kept.rect.size();
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 9; ++x) {
                const QRgb p = source.pixel(x, y);
                kept.pixels.insert(kept.pixels.end(), {uchar(qBlue(p)), uchar(qGreen(p)), uchar(qRed(p)), uchar(qAlpha(p))});
            }
        SheetLayout::Layout layout;
        // The turned piece takes 17 x 9 pixels from (2, 1), reaching (18, 9), within the 20 x 12
        // page.
        layout.pages = {QSize(20, 12)};
        layout.pieceOf = {0};
        layout.pieces = {SheetLayout::Piece{0, 0, QPoint(2, 1), true}};
        const std::shared_ptr<Image> page = SheetLayout::composePage(layout, 0, SheetLayout::Options(), {kept});
        const QImage sheet = *page;
        AtlasData::Sheet atlas;
        atlas.pages = {{QStringLiteral("turned.png"), layout.pages[0]}};
        AtlasData::Frame frame;
        frame.name = QStringLiteral("tall.png");
        // The stored area keeps the unturned 9 x 17 size with the rotated flag set, as the data
        // describes it.
        frame.stored = QRect(2, 1, 9, 17);
        frame.rotated = true;
        frame.box = QSize(9, 17);
        atlas.frames = {frame};
        // The hash data is written and read back the way the exported files are.
        const QList<Test::AtlasFrame> read = Test::readAtlasFrames(QStringLiteral("hash"), AtlasData::hashJson(atlas));
        QCOMPARE(read.size(), 1);
        // Stored clockwise, turned back the other way.
        QCOMPARE(read[0].turn, -90);
        // Clockwise: the frame's top-left pixel is the stored region's top-right one.
        QCOMPARE(sheet.pixel(2 + 17 - 1 - 1, 1 + 1), source.pixel(1, 1));
        const QString difference = differenceBetween(Test::shownFrame(sheet, read[0]), source);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void durationsComeFromTheFrames_data()
    {
        QTest::addColumn<QVariantMap>("options");
        QTest::newRow("grid") << QVariantMap{};
        QTest::newRow("packed") << QVariantMap{{sheetLayoutKey, QStringLiteral("packed")}};
    }

    void durationsComeFromTheFrames()
    {
        QFETCH(QVariantMap, options);
        // The plain frames are restored right after the export, before any check can end the test
        // early, so later tests see frames without durations.
        const QVariantList plain = mFrames;
        for (int i = 0; i < mFrames.size(); ++i) {
            QVariantMap element = mFrames[i].toMap();
            // Frame i gets a duration of 80 + i, from 80 to 85.
            element.insert(frameDurationKey, 80 + i);
            mFrames[i] = element;
        }
        const QString path = mScratch.freshFolder() + QStringLiteral("/sheet.png");
        ImageUtil exporter;
        exporter.processAsSheet(record(path, options), path);
        mFrames = plain;
        // One page is expected here, so the data is the single sheet.json.
        const QByteArray data = Test::readFile(QFileInfo(path).dir().filePath(QStringLiteral("sheet.json")));
        const QJsonObject frames =
            QJsonDocument::fromJson(data).object().value(QStringLiteral("frames")).toObject();
        // One entry per frame name, tall-2.png included.
        QCOMPARE(frames.size(), mNames.size());
        for (int i = 0; i < mNames.size(); ++i)
            QCOMPARE(frames.value(mNames[i]).toObject().value(QStringLiteral("duration")).toInt(), 80 + i);
    }

    void refusedLayoutsWriteNothing_data()
    {
        QTest::addColumn<QVariantMap>("options");
        QTest::addColumn<QString>("data");
        // A piece of text the single error's description must contain.
        QTest::addColumn<QString>("saying");
        const QString packed = QStringLiteral("packed");
        // A page capped at 12 pixels cannot hold frame 0.
        QTest::newRow("a frame larger than a page")
            << QVariantMap{{sheetLayoutKey, packed}, {sheetMaxSizeKey, 12}} << QStringLiteral("hash")
            << QStringLiteral("Frame 0 takes 14 x 8 pixels");
        QTest::newRow("turned frames for Godot")
            << QVariantMap{{sheetLayoutKey, packed}, {sheetRotateKey, true}} << QStringLiteral("godot")
            << QStringLiteral("Godot's AtlasTexture cannot turn");
        QTest::newRow("turned frames without data")
            << QVariantMap{{sheetLayoutKey, packed}, {sheetRotateKey, true}} << QStringLiteral("none")
            << QStringLiteral("without data");
        QTest::newRow("turned grid") << QVariantMap{{sheetRotateKey, true}} << QStringLiteral("hash")
                                     << QStringLiteral("only in the packed layout");
        // A cap of 40 is smaller than the 72 x 40 grid, which cannot be split over pages.
        QTest::newRow("a grid larger than a page") << QVariantMap{{sheetMaxSizeKey, 40}} << QStringLiteral("hash")
                                                   << QStringLiteral("Use the packed layout");
        QTest::newRow("turned frames for Phaser's multi-atlas")
            << QVariantMap{{sheetLayoutKey, packed}, {sheetRotateKey, true}} << QStringLiteral("phaser-multi")
            << QStringLiteral("Phaser 3 draws turned frames mirrored");
        // A negative spacing is refused.
        QTest::newRow("negative spacing") << QVariantMap{{sheetSpacingKey, -2}} << QStringLiteral("hash")
                                          << QStringLiteral("Spacing, border and extrusion");
    }

    void refusedLayoutsWriteNothing()
    {
        QFETCH(QVariantMap, options);
        QFETCH(QString, data);
        QFETCH(QString, saying);
        const QString folder = mScratch.freshFolder();
        const QString path = folder + QStringLiteral("/sheet.png");
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        ImageUtil exporter;
        exporter.processAsSheet(record(path, options, data), path);
        const QList<QVariantMap> records = errorRecords(errors);
        // Exactly one error is posted, and the folder stays empty afterwards.
        QCOMPARE(records.size(), 1);
        QVERIFY2(records[0].value(QStringLiteral("description")).toString().contains(saying),
                 qPrintable(records[0].value(QStringLiteral("description")).toString()));
        QCOMPARE(filesIn(folder), QStringList{});
    }

    // A picture without transparency is packed whole: its border of one
    // colour shows in the document, so it shows in the engine too.
    void opaqueFrameIsPackedWhole()
    {
        // The picture has no alpha channel: a flat border with a patterned block in columns 4 to
        // 10 of rows 3 to 7.
        QImage opaque(QSize(16, 12), QImage::Format_RGB32);
        opaque.fill(QColor(10, 200, 30));
        for (int y = 3; y < 8; ++y)
            for (int x = 4; x < 11; ++x)
                opaque.setPixelColor(x, y, patternColour(x, y));
        const QString source = mScratch.source(QStringLiteral("opaque.png"));
        QVERIFY(opaque.save(source));
        const QString path = mScratch.freshFolder() + QStringLiteral("/sheet.png");
        QVariantMap r = record(path, {{sheetLayoutKey, QStringLiteral("packed")}});
        // The record's model is replaced by this one frame, so the range is narrowed to frame 0.
        r.insert(QStringLiteral("Model"), QVariantList{wholeFrame(source, QSize(16, 12))});
        r.insert(startFrameKey, 0);
        r.insert(endFrameKey, 0);
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        ImageUtil exporter;
        exporter.processAsSheet(r, path);
        QCOMPARE(errorRecords(errors), QList<QVariantMap>{});
        const QList<WrittenFrame> written = writtenFrames(path);
        QCOMPARE(written.size(), 1);
        // The whole 16 x 12 picture is stored, not only its patterned block.
        QCOMPARE(written[0].frame.drawn.size(), QSize(16, 12));
        QImage expected(cell, QImage::Format_ARGB32);
        expected.fill(Qt::transparent);
        // The 16 x 12 picture sits 4, 4 into its 24 x 20 cell.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                expected.setPixelColor(4 + x, 4 + y, opaque.pixelColor(x, y));
        const QString difference = differenceBetween(Test::shownFrame(written[0].page, written[0].frame), expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void noFramesGiveAnEmptyPage()
    {
        const QString path = mScratch.freshFolder() + QStringLiteral("/sheet.png");
        // The packed layout with a 2-pixel border and no frames.
        QVariantMap r = record(path, {{sheetLayoutKey, QStringLiteral("packed")}, {sheetBorderKey, 2}});
        // A start past the end selects no frames.
        r.insert(startFrameKey, 4);
        r.insert(endFrameKey, 3);
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        ImageUtil exporter;
        exporter.processAsSheet(r, path);
        QCOMPARE(errorRecords(errors), QList<QVariantMap>{});
        // Nothing but the border is written: 2 pixels on each side gives 4 x 4.
        QCOMPARE(decodeWritten(path).size(), QSize(4, 4));
        // The data lists no frames.
        QCOMPARE(writtenFrames(path).size(), 0);
    }

    void unwritablePageKeepsTheOldFiles()
    {
        const QString folder = mScratch.freshFolder();
        const QString path = folder + QStringLiteral("/sheet.png");
        // Files from an earlier export with the same names.
        QVERIFY(Test::writeFile(folder + QStringLiteral("/sheet-0.png"), "old page"));
        QVERIFY(Test::writeFile(folder + QStringLiteral("/sheet-0.json"), "old data"));
        // A folder named like the second page's picture makes that page unwritable.
        QVERIFY(QDir(folder).mkdir(QStringLiteral("sheet-1.png")));
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        ImageUtil exporter;
        // A largest size of 24 needs two pages, so the export must reach the blocked second page.
        exporter.processAsSheet(
            record(path, {{sheetLayoutKey, QStringLiteral("packed")}, {sheetMaxSizeKey, 24}, {sheetSpacingKey, 1}}),
            path);
        // The failure posts one error.
        QCOMPARE(errorRecords(errors).size(), 1);
        // The earlier page and data are left as they were, and no new file is written.
        QCOMPARE(Test::readFile(folder + QStringLiteral("/sheet-0.png")), QByteArray("old page"));
        QCOMPARE(Test::readFile(folder + QStringLiteral("/sheet-0.json")), QByteArray("old data"));
        QCOMPARE(filesIn(folder), (QStringList{QStringLiteral("sheet-0.json"), QStringLiteral("sheet-0.png")}));
        // The blocking folder is left in place.
        QVERIFY(QFileInfo(folder + QStringLiteral("/sheet-1.png")).isDir());
    }
};

QTEST_MAIN(TestSheetLayout)
#include "tst_sheetlayout.moc"
