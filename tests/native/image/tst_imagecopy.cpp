/*
 * Tests Image::copyRect and Image::blitRect. copyRect is tried in picture coordinates, with row 0
 * at the top, and in storage coordinates, with row 0 at the bottom. The cases include rectangles
 * that leave the picture, empty sources and a type whose pixels are not copied. blitRect is tried
 * on a 100×100 canvas filled with 0xEE, and every destination pixel is checked against the source
 * pixel converted as `converted` describes. The last test needs a part blitted straight from a
 * source to match cutting it out with copyRect and blitting the cut.
 */
#include "imagefixtures.h"

#include "image/image.h"

#include <QTest>

#include <cstring>

using namespace Cellwright;
using namespace Cellwright::Test;

namespace {

// Distinct bytes per pixel (and per channel) so misplaced pixels show.
Bytes numberedPixel(int x, int y)
{
    // n = 10y + x, e.g. (2, 1) gives 12, 112, 188, 255; n wraps past 255 on large pictures such as
    // the 100 × 100 source.
    const auto n = static_cast<unsigned char>(10 * y + x);
    return Bytes{n, static_cast<unsigned char>(n + 100), static_cast<unsigned char>(200 - n), 255};
}

std::shared_ptr<Image> numbered(int width, int height, Type type)
{
    return makeImage(width, height, type, numberedPixel);
}

std::shared_ptr<Image> numberedIndexed(int width, int height)
{
    // Pixel (x, y) uses entry 10y + x, and entry e holds e, e + 1, e + 2, 255.
    return makeIndexed(
        width, height, [](int x, int y) { return static_cast<unsigned char>(10 * y + x); },
        [](int entry) {
            return Bytes{static_cast<unsigned char>(entry), static_cast<unsigned char>(entry + 1),
                         static_cast<unsigned char>(entry + 2), 255};
        });
}

// What blitting one source pixel leaves in a destination of `type`.
Bytes converted(Type type, const Image& source, const Bytes& pixel)
{
    // An indexed source yields its palette entry turned to blue, green, red, alpha whatever the
    // destination type: an entry of 10, 20, 30 with alpha 77 becomes 30, 20, 10, 77.
    if (source.getType() == Type::INDEXED_U8) {
        const unsigned char* entry = source.getPalette() + pixel[0] * 4;
        return Bytes{entry[2], entry[1], entry[0], entry[3]};
    }
    // RGB into RGBA swaps red and blue and sets alpha 255: 10, 20, 30 becomes 30, 20, 10, 255.
    if (type == Type::RGBA_U8 && source.getType() == Type::RGB_U8)
        return Bytes{pixel[2], pixel[1], pixel[0], 255};
    // Into RGB the first three bytes keep their order and the fourth reads back 0; RGBA into RGBA
    // falls through unchanged.
    if (type == Type::RGB_U8)
        return Bytes{pixel[0], pixel[1], pixel[2], 0};
    return pixel;
}

// A storage-coordinate pixel (rows counted from the bottom).
Bytes storagePixel(const Image& image, int x, int row)
{
    // For example, with height 5, storage row 1 is picture y 3.
    return pixelAt(image, x, image.getHeight() - 1 - row);
}

} // namespace

class ImageCopyTest : public QObject
{
    Q_OBJECT

private slots:
    void copyOfTheWholePictureIsEqual_data();
    void copyOfTheWholePictureIsEqual();
    void copyRectInPictureCoordinates_data();
    void copyRectInPictureCoordinates();
    void copyRectInStorageCoordinates();
    void copyRectEdgeCases();
    void blit_data();
    void blit();
    void blitConvertsPixels_data();
    void blitConvertsPixels();
    void blitOfAPartEqualsBlitOfItsCopy_data();
    void blitOfAPartEqualsBlitOfItsCopy();
};

void ImageCopyTest::copyOfTheWholePictureIsEqual_data()
{
    QTest::addColumn<std::shared_ptr<Image>>("image");
    QTest::newRow("rgba") << numbered(5, 3, Type::RGBA_U8);
    QTest::newRow("rgb") << numbered(5, 3, Type::RGB_U8);
    QTest::newRow("indexed") << numberedIndexed(5, 3);
}

