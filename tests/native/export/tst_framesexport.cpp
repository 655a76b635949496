// Frames export: numbered files of one cell each, checked by decoding what was written.
#include "core/keys.h"
#include "export/framefiles.h"
#include "export/imageutil.h"
#include "exportfixtures.h"
#include "services/cw.h"
#include "shared/testutils.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Cellwright;
using namespace Cellwright::ExportTest;
using Cellwright::V1::CW;

// Exports frames through ImageUtil directly and checks the result: names, numbering, placement in
// the cell, formats and bit depths, and error records for bad input. Each test writes into a
// folder of its own.
class TestFramesExport : public QObject
{
    Q_OBJECT

    ExportScratch mScratch;

    QString source(const QString& name) const { return mScratch.source(name); }
    // Each call gives a different folder, which folderArgumentWinsOverTheRecord relies on to keep
    // two destinations apart.
    QString freshFolder() { return mScratch.freshFolder(); }

    // Frame i uses the i-th solid fixture, a 4 x 4 picture of frameColour(i), as the checks of
    // pixel (4, 4) and of the content box (2, 2, 4, 4) in an 8 x 8 cell rely on.
    QVariantList solidFrames(int count) const { return ExportTest::solidFrames(mScratch, count); }
    // The tests compare the result with sorted lists of names.
    static QStringList written(const QString& folder) { return filesIn(folder); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mScratch.isValid());
        // Ten solid sources, as many as the range tests need.
        QVERIFY(writeSolidFrameSources(mScratch, 10));
        // A 24 x 24 frame for the JPEG case, large enough that the pixel read back at the centre
        // lies well inside it.
        QVERIFY(writeSolidPng(source(QStringLiteral("big.png")), QSize(24, 24), frameColour(2)));
        // Read back with patternColour(x, y) to check which source pixels were copied.
        QVERIFY(writePatternPng(source(QStringLiteral("pattern.png")), QSize(40, 30)));
        // A 12 x 8 picture whose right half, (6, 0, 6, 8), is the clip used by the trim tests.
        QVERIFY(writePatternPng(source(QStringLiteral("sheet.png")), QSize(12, 8)));
        QVERIFY(writePalettePng(source(QStringLiteral("palette.png")), QSize(10, 6)));
        // Text under a picture's name, for the unreadable-source case.
        QVERIFY(Test::writeFile(source(QStringLiteral("text.png")), "these are not pixels\n"));
    }

    // The range is clamped to the document's frames: a negative start becomes 0, an end past frame
    // 9 becomes 9, and a start after the end, or beyond the last frame, chooses nothing.
    void rangeChoosesFramesAndNumbersFromZero_data()
    {
        QTest::addColumn<long long>("start");
        QTest::addColumn<long long>("end");
        QTest::addColumn<QList<int>>("frames");
        QTest::newRow("middle of ten") << 3LL << 5LL << QList<int>{3, 4, 5};
        QTest::newRow("past the last") << 0LL << 11LL << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("last only") << 9LL << 9LL << QList<int>{9};
        QTest::newRow("start after end") << 5LL << 4LL << QList<int>{};
        QTest::newRow("negative start") << -2LL << 1LL << QList<int>{0, 1};
        QTest::newRow("beyond the document") << 10LL << 12LL << QList<int>{};
    }

    // Files are numbered from zero whatever the range's start: a range of 3 to 5 gives Frame0 to
    // Frame2, holding frames 3, 4 and 5.
    void rangeChoosesFramesAndNumbersFromZero()
    {
        QFETCH(long long, start);
        QFETCH(long long, end);
        QFETCH(QList<int>, frames);
        const QString folder = freshFolder();
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        QSignalSpy finished(&exporter, &ImageUtil::exportFinished);
        // No folder argument is given, so the folder in the record is used.
        exporter.processAsFiles(framesRecord(solidFrames(10), QSizeF(8, 8), start, end, folder));

        QCOMPARE(errors.count(), 0);
        // An export that wrote files says so once; one that wrote none is silent.
        const QList<QVariantMap> expectedSummaries =
            frames.isEmpty() ? QList<QVariantMap>{}
                             : QList<QVariantMap>{summary(QStringLiteral("frames"), folder, frames.size())};
        QCOMPARE(announcements(finished), expectedSummaries);
        QStringList expectedNames;
        for (int n = 0; n < frames.size(); ++n)
            expectedNames << QStringLiteral("Frame%1.png").arg(n);
        QStringList names = written(folder);
        // Sorted to match the order of written().
        std::sort(expectedNames.begin(), expectedNames.end());
        QCOMPARE(names, expectedNames);
        for (int n = 0; n < frames.size(); ++n) {
            const QImage picture = decodeWritten(folder + QStringLiteral("/Frame%1.png").arg(n));
            QCOMPARE(picture.size(), QSize(8, 8));
            // A 4 x 4 frame in an 8 x 8 cell starts at (8 - 4) / 2 = 2 on both axes.
            QCOMPARE(contentBox(picture), QRect(2, 2, 4, 4));
            QCOMPARE(picture.pixelColor(4, 4), frameColour(frames.at(n)));
        }
    }

    // One name for a frame file, wherever it is made: the prefix, the number
    // padded with zeros to the width, never cut, and the extension.
    void fileNameOfAFrame_data()
    {
        QTest::addColumn<long long>("number");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        // A width of 0 means no padding at all.
        QTest::newRow("as it is") << 7LL << 0 << "Frame7.png";
        QTest::newRow("as it is, past nine") << 10LL << 0 << "Frame10.png";
        QTest::newRow("one digit is as it is") << 7LL << 1 << "Frame7.png";
        QTest::newRow("frame 0 in 2") << 0LL << 2 << "Frame00.png";
        QTest::newRow("frame 7 in 3") << 7LL << 3 << "Frame007.png";
        QTest::newRow("exactly as wide") << 123LL << 3 << "Frame123.png";
        QTest::newRow("wider than 3") << 1234LL << 3 << "Frame1234.png";
        QTest::newRow("wider than 2") << 100LL << 2 << "Frame100.png";
        QTest::newRow("6 digits") << 42LL << 6 << "Frame000042.png";
        QTest::newRow("wider than 6") << 24999999LL << 6 << "Frame24999999.png";
    }

    void fileNameOfAFrame()
    {
        QFETCH(long long, number);
        QFETCH(int, width);
        QFETCH(QString, name);
        // The same static name function is checked directly, apart from any export.
        QCOMPARE(FrameFiles::fileName(QStringLiteral("Frame"), number, width, QStringLiteral("png")), name);
    }

    // The record's number width names the files written: counted from the
    // range's start, padded, a number wider than the width written whole; a
    // record without one (as every record before there was a choice) gives
    // the numbers as they are.
    void numberWidthNamesTheFiles_data()
    {
        // A QVariant, so that a missing width and widths given as whole numbers, reals or text can
        // all be tried.
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<int>("frameCount");
        QTest::addColumn<long long>("start");
        QTest::addColumn<long long>("end");
        QTest::addColumn<int>("count");
        // Names that must be among those written.
        QTest::addColumn<QStringList>("names");
        const QStringList twelve{"Frame0.png", "Frame1.png", "Frame2.png", "Frame3.png", "Frame4.png",  "Frame5.png",
                                 "Frame6.png", "Frame7.png", "Frame8.png", "Frame9.png", "Frame10.png", "Frame11.png"};
        // An invalid QVariant means the key is not inserted into the record at all.
        QTest::newRow("no width") << QVariant() << 12 << 0LL << 11LL << 12 << twelve;
        QTest::newRow("width 0") << QVariant(0) << 12 << 0LL << 11LL << 12 << twelve;
        QTest::newRow("width 2") << QVariant(2) << 12 << 0LL << 11LL << 12
                                 << QStringList{"Frame00.png", "Frame01.png", "Frame02.png", "Frame03.png",
                                                "Frame04.png", "Frame05.png", "Frame06.png", "Frame07.png",
                                                "Frame08.png", "Frame09.png", "Frame10.png", "Frame11.png"};
        // The range 4 to 6 is numbered from zero, giving Frame000 to Frame002; the real value 3.0
        // counts as a width of 3.
        QTest::newRow("width 3 of a range")
            << QVariant(3.0) << 12 << 4LL << 6LL << 3 << QStringList{"Frame000.png", "Frame001.png", "Frame002.png"};
        QTest::newRow("width 6") << QVariant(6) << 2 << 0LL << 1LL << 2
                                 << QStringList{"Frame000000.png", "Frame000001.png"};
        QTest::newRow("width as text") << QVariant(QStringLiteral("4")) << 2 << 0LL << 1LL << 2
                                       << QStringList{"Frame0000.png", "Frame0001.png"};
        // With 102 frames and width 2, Frame99 is followed by Frame100 and Frame101, written
        // whole.
        QTest::newRow("numbers wider than 2")
            << QVariant(2) << 102 << 0LL << 101LL << 102
            << QStringList{"Frame00.png", "Frame09.png", "Frame99.png", "Frame100.png", "Frame101.png"};
    }

    void numberWidthNamesTheFiles()
    {
        QFETCH(QVariant, width);
        QFETCH(int, frameCount);
        QFETCH(long long, start);
        QFETCH(long long, end);
        QFETCH(int, count);
        QFETCH(QStringList, names);
        // Frames beyond the ten fixtures show their pictures again.
        const QVariantList ten = solidFrames(10);
        QVariantList frames;
        for (int i = 0; i < frameCount; ++i)
            frames << ten.at(i % 10);
        const QString folder = freshFolder();
        QVariantMap record = framesRecord(frames, QSizeF(8, 8), start, end, folder);
        if (width.isValid())
            record.insert(numberWidthKey, width);
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        exporter.processAsFiles(record);

        QCOMPARE(errorRecords(errors), QList<QVariantMap>{});
        const QStringList found = written(folder);
        QCOMPARE(found.size(), count);
        for (const QString& name : names)
            QVERIFY2(found.contains(name), qPrintable(name));
        // The first file of the range holds the range's first frame, the last its last.
        QCOMPARE(decodeWritten(folder + QStringLiteral("/") + names.first()).pixelColor(4, 4),
                 frameColour(int(start % 10)));
        QCOMPARE(decodeWritten(folder + QStringLiteral("/") + names.last()).pixelColor(4, 4),
                 frameColour(int(end % 10)));
    }

    // A width the dialog and the command line never give is refused with one
    // record, and nothing is written.
    void unknownNumberWidthWritesNothing_data()
    {
        QTest::addColumn<QVariant>("width");
        // Widths 0 to 6 are accepted in numberWidthNamesTheFiles; 7 is the first width past them.
        QTest::newRow("too wide") << QVariant(7);
        QTest::newRow("negative") << QVariant(-2);
        QTest::newRow("not whole") << QVariant(2.5);
        QTest::newRow("not a number") << QVariant(QStringLiteral("wide"));
    }

    void unknownNumberWidthWritesNothing()
    {
        QFETCH(QVariant, width);
        const QString folder = freshFolder();
        QVariantMap record = framesRecord(solidFrames(2), QSizeF(8, 8), 0, 1, folder);
        record.insert(numberWidthKey, width);
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        QSignalSpy finished(&exporter, &ImageUtil::exportFinished);
        exporter.processAsFiles(record);

        const QList<QVariantMap> records = errorRecords(errors);
        QCOMPARE(records.size(), 1);
        const QString description = records.first().value(QStringLiteral("description")).toString();
        // The record quotes the width as it was given, such as "2.5" or "-2".
        QVERIFY2(description.startsWith(QStringLiteral("Could not number the frame files with ") + width.toString()),
                 qPrintable(description));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(written(folder), QStringList{});
        // Asking which frame files already exist finds none with a refused width either.
        QCOMPARE(CW::getInstance()->existingFrameFiles(record).value(QStringLiteral("count")).toInt(), 0);
    }

    void frameSitsInTheMiddleOfItsCell_data()
    {
        QTest::addColumn<QSizeF>("cell");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("content");
        // Offsets count from the left and from the bottom of the cell.
        QTest::newRow("64 cell, 30 x 20 frame") << QSizeF(64, 64) << QSize(30, 20) << QRect(17, 64 - 22 - 20, 30, 20);
        QTest::newRow("10 cell, 5 x 5 frame") << QSizeF(10, 10) << QSize(5, 5) << QRect(3, 10 - 3 - 5, 5, 5);
        QTest::newRow("odd sides") << QSizeF(9, 7) << QSize(4, 2) << QRect(2, 7 - 2 - 2, 4, 2);
        QTest::newRow("real-valued cell rounds") << QSizeF(63.6, 64.4) << QSize(30, 20) << QRect(17, 22, 30, 20);
        QTest::newRow("exact fit") << QSizeF(6, 6) << QSize(6, 6) << QRect(0, 0, 6, 6);
        // A pattern frame larger than its cell expects the null QRect() as its content box, so no
        // pixel of it is compared; a palette picture in the same position is cut at the edges
        // instead.
        QTest::newRow("wider than the cell") << QSizeF(8, 8) << QSize(10, 4) << QRect();
        QTest::newRow("taller than the cell") << QSizeF(8, 8) << QSize(4, 10) << QRect();
    }

    void frameSitsInTheMiddleOfItsCell()
    {
        QFETCH(QSizeF, cell);
        QFETCH(QSize, frame);
        QFETCH(QRect, content);
        const QString folder = freshFolder();
        // The clip starts at the top-left of pattern.png, so content pixel (x, y) is expected to
        // show patternColour(x, y).
        const QRectF clip(0, 0, frame.width(), frame.height());
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        exporter.processAsFiles(
            framesRecord({frameElement(source(QStringLiteral("pattern.png")), clip, clip)}, cell, 0, 0, folder));

        QCOMPARE(errors.count(), 0);
        const QImage picture = decodeWritten(folder + QStringLiteral("/Frame0.png"));
        // toSize() rounds the cell, so 63.6 x 64.4 becomes 64 x 64.
        QCOMPARE(picture.size(), cell.toSize());
        QCOMPARE(contentBox(picture), content);
        for (int y = 0; y < content.height(); ++y)
            for (int x = 0; x < content.width(); ++x)
                QCOMPARE(picture.pixelColor(content.x() + x, content.y() + y), patternColour(x, y));
    }

    // A 10 x 6 palette frame in an 8 x 4 cell keeps columns 0 to 7 and the bottom rows 2 to 5 of
    // its source, hence paletteColour(x, y + 2).
    void palettePictureIsCutAtTheCellEdges()
    {
        // A palette frame that does not fit is cut off at the right and at the
        // top: its bottom-left part fills the cell.
        const QString folder = freshFolder();
        const QRectF clip(0, 0, 10, 6);
        ImageUtil exporter;
        exporter.processAsFiles(framesRecord({frameElement(source(QStringLiteral("palette.png")), clip, clip)},
                                             QSizeF(8, 4), 0, 0, folder));
        const QImage picture = decodeWritten(folder + QStringLiteral("/Frame0.png"));
        QCOMPARE(picture.size(), QSize(8, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                QCOMPARE(picture.pixelColor(x, y), paletteColour(x, y + 2));
    }

    void trimmedOrClippedRectangle_data()
    {
        // The trim is taken only when it is smaller than the clip and not empty; one of the clip's
        // own size, even elsewhere, or of zero width falls back to the clip. For real values the
        // edges are rounded: x 6.6 becomes 7, y 1.5 becomes 2, the right edge 9.4 becomes 9 and
        // the bottom edge 4.9 becomes 5, giving (7, 2, 2, 3).
        QTest::addColumn<QRectF>("clip");
        QTest::addColumn<QRectF>("trim");
        QTest::addColumn<QRect>("taken");
        const QRectF rightCell(6, 0, 6, 8);
        QTest::newRow("trim as large as the clip") << rightCell << rightCell << QRect(6, 0, 6, 8);
        QTest::newRow("same size elsewhere") << rightCell << QRectF(0, 0, 6, 8) << QRect(6, 0, 6, 8);
        QTest::newRow("smaller trim") << rightCell << QRectF(7, 2, 3, 4) << QRect(7, 2, 3, 4);
        QTest::newRow("narrower only") << rightCell << QRectF(7, 0, 5, 8) << QRect(7, 0, 5, 8);
        QTest::newRow("zero-width trim") << rightCell << QRectF(7, 2, 0, 4) << QRect(6, 0, 6, 8);
        QTest::newRow("real values round")
            << QRectF(5.6, 0.4, 6.2, 7.6) << QRectF(6.6, 1.5, 2.8, 3.4) << QRect(7, 2, 2, 3);
    }

    void trimmedOrClippedRectangle()
    {
        QFETCH(QRectF, clip);
        QFETCH(QRectF, trim);
        QFETCH(QRect, taken);
        const QString folder = freshFolder();

        ImageUtil exporter;
        exporter.processAsFiles(framesRecord({frameElement(source(QStringLiteral("sheet.png")), clip, trim)},
                                             QSizeF(12, 12), 0, 0, folder));

        const QImage picture = decodeWritten(folder + QStringLiteral("/Frame0.png"));
        const QRect content = contentBox(picture);
        QCOMPARE(content.size(), taken.size());
        // Centred as in frameSitsInTheMiddleOfItsCell: half of 12 minus half the taken width, and
        // the same from the bottom.
        QCOMPARE(content.left(), 6 - taken.width() / 2);
        QCOMPARE(12 - 1 - content.bottom(), 6 - taken.height() / 2);
        for (int y = 0; y < taken.height(); ++y)
            for (int x = 0; x < taken.width(); ++x)
                QCOMPARE(picture.pixelColor(content.x() + x, content.y() + y),
                         patternColour(taken.x() + x, taken.y() + y));
    }

    void formatsAndBitDepths_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QVariant>("bitDepth");
        QTest::addColumn<int>("bitsPerPixel");
        // 8-bit PNG files are grey and allow 2 levels of difference; JPEG is lossy and allows 12.
        QTest::addColumn<int>("tolerance");
        QTest::newRow("png 32") << "png" << QVariant(QStringLiteral("32")) << 32 << 0;
        QTest::newRow("png 24") << "png" << QVariant(QStringLiteral("24")) << 24 << 0;
        QTest::newRow("png 8") << "png" << QVariant(QStringLiteral("8")) << 8 << 2;
        QTest::newRow("png 32 as a number") << "png" << QVariant(32) << 32 << 0;
        QTest::newRow("tga 32") << "tga" << QVariant(QStringLiteral("32")) << 32 << 0;
        QTest::newRow("tga 24") << "tga" << QVariant(QStringLiteral("24")) << 24 << 0;
        QTest::newRow("bmp 24") << "bmp" << QVariant(QStringLiteral("24")) << 24 << 0;
        QTest::newRow("jpeg 24") << "jpeg" << QVariant(QStringLiteral("24")) << 24 << 12;
    }

    void formatsAndBitDepths()
    {
        QFETCH(QString, ext);
        QFETCH(QVariant, bitDepth);
        QFETCH(int, bitsPerPixel);
        QFETCH(int, tolerance);
        const QString folder = freshFolder();
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        // A frame large enough that the JPEG blocks round the middle hold its colour alone.
        QVariantList frames = solidFrames(3);
        // Frame 2 is replaced by the large picture, and the range 2 to 2 writes only that frame,
        // as Frame0.
        frames[2] = wholeFrame(source(QStringLiteral("big.png")), QSize(24, 24));
        exporter.processAsFiles(framesRecord(frames, QSizeF(32, 32), 2, 2, folder, ext, bitDepth));

        QCOMPARE(errors.count(), 0);
        QCOMPARE(written(folder), QStringList{QStringLiteral("Frame0.") + ext});
        int bits = 0;
        // Also returns the bits per pixel of the file as written.
        const QImage picture = decodeWritten(folder + QStringLiteral("/Frame0.") + ext, &bits);
        QCOMPARE(bits, bitsPerPixel);
        QCOMPARE(picture.size(), QSize(32, 32));
        const QColor colour = frameColour(2);
        QColor expected = colour;
        if (bitsPerPixel == 8) {
            // At 8 bits the expected colour is the grey made by weighting red, green and blue.
            const int grey = qRound(0.2126 * colour.red() + 0.7152 * colour.green() + 0.0722 * colour.blue());
            expected = QColor(grey, grey, grey);
        }
        // The 24 x 24 frame starts at 16 - 12 = 4 in the 32 x 32 cell, so pixel 12 lies inside it
        // and the corner (0, 0) lies outside it, where 32-bit output stays transparent.
        const QColor centre = picture.pixelColor(12, 12);
        QVERIFY2(qAbs(centre.red() - expected.red()) <= tolerance &&
                     qAbs(centre.green() - expected.green()) <= tolerance &&
                     qAbs(centre.blue() - expected.blue()) <= tolerance,
                 qPrintable(centre.name() + QStringLiteral(" instead of ") + expected.name()));
        if (bitsPerPixel == 32) {
            QCOMPARE(picture.pixelColor(12, 12).alpha(), 255);
            QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
        }
    }

    void unsupportedBitDepthWritesNothing_data()
    {
        QTest::addColumn<QVariant>("bitDepth");
        QTest::addColumn<QString>("shown");
        QTest::newRow("16") << QVariant(QStringLiteral("16")) << "16";
        // Empty text and a missing key are both quoted as bit depth 0.
        QTest::newRow("empty text") << QVariant(QString()) << "0";
        QTest::newRow("missing") << QVariant() << "0";
        QTest::newRow("64 as a number") << QVariant(64) << "64";
    }

    void unsupportedBitDepthWritesNothing()
    {
        QFETCH(QVariant, bitDepth);
        QFETCH(QString, shown);
        const QString folder = freshFolder();
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        QVariantMap record = framesRecord(solidFrames(3), QSizeF(8, 8), 0, 2, folder);
        if (bitDepth.isValid())
            record.insert(bitDepthKey, bitDepth);
        else
            record.remove(bitDepthKey);
        ImageUtil exporter;
        exporter.processAsFiles(record);

        const QList<QVariantMap> records = errorRecords(errors);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Unsupported Save Bit Depth"));
        // The folder is quoted with the platform's native separators.
        QCOMPARE(records.first().value(QStringLiteral("description")).toString(),
                 QStringLiteral("Could not save ") + QDir::toNativeSeparators(folder) +
                     QStringLiteral(" with bit depth ") + shown);
        QVERIFY(written(folder).isEmpty());
    }

    // Pictures are decoded ahead of the frame being written; what their
    // decoding reports still comes in frame order, before the frame's own record.
    void errorRecordsComeInFrameOrder()
    {
        // The helper builds frames with bad sources, runs this export on them, and returns a
        // description of how the error records differed from the expected ones; empty text means
        // they matched.
        const QString difference = differenceFromBadFrameRecords(mScratch, QStringLiteral("Export Frames"), [this](const QVariantList& frames) {
            ImageUtil exporter;
            exporter.processAsFiles(framesRecord(frames, QSizeF(8, 8), 0, 5, freshFolder()));
        });
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void unreadableSourceWritesNothing_data()
    {
        QTest::addColumn<QString>("badSource");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "absent.png"
                                      << "The file does not exist.";
        // The reasons are quoted in full in the second record.
        QTest::newRow("text under a picture's name")
            << "text.png"
            << "The file is damaged or is not a picture this program can read.";
        QTest::newRow("picture cut short") << "cut.png"
                                           << "The file is damaged or is not a picture this program can read.";
    }

    // Frames from an earlier export stay as they were: a set with a hole
    // where a frame belongs would replace them.
    void unreadableSourceWritesNothing()
    {
        QFETCH(QString, badSource);
        QFETCH(QString, reason);
        const QString folder = freshFolder();
        // A PNG whose header reads but whose pixels were cut off.
        const QString cut = source(QStringLiteral("cut.png"));
        // Made once and reused by later rows; halving the file keeps its header but loses pixels.
        if (!QFileInfo::exists(cut)) {
            QVERIFY(writeNoisePng(cut, QSize(64, 64), 3));
            QVERIFY(QFile::resize(cut, QFileInfo(cut).size() / 2));
        }
        // Files of an earlier export: the new export of four frames would replace Frame0 and
        // Frame2.
        QVERIFY(writeSolidPng(folder + QStringLiteral("/Frame0.png"), QSize(8, 8), Qt::blue));
        QVERIFY(writeSolidPng(folder + QStringLiteral("/Frame2.png"), QSize(8, 8), Qt::blue));
        const QByteArray before = Test::readFile(folder + QStringLiteral("/Frame0.png"));
        QVariantList frames = solidFrames(4);
        // Only frame 1 has an unreadable source.
        frames[1] = wholeFrame(source(badSource), QSize(4, 4));
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        QSignalSpy finished(&exporter, &ImageUtil::exportFinished);
        QVariantMap record = framesRecord(frames, QSizeF(8, 8), 0, 3, folder);
        // Replacing is allowed, yet nothing may be replaced once a picture fails.
        record.insert(replaceExistingFilesKey, true);
        exporter.processAsFiles(record);

        // The error window speaks; no confirmation contradicts it.
        QCOMPARE(finished.count(), 0);
        const QList<QVariantMap> records = errorRecords(errors);
        // One record for the unreadable picture, then one for the export as a whole.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.first().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Save Error Load Source Image For Frame "));
        // The frame's number as its tile shows it, the user's file and the reason.
        QCOMPARE(records.first().value(QStringLiteral("description")).toString(),
                 QStringLiteral("Could not read the picture of frame 1 from ") +
                     QDir::toNativeSeparators(source(badSource)) + QStringLiteral(". ") + reason);
        QCOMPARE(records.last().value(QStringLiteral("title")).toString(), QStringLiteral("Export Frames"));
        QCOMPARE(records.last().value(QStringLiteral("description")).toString(),
                 QStringLiteral("Nothing was saved, and no file was replaced: the picture of frame 1 could not be "
                                "read."));
        // Both old files were written alike, so Frame0's old bytes serve for checking both.
        QCOMPARE(written(folder), (QStringList{QStringLiteral("Frame0.png"), QStringLiteral("Frame2.png")}));
        QCOMPARE(Test::readFile(folder + QStringLiteral("/Frame0.png")), before);
        QCOMPARE(Test::readFile(folder + QStringLiteral("/Frame2.png")), before);
    }

    void unusableFolderWritesNothing_data()
    {
        QTest::addColumn<QString>("folderText");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("recordCount");
        // Even root cannot create files in /proc. The first frame that cannot
        // be saved ends the export, with one record.
        QTest::newRow("folder that refuses files") << QUrl::fromLocalFile(QStringLiteral("/proc")).toString()
                                                   << "FreeImage cannot write to a protected dir" << 1;
        QTest::newRow("missing folder") << QUrl::fromLocalFile(mScratch.path(QStringLiteral("nowhere"))).toString()
                                        << "Export Frames" << 1;
        QTest::newRow("empty folder text") << QString() << "Export Frames" << 1;
    }

    void unusableFolderWritesNothing()
    {
        QFETCH(QString, folderText);
        QFETCH(QString, title);
        QFETCH(int, recordCount);
        // Built with no folder; the folder text of each row is inserted next.
        QVariantMap record = framesRecord(solidFrames(2), QSizeF(8, 8), 0, 1, QString());
        record.insert(saveFolderPathKey, folderText);
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        QSignalSpy finished(&exporter, &ImageUtil::exportFinished);
        exporter.processAsFiles(record);

        QCOMPARE(finished.count(), 0);
        const QList<QVariantMap> records = errorRecords(errors);
        QCOMPARE(records.size(), recordCount);
        for (const QVariantMap& error : records)
            QCOMPARE(error.value(QStringLiteral("title")).toString(), title);
        // An empty or missing folder must not lead the export to write into the root folder or
        // into /proc.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/Frame0.png")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/Frame0.png")));
    }

    // "../Frame" would name a file in the parent folder; neither the inner folder nor its parent
    // may receive a file.
    void nameWithAFolderSeparatorIsRefused()
    {
        const QString folder = freshFolder();
        QDir().mkpath(folder + QStringLiteral("/inner"));
        QVariantMap record = framesRecord(solidFrames(1), QSizeF(8, 8), 0, 0, folder + QStringLiteral("/inner"));
        record.insert(frameNameKey, QStringLiteral("../Frame"));
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        exporter.processAsFiles(record);

        QCOMPARE(errors.count(), 1);
        QCOMPARE(written(folder), QStringList{});
        QCOMPARE(written(folder + QStringLiteral("/inner")), QStringList{});
    }

    // A folder passed as the second argument is used instead of the one in the record.
    void folderArgumentWinsOverTheRecord()
    {
        const QString chosen = freshFolder();
        const QString inRecord = freshFolder();
        ImageUtil exporter;
        exporter.processAsFiles(framesRecord(solidFrames(2), QSizeF(8, 8), 0, 1, inRecord),
                                QUrl::fromLocalFile(chosen));
        QCOMPARE(written(chosen), (QStringList{QStringLiteral("Frame0.png"), QStringLiteral("Frame1.png")}));
        QVERIFY(written(inRecord).isEmpty());
    }

    void valueThatIsNotARecordDoesNothing_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("nothing") << QVariant();
        QTest::newRow("number") << QVariant(42);
        QTest::newRow("list") << QVariant(QVariantList{1, 2});
        // Text that reads like a record is still text and is not parsed.
        QTest::newRow("text") << QVariant(QStringLiteral("{\"Model\": []}"));
    }

    void valueThatIsNotARecordDoesNothing()
    {
        QFETCH(QVariant, value);
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        QSignalSpy status(CW::getInstance(), &CW::progressStatus);
        ImageUtil exporter;
        // Any of them going on would report a problem or open a save dialog.
        exporter.processAsFiles(value);
        exporter.processAsSheet(value);
        // A movie export that went on would start an encoding, which isEncoding() checks below.
        exporter.processAsMovie(value);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(status.count(), 0);
        QVERIFY(!exporter.isEncoding());
    }
};

// Creates the application object QTest needs and runs every slot of TestFramesExport.
QTEST_MAIN(TestFramesExport)
#include "tst_framesexport.moc"
