// Sheet export: frames placed in the document's grid on one picture, checked
// by decoding the written sheet.
#include "core/keys.h"
#include "export/imageutil.h"
#include "exportfixtures.h"
#include "savedialoganswer.h"
#include "services/cw.h"
#include "shared/testutils.h"

#include <FreeImage.h>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <QUrl>

#include <cstring>
#include <memory>

using namespace Cellwright;
using namespace Cellwright::ExportTest;
using Cellwright::V1::CW;

// Where frame `frame` is expected: the cell at `column`, `row`.
struct Placement
{
    // The frame's index picks its colour through frameColour, and column and row count 8 x 8 cells
    // from the top left, so the frame's 4 x 4 square is expected at column * 8 + 2, row * 8 + 2.
    int frame;
    int column;
    int row;
};
// Declared as a metatype so QTest::addColumn<QList<Placement>> and QFETCH can carry a list of
// placements in each data row.
Q_DECLARE_METATYPE(QList<Placement>)

namespace {

using Bitmap = std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)>;

// A 32-bit PNG of noisy colours whose alpha ranges over every level, or an
// opaque one (which FreeImage writes as RGB).
bool writeNoisyRgbaPng(const QString& path, QSize size, quint32 seed, bool opaque = false)
{
    // The bitmap is freed by FreeImage_Unload whenever the function returns.
    const Bitmap bitmap(FreeImage_Allocate(size.width(), size.height(), 32), &FreeImage_Unload);
    // A fixed seed gives the same noise on every run, so each seed always makes the same file.
    QRandomGenerator random(seed);
    for (int row = 0; row < size.height(); ++row) {
        // At 32 bits a scan line holds width * 4 bytes, and the loop runs over bytes rather than
        // pixels, so each channel gets its own random value from 0 to 255; with `opaque`, every
        // byte at the position FI_RGBA_ALPHA names is set to 255 instead.
        BYTE* pixel = FreeImage_GetScanLine(bitmap.get(), row);
        for (int x = 0; x < size.width() * 4; ++x)
            pixel[x] = opaque && x % 4 == FI_RGBA_ALPHA ? 255 : static_cast<BYTE>(random.bounded(256));
    }
    // FreeImage_Save with flags 0 uses FreeImage's default PNG options; its false return is what
    // the callers' QVERIFY catches.
    return FreeImage_Save(FIF_PNG, bitmap.get(), QFile::encodeName(path).constData(), 0);
}

// The sheet of `frames` composed with FreeImage alone and saved as FreeImage
// saves a PNG by default.
bool writeComposedWithFreeImage(const QVariantList& frames, QSize cell, int columns, QSize canvas, const QString& path)
{
    // A new 32-bit canvas of the whole sheet; pixels that no frame covers stay as
    // FreeImage_Allocate leaves them.
    const Bitmap sheet(FreeImage_Allocate(canvas.width(), canvas.height(), 32), &FreeImage_Unload);
    for (int i = 0; i < frames.size(); ++i) {
        const QVariantMap frame = frames.at(i).toMap();
        // The frame record holds its source as a URL string: toLocalFile gives the path, and
        // encodeName gives the bytes the file system takes.
        const QByteArray file = QFile::encodeName(QUrl(frame.value(QStringLiteral("source")).toString()).toLocalFile());
        // Every frame decodes its file again, even when several frames share one file, as the two
        // cut from noisy-sheet.png do.
        Bitmap decoded(FreeImage_Load(FIF_PNG, file.constData(), 0), &FreeImage_Unload);
        // FreeImage writes an opaque picture as RGB.
        if (decoded && FreeImage_GetBPP(decoded.get()) == 24)
            decoded.reset(FreeImage_ConvertTo32Bits(decoded.get()));
        // A picture that failed to load, or that is still not 32 bits after conversion, ends the
        // composition with false, so no partial sheet is ever compared.
        if (!decoded || FreeImage_GetBPP(decoded.get()) != 32)
            return false;
        // The clip is the frame's rectangle on its source sheet, and the trim is the part inside
        // it that has content.
        const QRectF clip = frame.value(QStringLiteral("imageSheetClippingRect")).toRectF();
        const QRectF trim = frame.value(QStringLiteral("imageTrimRect")).toRectF();
        // The trim is used only when it is narrower or shorter than the clip; otherwise the clip
        // is used. For example, clip (6, 0, 6, 8) with trim (7, 2, 4, 5) is 4 wide against 6, so
        // the 4 x 5 part at (7, 2) is copied. toRect rounds the real-valued rectangle to pixels.
        const QRect part = (trim.width() < clip.width() || trim.height() < clip.height() ? trim : clip).toRect();
        // Centring uses integer halves of the cell and of the part, both rounded down. A 5 x 6
        // part in a 9 x 8 cell at column 1 starts at x = 9 + 4 - 2 = 11 and at y = 0 + 4 - 3 = 1.
        const int left = (i % columns) * cell.width() + cell.width() / 2 - part.width() / 2;
        const int top = (i / columns) * cell.height() + cell.height() / 2 - part.height() / 2;
        // The source height is needed to turn the part's top-down row numbers into FreeImage's
        // bottom-up scan lines.
        const int sourceHeight = int(FreeImage_GetHeight(decoded.get()));
        for (int r = 0; r < part.height(); ++r) {
            // Scan lines count from the bottom in FreeImage.
            const BYTE* from = FreeImage_GetScanLine(decoded.get(), sourceHeight - 1 - (part.top() + r));
            BYTE* to = FreeImage_GetScanLine(sheet.get(), canvas.height() - 1 - (top + r));
            // Offsets are in pixels times 4 bytes. The copy overwrites without blending, so partly
            // transparent source pixels keep their alpha exactly as it was.
            std::memcpy(to + left * 4, from + part.left() * 4, size_t(part.width()) * 4);
        }
    }
    // Saved with flags 0, the same default encoding that the exporter's file is measured against.
    return FreeImage_Save(FIF_PNG, sheet.get(), QFile::encodeName(path).constData(), 0);
}