void ImageCopyTest::copyOfTheWholePictureIsEqual()
{
    QFETCH(std::shared_ptr<Image>, image);
    // The QRect overload takes picture coordinates; the whole picture's rectangle must give an
    // equal image with the same type, a source type equal to the original's type, and the same
    // QImage.
    const auto copy = image->copyRect(QRect(0, 0, image->getWidth(), image->getHeight()));
    QVERIFY(copy);
    QVERIFY(*copy == *image);
    QCOMPARE(copy->getType(), image->getType());
    QCOMPARE(copy->getSourceType(), image->getType());
    QCOMPARE(QImage(*copy), QImage(*image));
}

void ImageCopyTest::copyRectInPictureCoordinates_data()
{
    QTest::addColumn<std::shared_ptr<Image>>("image");
    QTest::addColumn<QRect>("rect");
    const auto rgba = numbered(6, 5, Type::RGBA_U8);
    QTest::newRow("inside") << rgba << QRect(1, 1, 3, 2);
    // Rect (4, 1, 5, 2) on a 6-wide picture takes columns 4 and 5 and leaves copy columns 2 to 4
    // zero; a negative y reaches above the top row.
    QTest::newRow("beyond the right edge") << rgba << QRect(4, 1, 5, 2);
    QTest::newRow("beyond the top edge") << rgba << QRect(1, -2, 2, 4);
    QTest::newRow("beyond right and top") << rgba << QRect(3, -1, 7, 5);
    QTest::newRow("rgb beyond the top") << numbered(6, 5, Type::RGB_U8) << QRect(2, -3, 3, 5);
    QTest::newRow("indexed inside") << numberedIndexed(6, 5) << QRect(1, 2, 4, 3);
    QTest::newRow("indexed beyond the right") << numberedIndexed(6, 5) << QRect(2, 0, 6, 2);
}

// The copy shows the rectangle upright, with zero pixels where the rectangle
// leaves the picture; QImage::copy gives the same picture.
void ImageCopyTest::copyRectInPictureCoordinates()
{
    QFETCH(std::shared_ptr<Image>, image);
    QFETCH(QRect, rect);
    const auto copy = image->copyRect(rect);
    QVERIFY(copy);
    QCOMPARE(copy->getWidth(), rect.width());
    QCOMPARE(copy->getHeight(), rect.height());
    // The palette comes across byte for byte, whatever part is cut.
    QCOMPARE(paletteBytes(*copy), paletteBytes(*image));

    const QRect picture(0, 0, image->getWidth(), image->getHeight());
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const QPoint source = rect.topLeft() + QPoint(x, y);
            // A copied position outside the picture must read as Bytes{}.
            const Bytes expected = picture.contains(source) ? pixelAt(*image, source.x(), source.y()) : Bytes{};
            QCOMPARE(pixelAt(*copy, x, y), expected);
        }
    }
    // Inside the picture the palette travels with the indices.
    if (picture.contains(rect))
        QCOMPARE(QImage(*copy), QImage(*image).copy(rect));
}

void ImageCopyTest::copyRectInStorageCoordinates()
{
    const auto image = numbered(6, 5, Type::RGBA_U8);
    // The four-number overload counts rows from the bottom: copy storage row r, column x is source
    // row r + 1, column x + 2.
    const auto copy = image->copyRect(2, 1, 3, 2);
    QVERIFY(copy);
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(storagePixel(*copy, x, row), storagePixel(*image, x + 2, row + 1));

    // Past the picture's edges nothing is copied; 16-bit positions near the
    // end of their range must not wrap back into the picture.
    const auto beyond = image->copyRect(65535, 65534, 4, 4);
    QVERIFY(beyond);
    QCOMPARE(pixelBytes(*beyond), QByteArray(64, '\0'));
}

