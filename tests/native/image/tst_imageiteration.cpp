/*
 * Qt Test cases for the Image pixel walks: the whole-picture and rectangle float walks (forEach),
 * the packed 32-bit walks (forEach32), their asynchronous forms, and the fill and swapRnB
 * shortcuts. The helpers build pictures with makeImage and makeIndexed so that every pixel or
 * palette entry holds different bytes. They then record each callback's position, and for packed
 * walks its value, in visiting order, so a test can compare whole sequences. Each _data function
 * feeds rows to the test of the same base name, which reads them with QFETCH, and several tests
 * hold a shortcut against the float walk byte for byte.
 */
#include "imagefixtures.h"

#include "image/image.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Cellwright;
using namespace Cellwright::Test;

namespace {

using Visit = QPair<QPointF, unsigned int>;

// Distinct bytes per pixel, so any mix-up of position or channel shows.
std::shared_ptr<Image> numbered(int width, int height, Type type)
{
    // Pixel i, the row-major picture index y * width + x, gets bytes 16i to 16i + 3; e.g. (1, 0)
    // in a 3-wide picture gives 16, 17, 18, 19. The byte cast wraps at i = 16, so only pictures of
    // at most 16 pixels keep every pixel distinct.
    return makeImage(width, height, type, [width](int x, int y) {
        const auto n = static_cast<unsigned char>(16 * (y * width + x));
        return Bytes{n, static_cast<unsigned char>(n + 1), static_cast<unsigned char>(n + 2),
                     static_cast<unsigned char>(n + 3)};
    });
}

// The index is the picture position y * width + x, and palette entry e holds e, 255 - e, e / 2,
// 255; e.g. entry 1 is 1, 254, 0, 255, which the packed and QImage checks below expect.
std::shared_ptr<Image> numberedIndexed(int width, int height)
{
    return makeIndexed(
        width, height, [width](int x, int y) { return static_cast<unsigned char>(y * width + x); },
        [](int entry) {
            return Bytes{static_cast<unsigned char>(entry), static_cast<unsigned char>(255 - entry),
                         static_cast<unsigned char>(entry / 2), 255};
        });
}

// The callback leaves the channels alone and always returns true, so the returned list is every
// position the walk offers, in order.
QVector<QPointF> visitsOfFloatWalk(const Image& image, const QRect& rect = QRect())
{
    QVector<QPointF> points;
    const auto record = [&](const Image::Point& p, float&, float&, float&, float&) {
        points << QPointF(p.x, p.y);
        return true;
    };
    // A null rectangle, such as the default QRect(), selects the whole-picture overload; any other
    // rectangle takes the rectangle overload.
    rect.isNull() ? image.forEach(record) : image.forEach(rect, record);
    return points;
}

// The packed walk's version of visitsOfFloatWalk, keeping each position together with its 32-bit
// value so order and values are checked together.
QVector<Visit> visitsOfPackedWalk(const Image& image, const QRect& rect = QRect())
{
    QVector<Visit> visits;
    const auto record = [&](const Image::Point& p, unsigned int value) {
        visits << Visit(QPointF(p.x, p.y), value);
        return true;
    };
    rect.isNull() ? image.forEach32(record) : image.forEach32(rect, record);
    return visits;
}

} // namespace

// QTest runs these private slots in declaration order, pairing each slot ending in _data with the
// slot of the same base name.
class ImageIterationTest : public QObject
{
    Q_OBJECT

private slots:
    void wholeWalksVisitInPictureOrder_data();
    void wholeWalksVisitInPictureOrder();
    void floatWalkHandsStoredBytes();
    void writeBackRule_data();
    void writeBackRule();
    void unchangedChannelsRoundTripEveryByte();
    void falseStopsTheWalk_data();
    void falseStopsTheWalk();
    void walksRefuse_data();
    void walksRefuse();
    void rectangleWalksClipToThePicture_data();
    void rectangleWalksClipToThePicture();
    void indexedRectangleFloatWalkPassesEveryPosition();
    void packedValues_data();
    void packedValues();
    void indexedWholeFloatWalkRecoloursThePalette();
    void fill_data();
    void fill();
    void swapRnB_data();
    void swapRnB();
    void asynchronousWalksRunOnTheirOwnThread();
};

