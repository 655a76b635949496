// The trimming service: per-frame and location-preserving trim rectangles for
// frames of separate files and of one sheet, transparent and uniform-colour
// backgrounds, frames without content, files that give no picture, and list
// elements that are not frame items.
//
// The shared converter outlives every test and keeps the file it opened last;
// several tests first make it hold another file's picture on purpose.
#include "app/cellwrightapplication.h"
#include "formats/converters.h"
#include "formats/freeimageconverter.h"
#include "image/image.h"
#include "scene/qdeadspace.h"
#include "scene/qimagemodelitem.h"
#include "services/cw.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QVector>

#include <memory>

using namespace Cellwright;
using Cellwright::ImageModelv1::QImageModelItem;

namespace {

struct Frame
{
    QString file;
    QRect rect;
    // Name the file by its file URL text rather than by its plain path.
    bool byUrlText = false;
};
using Frames = QVector<Frame>;
using Rects = QVector<QRect>;

const QRect whole32(0, 0, 32, 32);

// A picture with transparent background and opaque content in `areas`.
QImage transparentPicture(QSize size, const QVector<QRect>& areas)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    int shade = 0;
    for (const QRect& area : areas) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                picture.setPixel(x, y, qRgba(200, 40 + shade, 90, 255));
        shade += 50;
    }
    return picture;
}

// An opaque picture (written without alpha channel) of one background colour
// with content of other colours in `areas`.
QImage opaquePicture(QSize size, QRgb background, const QVector<QRect>& areas)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(background);
    int shade = 0;
    for (const QRect& area : areas) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                picture.setPixel(x, y, qRgb(220, shade, 30));
        shade += 60;
    }
    return picture;
}

QRect corners(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

std::shared_ptr<FreeImageConverter> sharedConverter()
{
    return Converters::getConverter<FreeImageConverter>("SpriteSheetConverter");
}

Rects rectsOf(const QVariantList& list)
{
    Rects rects;
    for (const QVariant& element : list) {
        if (element.userType() != QMetaType::QRect)
            qWarning() << "not a rectangle:" << element;
        rects << element.toRect();
    }
    return rects;
}

} // namespace

Q_DECLARE_METATYPE(Frames)