// Whether two picture files decode to the same size and pixels.
bool samePixels(const QString& path, const QString& otherPath)
{
    const Bitmap one(FreeImage_Load(FIF_PNG, QFile::encodeName(path).constData(), 0), &FreeImage_Unload);
    const Bitmap other(FreeImage_Load(FIF_PNG, QFile::encodeName(otherPath).constData(), 0), &FreeImage_Unload);
    // A file that fails to load, or a difference in width, height or bit depth, counts as
    // different without comparing any pixels.
    if (!one || !other || FreeImage_GetWidth(one.get()) != FreeImage_GetWidth(other.get()) ||
        FreeImage_GetHeight(one.get()) != FreeImage_GetHeight(other.get()) ||
        FreeImage_GetBPP(one.get()) != FreeImage_GetBPP(other.get()))
        return false;
    // Only the pixel bytes of a row are compared, not any bytes FreeImage pads scan lines with:
    // 200 pixels at 32 bits gives 800 bytes.
    const size_t rowBytes = size_t(FreeImage_GetWidth(one.get())) * FreeImage_GetBPP(one.get()) / 8;
    // Both bitmaps are bottom-up in the same way, so comparing scan line n with scan line n
    // compares the same picture rows.
    for (unsigned row = 0; row < FreeImage_GetHeight(one.get()); ++row) {
        if (std::memcmp(FreeImage_GetScanLine(one.get(), int(row)), FreeImage_GetScanLine(other.get(), int(row)),
                        rowBytes) != 0)
            return false;
    }
    return true;
}

} // namespace

// Each slot builds a sheet record from frames whose pictures lie in mScratch, runs
// ImageUtil::processAsSheet, and checks the written file by decoding it, along with the postError
// records on CW and the exporter's exportFinished announcements.
class TestSheetExport : public QObject
{
    Q_OBJECT

    ExportScratch mScratch;
    QString source(const QString& name) const { return mScratch.source(name); }
    // Every call makes a new folder, so two paths from this never share a folder; some tests keep
    // only the folder and name their own files.
    QString freshPath(const QString& name = QStringLiteral("sheet.png"))
    {
        return mScratch.freshFolder() + QStringLiteral("/") + name;
    }

    // The frames use the solid pictures that initTestCase wrote, one colour per frame index.
    QVariantList solidFrames(int count) const { return ExportTest::solidFrames(mScratch, count); }

    // Start and end are frame indices and both are included: 0 to 4 exports five frames. The bit
    // depth goes in as a string, as the refused-record rows that replace it with "16" or an empty
    // string expect. Padding is added to the canvas to give the sheet's size.
    static QVariantMap sheetRecord(const QVariantList& frames, QSizeF cell, int columns, QSizeF canvas, long long start,
                                   long long end, QSizeF padding = QSizeF(0, 0),
                                   const QString& ext = QStringLiteral("png"))
    {
        QVariantMap record = documentRecord(frames, cell, columns, canvas);
        record.insert(startFrameKey, start);
        record.insert(endFrameKey, end);
        record.insert(fileExtKey, ext);
        record.insert(bitDepthKey, QStringLiteral("32"));
        record.insert(sheetPaddingKey, padding);
        return record;
    }

    // The "title" of an error record, or an empty string when the record has none.
    static QString title(const QVariantMap& record) { return record.value(QStringLiteral("title")).toString(); }