void ImageIterationTest::wholeWalksVisitInPictureOrder_data()
{
    QTest::addColumn<Type>("type");
    QTest::newRow("rgba") << Type::RGBA_U8;
    QTest::newRow("rgb") << Type::RGB_U8;
}

// Both walk kinds must go row by row from picture row 0, left to right. The final check ties the
// packed value's low byte to the stored bytes of picture row 0, so the packed walk must also read
// the right storage row.
void ImageIterationTest::wholeWalksVisitInPictureOrder()
{
    QFETCH(Type, type);
    const auto image = numbered(3, 2, type);
    const QVector<QPointF> order{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    QCOMPARE(visitsOfFloatWalk(*image), order);

    const QVector<Visit> packed = visitsOfPackedWalk(*image);
    QCOMPARE(packed.size(), order.size());
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(packed[i].first, order[i]);
    // Picture row 0 is storage row 1: its first pixel is byte (1 * 3 + 0) * bytes per pixel.
    const int bytes = storedBytesPerPixel(type);
    QCOMPARE(packed.first().second & 0xFF, static_cast<unsigned int>(image->getData()[3 * bytes]));
}

// Channels arrive as byte / 255, so 51 becomes 0.2 and 102 becomes 0.4. For RGB_U8 the fourth
// fixture value (7) does not reach the callback, which sees 1.0.
void ImageIterationTest::floatWalkHandsStoredBytes()
{
    const auto rgba = makeImage(1, 1, Type::RGBA_U8, [](int, int) { return Bytes{0, 51, 102, 255}; });
    const auto rgb = makeImage(1, 1, Type::RGB_U8, [](int, int) { return Bytes{255, 0, 51, 7}; });
    QVector<float> channels;
    const auto record = [&](const Image::Point&, float& c0, float& c1, float& c2, float& c3) {
        channels << c0 << c1 << c2 << c3;
        return true;
    };
    rgba->forEach(record);
    rgb->forEach(record);
    QCOMPARE(channels, (QVector<float>{0.0f, 0.2f, 0.4f, 1.0f, 1.0f, 0.0f, 0.2f, 1.0f}));
}

// Each row sets all four channels to value and names the byte expected back. The rows pin clamping
// to 0..1 and then value * 255 truncated: 0.5 gives 127.5, stored as 127, and 0.999 gives 254.745,
// stored as 254. NaN gives 0.
void ImageIterationTest::writeBackRule_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("byte");
    QTest::newRow("above one saturates") << 1.5f << 255;
    QTest::newRow("below zero clamps") << -0.2f << 0;
    QTest::newRow("half truncates") << 0.5f << 127;
    QTest::newRow("one") << 1.0f << 255;
    QTest::newRow("just below one") << 0.999f << 254;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0;
}

void ImageIterationTest::writeBackRule()
{
    QFETCH(float, value);
    QFETCH(int, byte);
    // No row expects 9, so a byte the walk failed to write would show. A 2 x 1 RGBA picture gives
    // 8 bytes to compare.
    const auto image = makeImage(2, 1, Type::RGBA_U8, [](int, int) { return Bytes{9, 9, 9, 9}; });
    QVERIFY(image->forEach([value](const Image::Point&, float& c0, float& c1, float& c2, float& c3) {
        c0 = c1 = c2 = c3 = value;
        return true;
    }));
    QCOMPARE(pixelBytes(*image), QByteArray(8, static_cast<char>(byte)));
}

// Bytes 4x to 4x + 3 over 64 pixels cover every value 0..255 exactly once. A callback that changes
// nothing must leave all of them, so byte to float to byte is exact for all 256 values.
void ImageIterationTest::unchangedChannelsRoundTripEveryByte()
{
    const auto image = makeImage(64, 1, Type::RGBA_U8, [](int x, int) {
        return Bytes{static_cast<unsigned char>(4 * x), static_cast<unsigned char>(4 * x + 1),
                     static_cast<unsigned char>(4 * x + 2), static_cast<unsigned char>(4 * x + 3)};
    });
    const QByteArray before = pixelBytes(*image);
    QVERIFY(image->forEach([](const Image::Point&, float&, float&, float&, float&) { return true; }));
    QCOMPARE(pixelBytes(*image), before);
}