void ImageCopyTest::copyRectEdgeCases()
{
    // A source without pixels gives no copy at all.
    QVERIFY(!makeImage(0, 3, Type::RGBA_U8)->copyRect(0, 0, 2, 2));

    const auto image = numbered(4, 4, Type::RGBA_U8);
    image->setBackgroundColor(1.0f, 1.0f, 1.0f);
    // A zero-width rectangle still yields an image, empty but keeping its height of 3.
    const auto nothing = image->copyRect(QRect(1, 1, 0, 3));
    QVERIFY(nothing);
    QVERIFY(nothing->isEmpty());
    QCOMPARE(nothing->getHeight(), 3);

    // A recorded-only type keeps the new picture's zero bytes.
    const auto unsupported = makeImage(4, 4, Type::RGBA_F32);
    std::memset(unsupported->getData(), 0x5A, 64);
    // The 0x5A bytes are not carried over: the 2 × 2 copy keeps type RGBA_F32 and 16 zero bytes.
    const auto copy = unsupported->copyRect(0, 0, 2, 2);
    QVERIFY(copy);
    QCOMPARE(copy->getType(), Type::RGBA_F32);
    QCOMPARE(pixelBytes(*copy), QByteArray(16, '\0'));
}

void ImageCopyTest::blit_data()
{
    QTest::addColumn<Type>("destinationType");
    QTest::addColumn<std::shared_ptr<Image>>("source");
    QTest::addColumn<QPoint>("position"); // storage coordinates
    QTest::addColumn<QRect>("written");   // storage rectangle of destination pixels written

    // An RGBA source that overflows the 100×100 canvas is skipped entirely: 95 + 10 = 105 columns,
    // 91 + 10 = 101 rows; placed at 90 it ends exactly on 100 and is written.
    QTest::newRow("rgba that does not fit is not copied")
        << Type::RGBA_U8 << numbered(10, 10, Type::RGBA_U8) << QPoint(95, 0) << QRect();
    QTest::newRow("rgba too tall is not copied")
        << Type::RGBA_U8 << numbered(10, 10, Type::RGBA_U8) << QPoint(0, 91) << QRect();
    QTest::newRow("rgba that fits, row by row")
        << Type::RGBA_U8 << numbered(10, 10, Type::RGBA_U8) << QPoint(90, 90) << QRect(90, 90, 10, 10);
    QTest::newRow("rgba over the whole canvas")
        << Type::RGBA_U8 << numbered(100, 100, Type::RGBA_U8) << QPoint(0, 0) << QRect(0, 0, 100, 100);
    // RGB sources are clipped instead: from column 95 only 5 columns fit, from row 97 only 3 rows.
    QTest::newRow("rgb is clipped to the columns that fit")
        << Type::RGBA_U8 << numbered(10, 10, Type::RGB_U8) << QPoint(95, 0) << QRect(95, 0, 5, 10);
    QTest::newRow("rgb is clipped at the top")
        << Type::RGBA_U8 << numbered(10, 10, Type::RGB_U8) << QPoint(0, 97) << QRect(0, 97, 10, 3);
    QTest::newRow("indexed 2x2 at (3, 4)")
        << Type::RGBA_U8 << numberedIndexed(2, 2) << QPoint(3, 4) << QRect(3, 4, 2, 2);
    // RGBA into an RGB canvas is clipped like RGB: at (98, 98) only 2 × 2 pixels land.
    QTest::newRow("rgba into rgb, clipped")
        << Type::RGB_U8 << numbered(10, 10, Type::RGBA_U8) << QPoint(98, 98) << QRect(98, 98, 2, 2);
    QTest::newRow("rgb into rgb, clipped")
        << Type::RGB_U8 << numbered(10, 10, Type::RGB_U8) << QPoint(93, 5) << QRect(93, 5, 7, 10);
    // Nothing is written when either side is RGBA_F32, when the destination is indexed, or when
    // the source has no buffer.
    QTest::newRow("into a recorded-only type")
        << Type::RGBA_F32 << numbered(2, 2, Type::RGBA_U8) << QPoint(0, 0) << QRect();
    QTest::newRow("into an indexed picture")
        << Type::INDEXED_U8 << numbered(2, 2, Type::RGBA_U8) << QPoint(0, 0) << QRect();
    QTest::newRow("from a recorded-only type")
        << Type::RGBA_U8 << numbered(2, 2, Type::RGBA_F32) << QPoint(0, 0) << QRect();
    QTest::newRow("from a picture without memory")
        << Type::RGBA_U8 << numbered(0, 2, Type::RGBA_U8) << QPoint(0, 0) << QRect();
}