    // 54 frames of 100 x 100 pixels from three noisy files named after
    // `name`, for a sheet of 2 x 27 cells, tall enough to be encoded in
    // stripes; empty when the files could not be written.
    QVariantList tallSheetFrames(const QString& name, bool opaque) const
    {
        QVariantList frames;
        const QSize size(100, 100);
        // Only three files are written, at i = 0, 1 and 2 with seeds 7 to 9; the other frames
        // reuse them through i % 3. The 54 frames fill 2 x 27 cells of 100 x 100, a sheet of 200 x
        // 2700.
        for (int i = 0; i < 54; ++i) {
            const QString path = source(name + QString::number(i % 3) + QStringLiteral(".png"));
            // A failed write returns an empty list, which callers catch by checking for a size of
            // 54.
            if (i < 3 && !writeNoisyRgbaPng(path, size, quint32(i + 7), opaque))
                return {};
            frames << wholeFrame(path, size);
        }
        return frames;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mScratch.isValid());
        // Ten solid frame pictures, one colour each, which solidFrames and the bad-frame helper
        // rely on.
        QVERIFY(writeSolidFrameSources(mScratch, 10));
        QVERIFY(writePatternPng(source(QStringLiteral("pattern.png")), QSize(12, 8)));
        // A file with a .png name whose content is text, for the damaged-or-not-a-picture reason.
        QVERIFY(Test::writeFile(source(QStringLiteral("text.png")), "these are not pixels\n"));
        const QString whole = source(QStringLiteral("noisy-whole.png"));
        QVERIFY(writeNoisyRgbaPng(whole, QSize(4, 4), 5));
        const QByteArray content = Test::readFile(whole);
        // Every PNG ends with a 12-byte IEND chunk (4 bytes of length, 4 of type and 4 of CRC).
        // Dropping 12 bytes removes just that end, while dropping 40 also cuts into the chunks
        // before it.
        QVERIFY(Test::writeFile(source(QStringLiteral("cut-rows.png")), content.left(content.size() - 40)));
        QVERIFY(Test::writeFile(source(QStringLiteral("cut-end.png")), content.left(content.size() - 12)));
    }

    void framesFillRowsLeftToRight_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<QSizeF>("padding");
        QTest::addColumn<long long>("start");
        QTest::addColumn<long long>("end");
        QTest::addColumn<QList<Placement>>("placements");
        // Cells of 8 x 8 with frames of 4 x 4 in their middle.
        QTest::newRow("three columns, frames 0 to 4")
            << 3 << QSizeF(24, 16) << QSizeF(0, 0) << 0LL << 4LL
            << QList<Placement>{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 0, 1}, {4, 1, 1}};
        // Frames 2 and 3 land in cells 0 and 1: the first exported frame takes the first cell,
        // whatever its index is.
        QTest::newRow("frames 2 and 3 start at the top left")
            << 5 << QSizeF(40, 16) << QSizeF(0, 0) << 2LL << 3LL << QList<Placement>{{2, 0, 0}, {3, 1, 0}};
        // A padding of 10 x 6 makes the sheet 34 x 22, and the frames keep the places they have
        // without padding.
        QTest::newRow("padding adds room at the right and bottom")
            << 3 << QSizeF(24, 16) << QSizeF(10, 6) << 0LL << 3LL
            << QList<Placement>{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 0, 1}};
        // Only ten frames exist, so a range of 7 to 20 places just frames 7, 8 and 9.
        QTest::newRow("range past the last frame")
            << 4 << QSizeF(32, 24) << QSizeF(0, 0) << 7LL << 20LL << QList<Placement>{{7, 0, 0}, {8, 1, 0}, {9, 2, 0}};
        // With no frame in range, a blank sheet of the canvas's size is still written and
        // announced.
        QTest::newRow("start after end gives an empty sheet")
            << 3 << QSizeF(24, 16) << QSizeF(0, 0) << 4LL << 3LL << QList<Placement>{};
        // toSize rounds each side: the canvas 15.6 x 8.4 becomes 16 x 8 and the padding 0.4 x 1.5
        // becomes 0 x 2, so the sheet is 16 x 10.
        QTest::newRow("real-valued sizes round")
            << 2 << QSizeF(15.6, 8.4) << QSizeF(0.4, 1.5) << 0LL << 1LL << QList<Placement>{{0, 0, 0}, {1, 1, 0}};
    }

    void framesFillRowsLeftToRight()
    {
        QFETCH(int, columns);
        QFETCH(QSizeF, canvas);
        QFETCH(QSizeF, padding);
        QFETCH(long long, start);
        QFETCH(long long, end);
        QFETCH(QList<Placement>, placements);
        const QString path = freshPath();
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        // The spy watches the exporter itself, which announces the finished export, unlike errors,
        // which go through CW.
        QSignalSpy finished(&exporter, &ImageUtil::exportFinished);
        exporter.processAsSheet(sheetRecord(solidFrames(10), QSizeF(8, 8), columns, canvas, start, end, padding), path);

        QCOMPARE(errors.count(), 0);
        QCOMPARE(announcements(finished), QList<QVariantMap>{summary(QStringLiteral("sheet"), path, 1)});
        const QImage sheet = decodeWritten(path);
        // The sheet's size is the rounded canvas plus the rounded padding, as in the real-valued
        // row.
        QCOMPARE(sheet.size(), canvas.toSize() + padding.toSize());
        // Each frame is 4 x 4, giving 16 pixels with alpha above 0, so the count proves that
        // nothing is drawn beyond the placed frames.
        int coloured = 0;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                coloured += qAlpha(sheet.pixel(x, y)) > 0 ? 1 : 0;
        QCOMPARE(coloured, 16 * placements.size());
        for (const Placement& placement : placements) {
            // A 4 x 4 frame centred in an 8 x 8 cell starts 8 / 2 - 4 / 2 = 2 pixels in on each
            // side.
            const QRect expected(placement.column * 8 + 2, placement.row * 8 + 2, 4, 4);
            // The crop grown by 2 on each side is the whole cell, so its content must be exactly
            // the middle 4 x 4.
            QCOMPARE(contentBox(sheet.copy(expected.adjusted(-2, -2, 2, 2))), QRect(2, 2, 4, 4));
            QCOMPARE(sheet.pixelColor(expected.topLeft()), frameColour(placement.frame));
            QCOMPARE(sheet.pixelColor(expected.bottomRight()), frameColour(placement.frame));
        }
    }

    void frameIsCentredFromTheTopOfItsCell()
    {
        // A 5 x 5 trimmed frame in a 10 x 10 cell starts 3 pixels right of and
        // 3 rows below the cell's corner.
        const QString path = freshPath();
        // The trim (2, 1, 5, 5) on the 12 x 8 pattern makes a 5 x 5 frame; 10 / 2 - 5 / 2 = 3
        // gives the offset.
        const QVariantList frames{
            frameElement(source(QStringLiteral("pattern.png")), QRectF(0, 0, 12, 8), QRectF(2, 1, 5, 5))};
        ImageUtil exporter;
        exporter.processAsSheet(sheetRecord(frames, QSizeF(10, 10), 1, QSizeF(10, 10), 0, 0), path);

        const QImage sheet = decodeWritten(path);
        QCOMPARE(contentBox(sheet), QRect(3, 3, 5, 5));
        // Each sheet pixel matches the pattern pixel offset by the trim's origin (2, 1), so the
        // trim is cut from the right place and not scaled.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(sheet.pixelColor(3 + x, 3 + y), patternColour(2 + x, 1 + y));
    }

    void extensionIsAddedWhenMissing_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("inRecord");
        // A name with no extension gets ".png" added.
        QTest::newRow("without extension") << "sheet"
                                           << "sheet.png" << false;
        // An extension in capitals counts as an extension, so nothing is added.
        QTest::newRow("upper-case extension") << "sheet.PNG"
                                              << "sheet.PNG" << false;
        // Left as it is, the name gives the saver no format: it reports that and writes nothing.
        QTest::newRow("ends with the letters") << "sheetpng" << QString() << false;
        // The record's exportFileName without an extension also gets ".png".
        QTest::newRow("record's file name") << "fromRecord"
                                            << "fromRecord.png" << true;
    }

    void extensionIsAddedWhenMissing()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QFETCH(bool, inRecord);
        const QString folder = QFileInfo(freshPath()).absolutePath();
        QVariantMap record = sheetRecord(solidFrames(2), QSizeF(8, 8), 2, QSizeF(16, 8), 0, 1);
        // The path argument is optional; a value here means no save dialog is asked.
        std::optional<QString> argument = folder + QStringLiteral("/") + chosen;
        if (inRecord) {
            // The record's name wins over the argument.
            record.insert(QStringLiteral("exportFileName"), *argument);
            argument = folder + QStringLiteral("/ignored");
        }
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        ImageUtil exporter;
        exporter.processAsSheet(record, argument);
        if (expected.isEmpty()) {
            // Nothing is written under any name, and only the one unknown-format error is posted.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{});
            QCOMPARE(errors.count(), 1);
            QCOMPARE(title(errors.first().first().toMap()), QStringLiteral("Save Error Unknown Format"));
            return;
        }
        QCOMPARE(errors.count(), 0);
        // Exactly one file, under the expected name, and it decodes to the 16 x 8 canvas.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{expected});
        QCOMPARE(decodeWritten(folder + QStringLiteral("/") + expected).size(), QSize(16, 8));
    }

    void givenPathReplacesTheFileThere()
    {
        const QString path = freshPath();
        // The target already holds bytes that are not a picture; the export writes over them.
        QVERIFY(Test::writeFile(path, "old"));
        ImageUtil exporter;
        exporter.processAsSheet(sheetRecord(solidFrames(1), QSizeF(8, 8), 1, QSizeF(8, 8), 0, 0), path);
        QCOMPARE(decodeWritten(path).pixelColor(4, 4), frameColour(0));
        // One file afterwards: the old one replaced, with nothing else left beside it.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void saveDialogChoosesThePath()
    {
        const QString folder = QFileInfo(freshPath()).absolutePath();
        // The answer stands in for the save dialog and returns this path, which has no extension.
        SaveDialogAnswer answer(folder + QStringLiteral("/chosen"));
        ImageUtil exporter;
        // Without a path argument the exporter asks the dialog for one.
        exporter.processAsSheet(sheetRecord(solidFrames(1), QSizeF(8, 8), 1, QSizeF(8, 8), 0, 0));
        QVERIFY(answer.answered());
        QCOMPARE(answer.nameFilters(), QStringList{QStringLiteral("PNG ( *.png)")});
        // The chosen name gets ".png" added, as a typed name does.
        QCOMPARE(decodeWritten(folder + QStringLiteral("/chosen.png")).pixelColor(4, 4), frameColour(0));
    }

    void cancelledDialogDoesNothing()
    {
        const QString folder = QFileInfo(freshPath()).absolutePath();
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        // An empty answer acts as a cancelled dialog.
        SaveDialogAnswer answer{QString()};
        ImageUtil exporter;
        exporter.processAsSheet(sheetRecord(solidFrames(1), QSizeF(8, 8), 1, QSizeF(8, 8), 0, 0));
        QVERIFY(answer.answered());
        QCOMPARE(errors.count(), 0);
        // Cancelling posts no error and writes no file.
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void completedDialogNameNeverReplacesAFile()
    {
        // The dialog asked about "kept", not about "kept.png".
        const QString folder = QFileInfo(freshPath()).absolutePath();
        const QString kept = folder + QStringLiteral("/kept.png");
        QVERIFY(Test::writeFile(kept, "the user's own file"));
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        SaveDialogAnswer answer(folder + QStringLiteral("/kept"));
        ImageUtil exporter;
        exporter.processAsSheet(sheetRecord(solidFrames(1), QSizeF(8, 8), 1, QSizeF(8, 8), 0, 0));
        QVERIFY(answer.answered());
        // Only the sheet's own refusal is posted, besides the settings records that
        // errorRecordsBesideSettings leaves out.
        QStringList titles;
        for (const QVariantMap& record : errorRecordsBesideSettings(errors))
            titles << title(record);
        QCOMPARE(titles, QStringList{QStringLiteral("Export Sheet")});
        QCOMPARE(Test::readFile(kept), QByteArray("the user's own file"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.png")});
    }

    // Pictures are decoded ahead of the frame being written; what their
    // decoding reports still comes in frame order, before the frame's own record.
    void errorRecordsComeInFrameOrder()
    {
        // The helper builds frames with bad pictures and compares the error records the export
        // posts with the ones it expects; the test passes only when it returns an empty string.
        // Six columns hold frames 0 to 5 on a 48 x 8 canvas.
        const QString difference = differenceFromBadFrameRecords(mScratch, QStringLiteral("Export Sheet"), [this](const QVariantList& frames) {
            ImageUtil exporter;
            exporter.processAsSheet(sheetRecord(frames, QSizeF(8, 8), 6, QSizeF(48, 8), 0, 5), freshPath());
        });
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void unreadableSourceWritesNothing_data()
    {
        QTest::addColumn<QString>("badSource");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a picture") << "text.png"
                                       << "The file is damaged or is not a picture this program can read.";
        QTest::newRow("missing file") << "absent.png"
                                      << "The file does not exist.";
        // The named pipe is made by the test itself, not by initTestCase.
        QTest::newRow("a named pipe") << "pipe.png"
                                      << "It is not a picture file but a named pipe.";
        // A PNG file cut short within its rows, and one missing its end.
        QTest::newRow("cut short in its rows") << "cut-rows.png"
                                               << "The file is damaged or is not a picture this program can read.";
        QTest::newRow("cut short before its end") << "cut-end.png"
                                                  << "The file is damaged or is not a picture this program can read.";
    }

    // The sheet and its data from an earlier export stay as they were: a
    // sheet with a hole where a frame belongs would replace a good one.
    void unreadableSourceWritesNothing()
    {
        QFETCH(QString, badSource);
        QFETCH(QString, reason);
        const QString pipe = source(QStringLiteral("pipe.png"));
        // The data rows share the sources folder, so the pipe is made once and reused by later
        // rows.
        QVERIFY(QFileInfo::exists(pipe) || ::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        const QString path = freshPath();
        // The atlas data file the test expects: the sheet's folder and complete base name with
        // ".json".
        const QString dataPath = QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName() +
                                 QStringLiteral(".json");
        QVERIFY(Test::writeFile(path, "the old sheet"));
        QVERIFY(Test::writeFile(dataPath, "the old data"));
        QVariantList frames = solidFrames(3);
        // The middle frame takes the bad picture, so the error names frame 1.
        frames[1] = wholeFrame(source(badSource), QSize(4, 4));
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        QSignalSpy finished(&exporter, &ImageUtil::exportFinished);
        QVariantMap record = sheetRecord(frames, QSizeF(8, 8), 3, QSizeF(24, 8), 0, 2);
        // A data format is set so that a data file would also be written, and the check can show
        // that the old one survives as well.
        record.insert(atlasDataFormatKey, QStringLiteral("hash"));
        exporter.processAsSheet(record, path);

        // No exportFinished: a failed sheet is never announced.
        QCOMPARE(finished.count(), 0);
        const QList<QVariantMap> records = errorRecords(errors);
        // Two records in order: the frame's reading error, then the sheet's "Export Sheet"
        // refusal.
        QCOMPARE(records.size(), 2);
        QCOMPARE(title(records.first()), QStringLiteral("Save Error Load Source Image For Frame "));
        // The frame's number as its tile shows it, the user's file and the reason.
        QCOMPARE(records.first().value(QStringLiteral("description")).toString(),
                 QStringLiteral("Could not read the picture of frame 1 from ") +
                     QDir::toNativeSeparators(source(badSource)) + QStringLiteral(". ") + reason);
        QCOMPARE(title(records.last()), QStringLiteral("Export Sheet"));
        QCOMPARE(Test::readFile(path), QByteArray("the old sheet"));
        QCOMPARE(Test::readFile(dataPath), QByteArray("the old data"));
        // The folder holds just the old sheet and the old data, with no partial or temporary file
        // beside them.
        QCOMPARE(filesIn(QFileInfo(path).path()).size(), 2);
    }

    void refusedRecordsWriteNothing_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::newRow("bit depth 16") << QVariantMap{{bitDepthKey, QStringLiteral("16")}}
                                      << "Unsupported Save Bit Depth"
                                      << "Could not save with bit depth 16";
        // An empty bit depth is read as 0.
        QTest::newRow("no bit depth") << QVariantMap{{bitDepthKey, QString()}} << "Unsupported Save Bit Depth"
                                      << "Could not save with bit depth 0";
        QTest::newRow("no columns") << QVariantMap{{QStringLiteral("columns"), 0}} << "Export Sheet" << QString();
        // 65530 wide plus 10 of padding makes 65540, past the 65535 pixels a side may have.
        QTest::newRow("sheet too wide") << QVariantMap{{QStringLiteral("canvasSize"), QSizeF(65530, 8)},
                                                       {sheetPaddingKey, QSizeF(10, 0)}}
                                        << "Export Sheet" << QString();
        QTest::newRow("empty canvas") << QVariantMap{{QStringLiteral("canvasSize"), QSizeF(0, 0)}} << "Export Sheet"
                                      << QString();
        // Refused before 17 GB of pixels are taken.
        QTest::newRow("more pixels than a sheet has")
            << QVariantMap{{QStringLiteral("canvasSize"), QSizeF(65535, 65535)}} << "Export Sheet"
            << "Could not make a sheet of 65535 x 65535 pixels: a sheet can have at most 268,435,456 pixels "
               "(16384 x 16384). Use fewer columns, smaller cells or fewer frames.";
        // Sizes that are not finite or that overflow are reported as -1 x -1.
        QTest::newRow("canvas beyond numbers")
            << QVariantMap{{QStringLiteral("canvasSize"), QSizeF(1e300, qQNaN())}} << "Export Sheet"
            << "Could not make a sheet of -1 x -1 pixels: a sheet is 1 to 65535 pixels wide and high";
        // A column count far below zero, given as a double, is refused with its own value in the
        // message.
        QTest::newRow("columns beyond numbers") << QVariantMap{{QStringLiteral("columns"), -2147483648.0}}
                                                << "Export Sheet" << "Could not lay out a sheet in -2147483648 columns";
    }

    void outputsThatMustNotBeWritten_data()
    {
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<QString>("dataName");
        QTest::addColumn<QString>("saying");
        // Every row runs in a new folder with both pipes, two frame pictures and an old sheet.
        QTest::newRow("sheet over a named pipe") << "pipe.png" << QString()
                                                 << "is not a regular file but a named pipe, and it is never replaced";
        QTest::newRow("data over a named pipe") << "sheet.png"
                                                << "pipe.json"
                                                << "is not a regular file but a named pipe, and it is never replaced";
        // The data file and the sheet have the same path.
        QTest::newRow("data over the sheet") << "sheet.png"
                                             << "sheet.png"
                                             << "the atlas data would be written to the same file as the sheet.";
        // The sheet's target is one of the pictures it is made from.
        QTest::newRow("sheet over a frame's picture")
            << "frame0.png" << QString() << "it is the picture of frame 0, which the sheet is made of.";
        QTest::newRow("data over a frame's picture")
            << "sheet.png" << "frame1.png" << "it is the picture of frame 1, which the sheet is made of.";
    }

    // Whatever stands there stays as it was, and nothing else is written.
    void outputsThatMustNotBeWritten()
    {
        QFETCH(QString, sheetName);
        QFETCH(QString, dataName);
        QFETCH(QString, saying);
        const QString folder = mScratch.freshFolder();
        // Every name in the test is taken relative to this row's own folder.
        const auto at = [&folder](const QString& name) { return folder + QLatin1Char('/') + name; };
        QVERIFY(::mkfifo(QFile::encodeName(at(QStringLiteral("pipe.png"))).constData(), 0600) == 0);
        QVERIFY(::mkfifo(QFile::encodeName(at(QStringLiteral("pipe.json"))).constData(), 0600) == 0);
        QVariantList frames;
        // The frame pictures are written into the same folder so they can serve as targets.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(writeSolidPng(at(QStringLiteral("frame%1.png").arg(i)), QSize(8, 8), frameColour(i)));
            frames << wholeFrame(at(QStringLiteral("frame%1.png").arg(i)), QSize(8, 8));
        }
        QVERIFY(Test::writeFile(at(QStringLiteral("sheet.png")), "the old sheet"));
        // The content of every file is kept, so each one can be checked afterwards for a changed
        // byte.
        QMap<QString, QByteArray> before;
        for (const QString& name : filesIn(folder))
            before.insert(name, Test::readFile(at(name)));
        QVariantMap record = sheetRecord(frames, QSizeF(8, 8), 2, QSizeF(16, 8), 0, 1);
        // An atlas data file is asked for only when the row names one.
        if (!dataName.isEmpty()) {
            record.insert(atlasDataFormatKey, QStringLiteral("hash"));
            record.insert(atlasDataFileNameKey, at(dataName));
        }
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        QSignalSpy finished(&exporter, &ImageUtil::exportFinished);
        exporter.processAsSheet(record, at(sheetName));

        QCOMPARE(finished.count(), 0);
        const QList<QVariantMap> records = errorRecords(errors);
        QCOMPARE(records.size(), 1);
        const QString description = records.first().value(QStringLiteral("description")).toString();
        QVERIFY2(description.contains(saying), qPrintable(description));
        // Five entries: the two pipes, the two frame pictures and the old sheet. QDir::System is
        // needed to list the pipes.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(), 5);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(Test::readFile(at(it.key())), it.value());
        // Each pipe is still a pipe and was not replaced with a regular file.
        QVERIFY(!QFileInfo(at(QStringLiteral("pipe.png"))).isFile());
        QVERIFY(!QFileInfo(at(QStringLiteral("pipe.json"))).isFile());
    }

    void refusedRecordsWriteNothing()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(QString, title);
        QFETCH(QString, description);
        const QString path = freshPath();
        QVariantMap record = sheetRecord(solidFrames(2), QSizeF(8, 8), 2, QSizeF(16, 8), 0, 1);
        // The row's changes overwrite keys of a record that would otherwise export.
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            record.insert(it.key(), it.value());
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        QSignalSpy finished(&exporter, &ImageUtil::exportFinished);
        exporter.processAsSheet(record, path);

        QCOMPARE(finished.count(), 0);
        const QList<QVariantMap> records = errorRecords(errors);
        QCOMPARE(records.size(), 1);
        QCOMPARE(this->title(records.first()), title);
        // Rows without a description check only the title.
        if (!description.isEmpty())
            QCOMPARE(records.first().value(QStringLiteral("description")).toString(), description);
        // The path's folder is new, so any file there would have come from this export.
        QVERIFY(!QFileInfo::exists(path));
    }

    void sheetIsWhatFreeImageWritesForTheSameComposition_data()
    {
        QTest::addColumn<int>("frameCount");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QSize>("frameSize");
        QTest::newRow("small, as FreeImage encodes it") << 6 << 4 << QSize(9, 7);
        // Rows of 800 bytes make stripes of 1309 rows: two stripe edges lie
        // inside frames (cell rows 13 and 26), and the last stripe is short.
        QTest::newRow("tall, encoded in stripes") << 54 << 2 << QSize(100, 100);
    }

    // The sheet file holds the pixels FreeImage alone writes for the same
    // composition (each frame's rows copied centred into their cell of a new
    // canvas, saved with FreeImage_Save(..., 0)), in at most 1.02 times its
    // bytes. Frames of several sizes, some cut from one shared sheet file,
    // with partial transparency.
    void sheetIsWhatFreeImageWritesForTheSameComposition()
    {
        QFETCH(int, frameCount);
        QFETCH(int, columns);
        QFETCH(QSize, frameSize);
        // The four sizes cycle: full, 4 narrower and 1 shorter, full, 5 narrower and 4 shorter, so
        // frames sit at different offsets in their cells.
        const QSize sizes[] = {frameSize, frameSize - QSize(4, 1), frameSize, frameSize - QSize(5, 4)};
        QVariantList frames;
        for (int i = 0; i < frameCount - 2; ++i) {
            // The names include the frame width so that the two rows never share files. Only the
            // first four are written, and later frames reuse them through i % 4.
            const QString name = source(QStringLiteral("noisy%1-%2.png").arg(frameSize.width()).arg(i % 4));
            if (i < 4)
                QVERIFY(writeNoisyRgbaPng(name, sizes[i], quint32(i + 1)));
            frames << wholeFrame(name, sizes[i % 4]);
        }
        // The last two frames are cut from one shared 12 x 8 file: its left half untrimmed, and
        // its right half trimmed to 4 x 5 at (7, 2).
        const QString shared = source(QStringLiteral("noisy-sheet.png"));
        QVERIFY(writeNoisyRgbaPng(shared, QSize(12, 8), 99));
        frames << frameElement(shared, QRectF(0, 0, 6, 8), QRectF(0, 0, 6, 8))
               << frameElement(shared, QRectF(6, 0, 6, 8), QRectF(7, 2, 4, 5));
        // A cell is one row taller than the largest frame, which keeps every frame off the cell's
        // top edge.
        const QSize cell = frameSize + QSize(0, 1);
        // Rows are rounded up: 6 frames in 4 columns make 2 rows, and 54 in 2 make 27. The canvas
        // is then 36 x 16 for the small row and 200 x 2727 for the tall one.
        const int rows = (frameCount + columns - 1) / columns;
        const QSize canvas(columns * cell.width(), rows * cell.height());

        const QString path = freshPath();
        ImageUtil exporter;
        exporter.processAsSheet(sheetRecord(frames, cell, columns, canvas, 0, frames.size() - 1), path);

        const QString expectedPath = freshPath(QStringLiteral("expected.png"));
        // The reference is written into a different new folder, from the same frames, cell,
        // columns and canvas.
        QVERIFY(writeComposedWithFreeImage(frames, cell, columns, canvas, expectedPath));
        QVERIFY(samePixels(path, expectedPath));
        const qint64 size = QFileInfo(path).size();
        const qint64 expectedSize = QFileInfo(expectedPath).size();
        // The 1.02 bound is checked in integers, as size * 100 against expectedSize * 102, so no
        // rounding enters the comparison.
        QVERIFY2(size * 100 <= expectedSize * 102,
                 qPrintable(QStringLiteral("%1 bytes against FreeImage's %2").arg(size).arg(expectedSize)));
    }

    // Opaque frames that fill every cell: FreeImage writes such a sheet as
    // RGB, and so does the exporter, which then sees every pixel first.
    void opaqueSheetIsWrittenAsRgb()
    {
        const QSize size(100, 100);
        // Opaque noise with alpha 255 everywhere; the cells are exactly the frame size, so every
        // pixel of the 200 x 2700 sheet is covered.
        const QVariantList frames = tallSheetFrames(QStringLiteral("opaque"), true);
        QCOMPARE(frames.size(), 54);
        const QSize canvas(2 * size.width(), 27 * size.height());
        const QString path = freshPath();
        ImageUtil exporter;
        exporter.processAsSheet(sheetRecord(frames, size, 2, canvas, 0, frames.size() - 1), path);

        const QString expectedPath = freshPath(QStringLiteral("expected.png"));
        // The check after this reads byte 25 of the file: 8 bytes of signature, the IHDR chunk's 4
        // bytes of length and 4 of type, then 4 bytes of width, 4 of height and 1 of bit depth, so
        // byte 25 is the colour type.
        QVERIFY(writeComposedWithFreeImage(frames, size, 2, canvas, expectedPath));
        // The colour type in the header: 2 is RGB.
        QCOMPARE(int(Test::readFile(path).at(25)), 2);
        QVERIFY(samePixels(path, expectedPath));
        QVERIFY(QFileInfo(path).size() * 100 <= QFileInfo(expectedPath).size() * 102);
    }

    // A frame that cannot be read stops the sheet being encoded while it is
    // composed: nothing is written and nothing is left beside the old sheet.
    void unreadableFrameStopsATallSheet()
    {
        const QSize size(100, 100);
        QVariantList frames = tallSheetFrames(QStringLiteral("tall"), false);
        QCOMPARE(frames.size(), 54);
        // Frame 50 lies in cell row 25, near the end of the 27 rows, so most of the sheet has been
        // composed before the export reaches it.
        frames[50] = wholeFrame(source(QStringLiteral("text.png")), size);
        const QString path = freshPath();
        QVERIFY(Test::writeFile(path, "the old sheet"));
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        ImageUtil exporter;
        exporter.processAsSheet(sheetRecord(frames, size, 2, QSizeF(200, 2700), 0, frames.size() - 1), path);
        const QList<QVariantMap> records = errorRecords(errors);
        // Two records: frame 50's reading error, then the sheet's "Export Sheet" refusal.
        QCOMPARE(records.size(), 2);
        QVERIFY(records.first().value(QStringLiteral("description")).toString().contains(QStringLiteral("frame 50")));
        QCOMPARE(title(records.last()), QStringLiteral("Export Sheet"));
        QCOMPARE(Test::readFile(path), QByteArray("the old sheet"));
        // The old sheet stays alone, with no partly encoded file left beside it.
        QCOMPARE(filesIn(QFileInfo(path).path()).size(), 1);
    }

    void redAndBlueKeepTheirPlaces_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("bitDepth");
        QTest::newRow("tga 32") << "tga"
                                << "32";
        // BMP at 24 bits and PNG at 24 bits go through the exporter's RGB path, and TGA at 32 bits
        // through a format other than PNG.
        QTest::newRow("bmp 24") << "bmp"
                                << "24";
        QTest::newRow("png 24") << "png"
                                << "24";
    }

    void redAndBlueKeepTheirPlaces()
    {
        QFETCH(QString, ext);
        QFETCH(QString, bitDepth);
        const QString path = freshPath(QStringLiteral("sheet.") + ext);
        QVariantMap record = sheetRecord(solidFrames(2), QSizeF(8, 8), 2, QSizeF(16, 8), 0, 1, QSizeF(0, 0), ext);
        // The row's depth replaces the record's default "32".
        record.insert(bitDepthKey, bitDepth);
        ImageUtil exporter;
        exporter.processAsSheet(record, path);
        int bits = 0;
        const QImage sheet = decodeWritten(path, &bits);
        // decodeWritten reports the depth of the file, which must be the one asked for.
        QCOMPARE(bits, bitDepth.toInt());
        // (4, 4) and (12, 4) are the centres of the two 8 x 8 cells. Comparing them with the frame
        // colours catches red and blue written in swapped places whenever a colour's red and blue
        // differ.
        QCOMPARE(sheet.pixelColor(4, 4), frameColour(0));
        QCOMPARE(sheet.pixelColor(12, 4), frameColour(1));
    }
};

// QTEST_MAIN provides main: it makes the Qt application that the exporter and the signal spies
// need, and runs the private slots in order, initTestCase first.
QTEST_MAIN(TestSheetExport)
#include "tst_sheetexport.moc"