// Both overloads on RGBA, RGB and indexed pictures. The indexed whole walk goes over the palette,
// and the indexed rectangle starts outside the picture at (-1, -1).
void ImageIterationTest::falseStopsTheWalk_data()
{
    QTest::addColumn<std::shared_ptr<Image>>("image");
    QTest::addColumn<QRect>("rect"); // null for the whole-picture walks
    QTest::newRow("rgba whole") << numbered(3, 2, Type::RGBA_U8) << QRect();
    QTest::newRow("rgb rectangle") << numbered(3, 2, Type::RGB_U8) << QRect(1, 0, 2, 2);
    QTest::newRow("indexed whole (palette)") << numberedIndexed(3, 2) << QRect();
    QTest::newRow("indexed rectangle") << numberedIndexed(3, 2) << QRect(-1, -1, 3, 3);
}

// A false return must end the walk after that one call, and that call's channel writes must not be
// stored: 0.5 is written, yet pixels and palette keep their bytes. The walk still returns true.
// The packed callback returns true once and then false, so exactly two calls happen.
void ImageIterationTest::falseStopsTheWalk()
{
    QFETCH(std::shared_ptr<Image>, image);
    QFETCH(QRect, rect);
    const QByteArray pixels = pixelBytes(*image);
    const QByteArray palette = paletteBytes(*image);

    int floatCalls = 0;
    const auto refuse = [&](const Image::Point&, float& c0, float& c1, float& c2, float& c3) {
        ++floatCalls;
        c0 = c1 = c2 = c3 = 0.5f;
        return false;
    };
    QVERIFY(rect.isNull() ? image->forEach(refuse) : image->forEach(rect, refuse));
    QCOMPARE(floatCalls, 1);
    QCOMPARE(pixelBytes(*image), pixels);
    QCOMPARE(paletteBytes(*image), palette);

    int packedCalls = 0;
    const auto stop = [&](const Image::Point&, unsigned int) { return ++packedCalls < 2; };
    QVERIFY(rect.isNull() ? image->forEach32(stop) : image->forEach32(rect, stop));
    QCOMPARE(packedCalls, 2);
}

// In each row every walk must return false without calling back: an RGBA_F32 picture, a zero-width
// picture, or a default-constructed std::function.
void ImageIterationTest::walksRefuse_data()
{
    QTest::addColumn<std::shared_ptr<Image>>("image");
    QTest::addColumn<bool>("emptyCallback");
    QTest::newRow("recorded-only type") << makeImage(2, 2, Type::RGBA_F32) << false;
    QTest::newRow("no pixel memory") << makeImage(0, 2, Type::RGBA_U8) << false;
    QTest::newRow("empty callback") << makeImage(2, 2, Type::RGBA_U8) << true;
}

void ImageIterationTest::walksRefuse()
{
    QFETCH(std::shared_ptr<Image>, image);
    QFETCH(bool, emptyCallback);
    int calls = 0;
    Image::PixelFunction floatFn;
    Image::Pixel32Function packedFn;
    // The callbacks are left empty when emptyCallback is set. Otherwise they count calls, and any
    // call fails the final check.
    if (!emptyCallback) {
        floatFn = [&](const Image::Point&, float&, float&, float&, float&) { return ++calls > 0; };
        packedFn = [&](const Image::Point&, unsigned int) { return ++calls > 0; };
    }
    const QRect rect(0, 0, 2, 2);
    QVERIFY(!image->forEach(floatFn));
    QVERIFY(!image->forEach(rect, floatFn));
    QVERIFY(!image->forEach32(packedFn));
    QVERIFY(!image->forEach32(rect, packedFn));
    QCOMPARE(calls, 0);
}