// Exactly the destination pixels in `written` change; each takes the source
// pixel at its offset from the position.
void ImageCopyTest::blit()
{
    QFETCH(Type, destinationType);
    QFETCH(std::shared_ptr<Image>, source);
    QFETCH(QPoint, position);
    QFETCH(QRect, written);

    Image canvas(100, 100, 1, destinationType);
    // Every byte of the buffer starts as 0xEE, so any pixel left unwritten can be told apart.
    std::memset(canvas.getData(), 0xEE, static_cast<size_t>(canvas.getDataSize()));
    const QByteArray before = pixelBytes(canvas);
    canvas.blitRect(static_cast<unsigned short>(position.x()), static_cast<unsigned short>(position.y()), *source);

    // A null rectangle means no destination byte may change.
    if (written.isNull()) {
        QCOMPARE(pixelBytes(canvas), before);
        return;
    }
    const int bytes = storedBytesPerPixel(destinationType);
    for (int row = 0; row < 100; ++row) {
        for (int x = 0; x < 100; ++x) {
            const Bytes actual = storagePixel(canvas, x, row);
            if (!written.contains(x, row)) {
                // For a destination storing 3 bytes a pixel the fourth byte reads back 0.
                const Bytes untouched{0xEE, 0xEE, 0xEE, static_cast<unsigned char>(bytes == 4 ? 0xEE : 0)};
                QCOMPARE(actual, untouched);
                continue;
            }
            // The matching source pixel sits at this pixel's offset from the position, in storage
            // coordinates on both sides.
            const Bytes expected =
                converted(destinationType, *source, storagePixel(*source, x - position.x(), row - position.y()));
            QVERIFY2(actual == expected, qPrintable(QStringLiteral("storage pixel (%1, %2)").arg(x).arg(row)));
        }
    }
}

void ImageCopyTest::blitConvertsPixels_data()
{
    QTest::addColumn<Type>("destinationType");
    QTest::addColumn<std::shared_ptr<Image>>("source");
    QTest::addColumn<Bytes>("expected");
    QTest::newRow("rgba keeps its byte order") << Type::RGBA_U8 << makeImage(1, 1, Type::RGBA_U8, [](int, int) {
        return Bytes{1, 2, 3, 4};
    }) << Bytes{1, 2, 3, 4};
    QTest::newRow("rgb becomes blue, green, red, opaque") << Type::RGBA_U8
                                                          << makeImage(1, 1, Type::RGB_U8,
                                                                       [](int, int) {
                                                                           return Bytes{10, 20, 30, 0};
                                                                       })
                                                          << Bytes{30, 20, 10, 255};
    QTest::newRow("palette entry becomes blue, green, red, alpha") << Type::RGBA_U8 << [] {
        auto image = makeIndexed(
            1, 1, [](int, int) { return 9; },
            [](int) {
                return Bytes{10, 20, 30, 255};
            });
        // Entry 9's alpha is changed after makeIndexed, so the blit is seen to copy the palette's
        // alpha.
        image->getPalette()[9 * 4 + 3] = 77;
        return image;
    }() << Bytes{30, 20, 10, 77};
    QTest::newRow("rgba into rgb drops alpha, keeps order") << Type::RGB_U8
                                                            << makeImage(1, 1, Type::RGBA_U8,
                                                                         [](int, int) {
                                                                             return Bytes{1, 2, 3, 4};
                                                                         })
                                                            << Bytes{1, 2, 3, 0};
    QTest::newRow("rgb into rgb") << Type::RGB_U8 << makeImage(1, 1, Type::RGB_U8, [](int, int) {
        return Bytes{5, 6, 7, 0};
    }) << Bytes{5, 6, 7, 0};
}