class TestQDeadSpace : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QDeadSpace trimmer;

    QString pathOf(const QString& name) const { return dir.filePath(name); }

    void write(const QString& name, const QImage& picture)
    {
        QVERIFY2(picture.save(pathOf(name), "PNG"), qPrintable(name));
    }

    QVariant item(const QString& file, const QRect& rect, bool byUrlText = false) const
    {
        const QString source = byUrlText ? QUrl::fromLocalFile(pathOf(file)).toString() : pathOf(file);
        return QVariant::fromValue(QImageModelItem::createImageModelItem(rect, source));
    }

    QVariantList items(const Frames& frames) const
    {
        QVariantList list;
        for (const Frame& frame : frames)
            list << item(frame.file, frame.rect, frame.byUrlText);
        return list;
    }

    // Makes the shared converter hold the picture of `file`, as after another caller's open.
    void holdInConverter(const QString& file)
    {
        const auto converter = sharedConverter();
        converter->open(QUrl::fromLocalFile(pathOf(file)));
        QVERIFY(converter->getImage() && !converter->getImage()->isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        CellwrightApplication::registerTypes();
        QVERIFY(dir.isValid());

        // Content from (4, 2) to (27, 30) in two separate blobs.
        write("border.png", transparentPicture({32, 32}, {corners(4, 2, 10, 8), corners(20, 25, 27, 30)}));
        // Two 32 x 32 frames side by side; the second also has one pixel with alpha byte 1.
        QImage sheet = transparentPicture({64, 32}, {corners(3, 5, 10, 20), corners(40, 1, 60, 30)});
        sheet.setPixel(62, 31, qRgba(10, 10, 10, 1));
        write("sheet.png", sheet);
        write("left.png", transparentPicture({32, 32}, {corners(2, 4, 10, 12)}));
        write("right.png", transparentPicture({32, 32}, {corners(8, 4, 20, 12)}));
        write("top.png", transparentPicture({32, 32}, {corners(12, 1, 30, 5)}));
        write("low.png", transparentPicture({32, 32}, {corners(5, 20, 6, 28)}));
        write("blank.png", transparentPicture({32, 32}, {}));
        write("keyed.png", opaquePicture({20, 20}, qRgb(255, 255, 255), {corners(5, 6, 9, 14)}));
        write("keyed-sheet.png", opaquePicture({40, 20}, qRgb(0, 160, 0), {corners(2, 3, 4, 5), corners(30, 10, 35, 18)}));
        write("solid.png", opaquePicture({20, 20}, qRgb(0, 0, 255), {}));

        // Enough palette entries that the file is written with 8 bits per pixel.
        QImage palette(16, 16, QImage::Format_Indexed8);
        QVector<QRgb> colours;
        for (int entry = 0; entry < 20; ++entry)
            colours << qRgb(30 + entry, 30, 90);
        colours[1] = qRgb(250, 200, 0);
        palette.setColorTable(colours);
        palette.fill(0);
        for (int y = 9; y <= 12; ++y)
            for (int x = 1; x <= 3; ++x)
                palette.setPixel(x, y, 1);
        write("palette.png", palette);
    }

    void registeredForVariants()
    {
        QCOMPARE(QMetaType::type("Cellwright::QDeadSpace"), qMetaTypeId<QDeadSpace>());
        QObject owner;
        const QDeadSpace parented(&owner);
        const QDeadSpace copy(parented);
        QCOMPARE(copy.parent(), nullptr);
    }

    void trimsFrames_data()
    {
        QTest::addColumn<Frames>("frames");
        QTest::addColumn<Rects>("perFrame");
        QTest::addColumn<Rects>("preservingLocation");

        const QRect left(2, 4, 9, 9);
        const QRect leftAndRight(2, 4, 19, 9);

        QTest::newRow("transparent border")
            << Frames{{"border.png", whole32}} << Rects{{4, 2, 24, 29}} << Rects{{4, 2, 24, 29}};
        QTest::newRow("named by URL text")
            << Frames{{"border.png", whole32, true}} << Rects{{4, 2, 24, 29}} << Rects{{4, 2, 24, 29}};
        // Each frame is measured within its own rectangle, in sheet coordinates.
        QTest::newRow("two frames of one sheet")
            << Frames{{"sheet.png", whole32}, {"sheet.png", {32, 0, 32, 32}}}
            << Rects{{3, 5, 8, 16}, {40, 1, 23, 31}} << Rects{{3, 5, 8, 16}, {40, 1, 23, 31}};
        QTest::newRow("two files")
            << Frames{{"left.png", whole32}, {"right.png", whole32}} << Rects{left, {8, 4, 13, 9}}
            << Rects{leftAndRight, leftAndRight};
        QTest::newRow("three files, apart in both directions")
            << Frames{{"left.png", whole32}, {"top.png", whole32}, {"low.png", whole32}}
            << Rects{left, {12, 1, 19, 5}, {5, 20, 2, 9}} << Rects(3, QRect(2, 1, 29, 28));
        QTest::newRow("repeated frames of one file")
            << Frames{{"left.png", whole32}, {"left.png", whole32}, {"right.png", whole32}, {"left.png", whole32}}
            << Rects{left, left, {8, 4, 13, 9}, left} << Rects(4, leftAndRight);
        // The union takes every picture within each frame's own rectangle:
        // the sheet's first frame lies within the left frame's rectangle.
        QTest::newRow("frames of different rectangles")
            << Frames{{"left.png", whole32}, {"sheet.png", {32, 0, 32, 32}}} << Rects{left, {40, 1, 23, 31}}
            << Rects{{2, 4, 9, 17}, {40, 1, 23, 31}};
        QTest::newRow("uniform background")
            << Frames{{"keyed.png", {0, 0, 20, 20}}} << Rects{{5, 6, 5, 9}} << Rects{{5, 6, 5, 9}};
        QTest::newRow("uniform background, sheet")
            << Frames{{"keyed-sheet.png", {0, 0, 20, 20}}, {"keyed-sheet.png", {20, 0, 20, 20}}}
            << Rects{{2, 3, 3, 3}, {30, 10, 6, 9}} << Rects{{2, 3, 3, 3}, {30, 10, 6, 9}};
        QTest::newRow("palette picture")
            << Frames{{"palette.png", {0, 0, 16, 16}}} << Rects{{1, 9, 3, 4}} << Rects{{1, 9, 3, 4}};
        // Nothing to cut: the frame keeps its own rectangle.
        QTest::newRow("blank frame") << Frames{{"blank.png", whole32}} << Rects{whole32} << Rects{whole32};
        QTest::newRow("single colour")
            << Frames{{"solid.png", {0, 0, 20, 20}}} << Rects{{0, 0, 20, 20}} << Rects{{0, 0, 20, 20}};
        QTest::newRow("blank frame beside content")
            << Frames{{"blank.png", whole32}, {"left.png", whole32}} << Rects{whole32, left} << Rects{left, left};
        QTest::newRow("empty list") << Frames{} << Rects{} << Rects{};
    }

    void trimsFrames()
    {
        QFETCH(Frames, frames);
        QFETCH(Rects, perFrame);
        QFETCH(Rects, preservingLocation);
        QSignalSpy posted(V1::CW::getInstance(), &V1::CW::postError);

        // Whatever the converter held before must not matter.
        holdInConverter("top.png");
        QCOMPARE(rectsOf(trimmer.extractRects(items(frames))), perFrame);
        holdInConverter("low.png");
        QCOMPARE(rectsOf(trimmer.extractRectsPreserveLocation(items(frames))), preservingLocation);
        QCOMPARE(posted.count(), 0);
    }

    // The converter keeps its earlier picture when a file fails; that picture
    // belongs to another file and must not be measured for this frame.
    void fileWithoutPictureKeepsItsFrame_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing file") << "missing.png" << QByteArray();
        QTest::newRow("not a picture") << "notes.png" << QByteArray("just some text, no picture at all");
        QTest::newRow("empty file") << "empty.png" << QByteArray("");
        QTest::newRow("broken PNG") << "broken.png" << QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\x5a');
    }

    void fileWithoutPictureKeepsItsFrame()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        if (!content.isNull()) {
            QFile out(pathOf(file));
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(content);
        }
        QSignalSpy posted(V1::CW::getInstance(), &V1::CW::postError);
        const QRect left(2, 4, 9, 9);

        holdInConverter("right.png");
        QCOMPARE(rectsOf(trimmer.extractRects({item(file, whole32)})), Rects{whole32});
        QCOMPARE(rectsOf(trimmer.extractRects({item("left.png", whole32), item(file, whole32), item("left.png", whole32)})),
                 (Rects{left, whole32, left}));
        // The failed file adds nothing to the union; its frame gets the union of the others.
        holdInConverter("right.png");
        QCOMPARE(rectsOf(trimmer.extractRectsPreserveLocation({item(file, whole32), item("left.png", whole32)})),
                 (Rects{left, left}));
        QCOMPARE(rectsOf(trimmer.extractRectsPreserveLocation({item(file, whole32)})), Rects{whole32});
        // A second attempt at the file the converter failed on last.
        QCOMPARE(rectsOf(trimmer.extractRects({item(file, whole32)})), Rects{whole32});
        QCOMPARE(posted.count(), 0);
    }

    // The converter does not retry the URL it opened last; the trimmer must.
    void fileWrittenAfterAFailedAttemptIsRead()
    {
        const QVariantList frames{item("late.png", whole32)};
        QCOMPARE(rectsOf(trimmer.extractRects(frames)), Rects{whole32});
        write("late.png", transparentPicture({32, 32}, {corners(6, 7, 8, 9)}));
        QCOMPARE(rectsOf(trimmer.extractRects(frames)), Rects{QRect(6, 7, 3, 3)});
    }

    // Frames of one sheet share one decode, within a call and from one call to the next.
    void sheetIsDecodedOnce()
    {
        const auto converter = sharedConverter();
        holdInConverter("left.png");
        const std::shared_ptr<Image> before = converter->getImage();
        const QVariantList firstFrame{item("sheet.png", whole32)};
        const QVariantList bothFrames{item("sheet.png", {32, 0, 32, 32}), item("sheet.png", whole32)};

        QCOMPARE(rectsOf(trimmer.extractRects(firstFrame)), Rects{QRect(3, 5, 8, 16)});
        const std::shared_ptr<Image> decoded = converter->getImage();
        QVERIFY(decoded != before);
        QCOMPARE(rectsOf(trimmer.extractRects(bothFrames)), (Rects{{40, 1, 23, 31}, {3, 5, 8, 16}}));
        QCOMPARE(rectsOf(trimmer.extractRectsPreserveLocation(bothFrames)), (Rects{{40, 1, 23, 31}, {3, 5, 8, 16}}));
        QVERIFY(converter->getImage() == decoded);
    }

    // Another caller opened the sheet last: the converter's picture is the sheet's own.
    void sheetOpenedByAnotherCaller()
    {
        holdInConverter("left.png");
        holdInConverter("sheet.png");
        QCOMPARE(rectsOf(trimmer.extractRects({item("sheet.png", {32, 0, 32, 32})})), Rects{QRect(40, 1, 23, 31)});
        holdInConverter("left.png");
        holdInConverter("sheet.png");
        QCOMPARE(rectsOf(trimmer.extractRectsPreserveLocation({item("sheet.png", whole32)})), Rects{QRect(3, 5, 8, 16)});
    }

    void elementsThatAreNotFrameItemsAreSkipped()
    {
        const QVariantList mixed{QVariant(42),
                                 item("left.png", whole32),
                                 QVariant(QStringLiteral("file:///frames/walk.png")),
                                 QVariant(whole32),
                                 QVariant(),
                                 QVariant::fromValue(QImageModelItem()),
                                 item("right.png", whole32)};
        // The default item has no file: it is measured as nothing and keeps its (empty) rectangle.
        holdInConverter("top.png");
        QCOMPARE(rectsOf(trimmer.extractRects(mixed)), (Rects{{2, 4, 9, 9}, QRect(), {8, 4, 13, 9}}));
        // Nothing but the two files' pictures joins the union, not the converter's earlier one.
        holdInConverter("top.png");
        QCOMPARE(rectsOf(trimmer.extractRectsPreserveLocation(mixed)),
                 (Rects{{2, 4, 19, 9}, QRect(), {2, 4, 19, 9}}));
        QCOMPARE(trimmer.extractRects({QVariant(1), QVariant(whole32)}), QVariantList());
        QCOMPARE(trimmer.extractRectsPreserveLocation({QVariant(1), QVariant(whole32)}), QVariantList());
    }

    // A variant that converts to a frame item counts as one.
    void convertibleElementsCount()
    {
        const auto fromMap = [](const QVariantMap& map) {
            return QImageModelItem(map.value(QStringLiteral("frameRect")).toRect(),
                                   map.value(QStringLiteral("imageUrl")).toString());
        };
        const bool registered = QMetaType::registerConverter<QVariantMap, QImageModelItem>(fromMap);
        QVERIFY(registered);
        const QVariantMap frame{{QStringLiteral("frameRect"), whole32},
                                {QStringLiteral("imageUrl"), QUrl::fromLocalFile(pathOf("left.png")).toString()}};
        const QVariantList list{QVariant(frame), item("right.png", whole32)};
        QCOMPARE(rectsOf(trimmer.extractRects(list)), (Rects{{2, 4, 9, 9}, {8, 4, 13, 9}}));
        QCOMPARE(rectsOf(trimmer.extractRectsPreserveLocation(list)), (Rects{{2, 4, 19, 9}, {2, 4, 19, 9}}));
    }

    void filePathFromUrl_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QUrl("file:///frames/walk.png") << "/frames/walk.png";
        QTest::newRow("encoded") << QUrl("file:///frames/walk%202%25.png") << "/frames/walk 2%.png";
        QTest::newRow("empty") << QUrl() << "";
    }

    void filePathFromUrl()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        QCOMPARE(trimmer.filePathFromURL(url), path);
    }
};

QTEST_MAIN(TestQDeadSpace)

#include "tst_qdeadspace.moc"