// Expectations for 2 x 2 pictures. QRect(QPoint(-1, -1), QPoint(1, 1)) spans -1..1 inclusive and
// clips to all four pixels. QRect(2, 0, 5, 5) starts past the last column. The inverted rectangle
// has width and height -1. The last two visit nothing.
void ImageIterationTest::rectangleWalksClipToThePicture_data()
{
    QTest::addColumn<Type>("type");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QVector<QPointF>>("visited");
    const QVector<QPointF> all{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    QTest::newRow("rgba from (-1,-1) to (1,1)") << Type::RGBA_U8 << QRect(QPoint(-1, -1), QPoint(1, 1)) << all;
    QTest::newRow("rgb from (-1,-1) to (1,1)") << Type::RGB_U8 << QRect(QPoint(-1, -1), QPoint(1, 1)) << all;
    QTest::newRow("inside") << Type::RGBA_U8 << QRect(1, 0, 1, 2) << QVector<QPointF>{{1, 0}, {1, 1}};
    QTest::newRow("outside") << Type::RGBA_U8 << QRect(2, 0, 5, 5) << QVector<QPointF>{};
    QTest::newRow("inverted") << Type::RGBA_U8 << QRect(QPoint(1, 1), QPoint(-1, -1)) << QVector<QPointF>{};
}

// Float and packed rectangle walks must agree on the clipped positions and their order.
void ImageIterationTest::rectangleWalksClipToThePicture()
{
    QFETCH(Type, type);
    QFETCH(QRect, rect);
    QFETCH(QVector<QPointF>, visited);
    const auto image = numbered(2, 2, type);
    QCOMPARE(visitsOfFloatWalk(*image, rect), visited);
    QVector<QPointF> packedPoints;
    for (const Visit& visit : visitsOfPackedWalk(*image, rect))
        packedPoints << visit.first;
    QCOMPARE(packedPoints, visited);
}

void ImageIterationTest::indexedRectangleFloatWalkPassesEveryPosition()
{
    const auto image = numberedIndexed(2, 2);
    const QByteArray palette = paletteBytes(*image);
    QVector<QPointF> points;
    QVERIFY(image->forEach(QRect(QPoint(-1, 0), QPoint(2, 0)),
                           [&](const Image::Point& p, float& c0, float& c1, float& c2, float& c3) {
                               if (c0 != 0.0f || c1 != 0.0f || c2 != 0.0f || c3 != 1.0f)
                                   return false;
                               points << QPointF(p.x, p.y);
                               c0 = c1 = c2 = c3 = 0.25f;
                               return true;
                           }));
    QCOMPARE(points, (QVector<QPointF>{{-1, 0}, {0, 0}, {1, 0}, {2, 0}}));
    QCOMPARE(paletteBytes(*image), palette);

    // The packed rectangle walk skips outside positions and passes palette colours.
    const QVector<Visit> packed = visitsOfPackedWalk(*image, QRect(QPoint(-1, 0), QPoint(2, 0)));
    QCOMPARE(packed.size(), 2);
    // (1, 0) holds index 1, whose palette entry is 1, 254, 0, 255.
    QCOMPARE(packed[1], Visit(QPointF(1, 0), word(Bytes{1, 254, 0, 255})));
}

// Words are little-endian over the channel bytes: RGB 10, 20, 30 packs to 0xFF1E140A with alpha
// forced to 0xFF. The indexed pixel yields its palette entry, again with alpha 0xFF although the
// entry's fourth byte is 0.
void ImageIterationTest::packedValues_data()
{
    QTest::addColumn<std::shared_ptr<Image>>("image");
    QTest::addColumn<unsigned int>("value");
    QTest::newRow("rgb adds opaque alpha") << makeImage(1, 1, Type::RGB_U8, [](int, int) {
        return Bytes{10, 20, 30, 0};
    }) << 0xFF1E140Au;
    QTest::newRow("rgba little-endian word") << makeImage(1, 1, Type::RGBA_U8, [](int, int) {
        return Bytes{0x00, 0x00, 0xFF, 0x80};
    }) << 0x80FF0000u;
    QTest::newRow("indexed palette entry") << makeIndexed(
                                                  1, 1, [](int, int) { return 7; },
                                                  [](int) {
                                                      return Bytes{1, 2, 3, 0};
                                                  })
                                           << 0xFF030201u;
}

// The whole walk and a 1 x 1 rectangle walk must give the same single visit.
void ImageIterationTest::packedValues()
{
    QFETCH(std::shared_ptr<Image>, image);
    QFETCH(unsigned int, value);
    const QVector<Visit> whole = visitsOfPackedWalk(*image);
    QCOMPARE(whole, QVector<Visit>{Visit(QPointF(0, 0), value)});
    QCOMPARE(visitsOfPackedWalk(*image, QRect(0, 0, 1, 1)), whole);
}

// On an indexed picture the whole float walk goes over the palette instead of the pixels: 256
// calls, each at (0, 0), with the indices untouched. Setting channel 0 to 1.0 puts 255 in byte 0
// of every entry, so pixel (1, 0), index 1, converts to 255, 254, 0, 255.
void ImageIterationTest::indexedWholeFloatWalkRecoloursThePalette()
{
    const auto image = numberedIndexed(3, 2);
    const QByteArray indices = pixelBytes(*image);
    int entries = 0;
    QVERIFY(image->forEach([&](const Image::Point& p, float& c0, float&, float&, float&) {
        // Any other position ends the walk early, which the count of 256 then catches.
        if (p.x != 0.0f || p.y != 0.0f)
            return false;
        ++entries;
        c0 = 1.0f;
        return true;
    }));
    QCOMPARE(entries, 256);
    QCOMPARE(pixelBytes(*image), indices);
    for (int entry = 0; entry < 256; ++entry)
        QCOMPARE(int(image->getPalette()[entry * 4]), 255);
    QCOMPARE(QImage(*image).pixel(1, 0), qRgba(255, 254, 0, 255));
}

// Shared with swapRnB_data. The float walk refuses the RGBA_F32 row, so the shortcut must leave
// the same bytes as the walk does.
void ImageIterationTest::fill_data()
{
    QTest::addColumn<std::shared_ptr<Image>>("image");
    QTest::newRow("rgba") << numbered(3, 2, Type::RGBA_U8);
    QTest::newRow("rgb") << numbered(3, 2, Type::RGB_U8);
    QTest::newRow("indexed") << numberedIndexed(3, 2);
    QTest::newRow("recorded-only type") << numbered(3, 2, Type::RGBA_F32);
}

// fill and swapRnB take a shortcut past the callback; they must leave exactly
// the bytes that the float walk with the equivalent callback leaves.
void ImageIterationTest::fill()
{
    QFETCH(std::shared_ptr<Image>, image);
    // The second colour is out of range and fractional, so the shortcut must clamp and truncate as
    // the walk does: 0.3 * 255 = 76.5 is stored as 76.
    for (const auto& colour :
         {std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}, std::array<float, 4>{0.5f, 1.5f, -1.0f, 0.3f}}) {
        // Each round builds both results from *image. Comparing in hex prints the differing bytes
        // on failure.
        Image byWalk(*image);
        byWalk.forEach([&](const Image::Point&, float& c0, float& c1, float& c2, float& c3) {
            c0 = colour[0];
            c1 = colour[1];
            c2 = colour[2];
            c3 = colour[3];
            return true;
        });
        Image filled(*image);
        filled.fill(colour[0], colour[1], colour[2], colour[3]);
        QCOMPARE(pixelBytes(filled).toHex(), pixelBytes(byWalk).toHex());
        QCOMPARE(paletteBytes(filled).toHex(), paletteBytes(byWalk).toHex());
    }

    // Exact bytes are checked only for indexed and RGB; the other rows rest on the comparison with
    // the walk.
    Image filled(*image);
    filled.fill(0.0f, 0.0f, 1.0f, 1.0f);
    if (image->getType() == Type::INDEXED_U8) {
        // Every one of the 256 entries changes, no index does.
        QCOMPARE(paletteBytes(filled), QByteArray::fromHex("0000ffff").repeated(256));
        QCOMPARE(pixelBytes(filled), pixelBytes(*image));
    } else if (image->getType() == Type::RGB_U8) {
        // Three bytes a pixel; the reserved bytes after the pixels stay.
        QCOMPARE(pixelBytes(filled).left(18), QByteArray::fromHex("0000ff").repeated(6));
        QCOMPARE(pixelBytes(filled).mid(18), pixelBytes(*image).mid(18));
    }
}