void ImageCopyTest::blitConvertsPixels()
{
    QFETCH(Type, destinationType);
    QFETCH(std::shared_ptr<Image>, source);
    QFETCH(Bytes, expected);
    // The canvas starts zeroed, so pixel 0 must stay zero, showing the blit at storage x 1 writes
    // one pixel only; with height 1, storage and picture rows coincide.
    Image canvas(2, 1, 1, destinationType);
    canvas.blitRect(1, 0, *source);
    QCOMPARE(pixelAt(canvas, 1, 0), expected);
    QCOMPARE(pixelAt(canvas, 0, 0), Bytes{});
}

// Placing a part of a picture straight from the picture must leave exactly
// what cutting the part out first and placing the cut leaves, on a canvas
// that already holds something, for every kind of part.
void ImageCopyTest::blitOfAPartEqualsBlitOfItsCopy_data()
{
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<QRect>("part");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // The canvas is 10 × 8 and the source 6 × 5, so a part can overflow the canvas, leave the
    // picture, or be empty.
    QTest::newRow("whole picture at the origin") << false << QRect(0, 0, 6, 5) << 0 << 0;
    QTest::newRow("inner part") << false << QRect(1, 2, 3, 2) << 4 << 3;
    QTest::newRow("past the right and bottom edges") << false << QRect(4, 3, 4, 4) << 2 << 1;
    QTest::newRow("before the left and top edges") << false << QRect(-2, -1, 4, 3) << 0 << 0;
    QTest::newRow("wholly outside") << false << QRect(9, 9, 2, 2) << 1 << 1;
    // 6 + 6 = 12 > 10 columns, so an RGBA part at x 6 is rejected whole and both paths leave the
    // canvas unchanged.
    QTest::newRow("does not fit the canvas") << false << QRect(0, 0, 6, 5) << 6 << 0;
    // A 10 × 8 part of the 6 × 5 picture covers the canvas, with zero pixels outside the picture
    // on both paths.
    QTest::newRow("canvas-sized part") << false << QRect(0, 0, 10, 8) << 0 << 0;
    QTest::newRow("empty part") << false << QRect(1, 1, 0, 3) << 2 << 2;
    // A negative width makes the rectangle invalid; whatever copyRect gives, the direct blit must
    // match it.
    QTest::newRow("invalid part") << false << QRect(3, 3, -2, 2) << 0 << 0;
    QTest::newRow("palette picture") << true << QRect(1, 1, 4, 5) << 7 << 5;
}

void ImageCopyTest::blitOfAPartEqualsBlitOfItsCopy()
{
    QFETCH(bool, indexed);
    QFETCH(QRect, part);
    QFETCH(int, x);
    QFETCH(int, y);
    const std::shared_ptr<Image> source = indexed ? numberedIndexed(6, 5) : numbered(6, 5, Type::RGBA_U8);
    const auto canvas = [] {
        // Each canvas pixel carries its own position, so a pixel written on one path but not the
        // other shows in the final comparison.
        return makeImage(10, 8, Type::RGBA_U8, [](int px, int py) {
            return Bytes{7, 7, static_cast<unsigned char>(px), static_cast<unsigned char>(py)};
        });
    };
    const std::shared_ptr<Image> direct = canvas();
    const std::shared_ptr<Image> throughCopy = canvas();
    const auto px = static_cast<unsigned short>(x);
    const auto py = static_cast<unsigned short>(y);

    // Both paths receive the same part rectangle, so blitRect must read it in the coordinates
    // copyRect's QRect overload uses.
    direct->blitRect(px, py, *source, part);
    // If copyRect gives no image, this path writes nothing, so the direct blit must leave the
    // canvas unchanged too.
    if (const std::shared_ptr<Image> cut = source->copyRect(part))
        throughCopy->blitRect(px, py, *cut);

    QCOMPARE(pixelBytes(*direct), pixelBytes(*throughCopy));
}

// The .moc include supplies the Q_OBJECT code for a class defined in this .cpp.
QTEST_GUILESS_MAIN(ImageCopyTest)
#include "tst_imagecopy.moc"