// Same pictures as fill.
void ImageIterationTest::swapRnB_data()
{
    fill_data();
}

// swapRnB must match a float walk that swaps channels 0 and 2. RGBA pixel (1, 0) of the numbered
// picture goes from 16, 17, 18, 19 to 18, 17, 16, 19. A second swap must restore every pixel and
// palette byte.
void ImageIterationTest::swapRnB()
{
    QFETCH(std::shared_ptr<Image>, image);
    Image byWalk(*image);
    byWalk.forEach([](const Image::Point&, float& c0, float&, float& c2, float&) {
        std::swap(c0, c2);
        return true;
    });
    Image swapped(*image);
    swapped.swapRnB();
    QCOMPARE(pixelBytes(swapped).toHex(), pixelBytes(byWalk).toHex());
    QCOMPARE(paletteBytes(swapped).toHex(), paletteBytes(byWalk).toHex());
    if (image->getType() == Type::RGBA_U8)
        QCOMPARE(pixelAt(swapped, 1, 0), (Bytes{18, 17, 16, 19}));

    swapped.swapRnB();
    QCOMPARE(pixelBytes(swapped), pixelBytes(*image));
    QCOMPARE(paletteBytes(swapped), paletteBytes(*image));
}

// The asynchronous walks return a thread handle, and the callbacks write locals captured by
// reference, so each handle is joined before those locals are read. 12 calls match the 4 x 3
// picture, and the write to channel 0 must have reached pixel (3, 2).
void ImageIterationTest::asynchronousWalksRunOnTheirOwnThread()
{
    const auto image = numbered(4, 3, Type::RGBA_U8);
    std::thread::id callerThread = std::this_thread::get_id();
    std::thread::id walkThread;
    int visited = 0;
    auto thread = image->forEachAsync([&](const Image::Point&, float& c0, float&, float&, float&) {
        walkThread = std::this_thread::get_id();
        ++visited;
        c0 = 1.0f;
        return true;
    });
    QVERIFY(thread && thread->joinable());
    thread->join();
    QCOMPARE(visited, 12);
    QVERIFY(walkThread != callerThread);
    QCOMPARE(int(pixelAt(*image, 3, 2)[0]), 255);

    unsigned int sum = 0;
    int count = 0;
    // Rectangle (1, 1, 2, 2) holds pixels 5, 6, 9 and 10. A word's top byte is the fourth stored
    // byte, 16i + 3 from numbered, which the first walk did not change.
    auto rectThread = image->forEach32Async(QRect(1, 1, 2, 2), [&](const Image::Point&, unsigned int value) {
        sum += value >> 24;
        ++count;
        return true;
    });
    // Three walks run at once on the same picture; all are joined before count and sum are
    // checked.
    const auto keepGoing = [](const Image::Point&, float&, float&, float&, float&) { return true; };
    auto floatRectThread = image->forEachAsync(QRect(0, 0, 1, 1), keepGoing);
    auto wholeThread = image->forEach32Async([](const Image::Point&, unsigned int) { return true; });
    rectThread->join();
    floatRectThread->join();
    wholeThread->join();
    QCOMPARE(count, 4);
    QCOMPARE(sum, unsigned((16 * 5 + 3) + (16 * 6 + 3) + (16 * 9 + 3) + (16 * 10 + 3)));
}

// Runs the slots without a GUI application. The .moc include supplies the Q_OBJECT code for a
// class defined in this .cpp file.
QTEST_GUILESS_MAIN(ImageIterationTest)
#include "tst_imageiteration.moc"
