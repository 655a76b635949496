/*
 * Checks the Image class from outside. The construction tests cover how an image sizes and
 * zero-fills its buffer, and the other early tests cover how clear fills it from the background
 * colour, that copies are deep, how each type converts to an ARGB32 QImage, which source types
 * report alpha, and how equality compares. The setBitmap tests build FreeImage bitmaps and pass
 * them through the load helper, which follows the loader's order of calls. They then inspect the
 * pixels, palette and recorded types that result, including refusal of bitmaps whose sides do not
 * fit 16 bits. QtTest runs each private slot once per row of its matching _data slot.
 */
#include "imagefixtures.h"

#include "image/image.h"

#include <FreeImage.h>

#include <QTest>

#include <cstring>
#include <memory>

using namespace Cellwright;
using namespace Cellwright::Test;

namespace {

struct BitmapDeleter
{
    // Releases the bitmap through FreeImage when the owning BitmapPtr leaves scope, which also
    // happens when a QVERIFY or QCOMPARE returns early from a test.
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// An image filled from `bitmap` the way the loader does it.
std::shared_ptr<Image> load(FIBITMAP* bitmap, Type type, bool* accepted = nullptr)
{
    // The sides are cast to unsigned short before setBitmap sees the bitmap, so a 65536-wide
    // bitmap starts as a 0-wide image and a 70000-wide one as 4464 wide (70000 − 65536); the type
    // starts as RGBA_U8 whatever `type` is.
    auto image = std::make_shared<Image>(static_cast<unsigned short>(FreeImage_GetWidth(bitmap)),
                                         static_cast<unsigned short>(FreeImage_GetHeight(bitmap)), 1, Type::RGBA_U8);
    // Both are set before setBitmap; after a 24-bit load getType still reports RGBA_U8 even though
    // the format was set to RGB_U8 here.
    image->setSourceType(type);
    image->setFormat(type);
    const bool result = image->setBitmap(bitmap);
    // The out-parameter is optional; when given it receives setBitmap's result, and the image is
    // returned either way, empty after a refusal.
    if (accepted)
        *accepted = result;
    return image;
}

} // namespace

// Each private slot is one test; a slot named x_data fills the table of rows that QtTest runs x
// against, and QFETCH reads one row's columns.
class ImageTest : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void clear_data();
    void clear();
    void copiesAreDeep();
    void toQImage_data();
    void toQImage();
    void hadAlpha_data();
    void hadAlpha();
    void equality_data();
    void equality();

    void setBitmapFromPaletteBitmap_data();
    void setBitmapFromPaletteBitmap();
    void setBitmapFromTrueColourBitmaps_data();
    void setBitmapFromTrueColourBitmaps();
    void setBitmapLeavesOtherTypesAlone();
    void setBitmapRefusesOversizedBitmaps_data();
    void setBitmapRefusesOversizedBitmaps();
};

void ImageTest::construction_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<Type>("type");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<long long>("bufferSize");

    // The expected buffer is width × height × 4 for every type in the table, e.g. 65535 × 1 × 4 =
    // 262140 for the largest side; a zero side gives 0 bytes and an empty image.
    QTest::newRow("no width") << 0 << 10 << Type::RGBA_U8 << true << 0LL;
    QTest::newRow("no height") << 10 << 0 << Type::RGB_U8 << true << 0LL;
    QTest::newRow("rgba 2x2") << 2 << 2 << Type::RGBA_U8 << false << 16LL;
    QTest::newRow("rgb reserves 4 bytes a pixel") << 2 << 2 << Type::RGB_U8 << false << 16LL;
    QTest::newRow("indexed reserves 4 bytes a pixel") << 3 << 1 << Type::INDEXED_U8 << false << 12LL;
    // RGBA_F32 is kept as the type and sized like the others, but its QImage is null, as the last
    // check below expects.
    QTest::newRow("recorded-only type") << 2 << 3 << Type::RGBA_F32 << false << 24LL;
    QTest::newRow("largest side") << 65535 << 1 << Type::RGBA_U8 << false << 262140LL;
}

void ImageTest::construction()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(Type, type);
    QFETCH(bool, empty);
    QFETCH(long long, bufferSize);

    const Image image(static_cast<unsigned short>(width), static_cast<unsigned short>(height), 1, type);
    QCOMPARE(image.isEmpty(), empty);
    QCOMPARE(image.getWidth(), width);
    QCOMPARE(image.getHeight(), height);
    QCOMPARE(image.countPixels(), width * height);
    QCOMPARE(image.getType(), type);
    QCOMPARE(image.getSourceType(), type);
    QCOMPARE(image.getDataSize(), bufferSize);
    // The new buffer is zero-filled for every type, not merely reserved.
    QCOMPARE(pixelBytes(image), QByteArray(static_cast<int>(bufferSize), '\0'));
    // No palette exists at construction, even for INDEXED_U8.
    QVERIFY(!image.getPalette());
    QCOMPARE(QImage(image).isNull(), empty || type == Type::RGBA_F32);
}

void ImageTest::clear_data()
{
    QTest::addColumn<Type>("type");
    QTest::addColumn<float>("red");
    QTest::addColumn<float>("green");
    QTest::addColumn<float>("blue");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("rgba default background") << Type::RGBA_U8 << 0.0f << 0.0f << 0.0f << QByteArray(16, '\0');
    // Channels scale by 255 and truncate: 1.0 → 0xff, 0.5 → 127.5 → 0x7f, 0.2 → 51 → 0x33; alpha
    // is written as 0, and the bytes go red, green, blue, alpha.
    QTest::newRow("rgba colour, alpha 0, truncated")
        << Type::RGBA_U8 << 1.0f << 0.5f << 0.2f << QByteArray::fromHex("ff7f3300").repeated(4);
    // Five whole groups of three fit in the 16 reserved bytes; byte 15 keeps its old value.
    QTest::newRow("rgb fills whole groups of the buffer")
        << Type::RGB_U8 << 1.0f << 0.0f << 0.0f << QByteArray::fromHex("ff0000").repeated(5) + "\xAB";
    // INDEXED_U8 has no colour to fill with, so clear leaves every 0xAB byte in place.
    QTest::newRow("other types untouched") << Type::INDEXED_U8 << 1.0f << 1.0f << 1.0f << QByteArray(16, '\xAB');
}

void ImageTest::clear()
{
    QFETCH(Type, type);
    QFETCH(float, red);
    QFETCH(float, green);
    QFETCH(float, blue);
    QFETCH(QByteArray, expected);

    Image image(2, 2, 1, type);
    // 16 bytes is the whole 2×2 buffer for each type here, as each reserves 4 bytes a pixel; the
    // 0xAB marker shows which bytes clear rewrites.
    std::memset(image.getData(), 0xAB, 16);
    image.setBackgroundColor(red, green, blue);
    image.clear();
    QCOMPARE(pixelBytes(image).toHex(), expected.toHex());

    // A zero-width image has no buffer; clear must leave it empty.
    Image empty(0, 2, 1, type);
    empty.clear();
    QVERIFY(empty.isEmpty());
}

void ImageTest::copiesAreDeep()
{
    // Pixel (x, y) holds x, y, 7, 255, so (1, 1) must still read 1, 1, 7, 255 in the original
    // after the copy is changed.
    auto original = makeImage(3, 2, Type::RGBA_U8, [](int x, int y) {
        return Bytes{static_cast<unsigned char>(x), static_cast<unsigned char>(y), 7, 255};
    });
    original->setBackgroundColor(0.25f, 0.5f, 1.0f);
    original->setSourceType(Type::RGB_U8);

    Image copy(*original);
    // Distinct data pointers show the copy owns its buffer; equal bytes, background, source type
    // and depth show each field came across.
    QVERIFY(copy.getData() != original->getData());
    QCOMPARE(pixelBytes(copy), pixelBytes(*original));
    QCOMPARE(copy.getSourceType(), Type::RGB_U8);
    QCOMPARE(copy.getBackgroundBlue(), 1.0f);
    QCOMPARE(copy.getDepth(), original->getDepth());
    QVERIFY(copy == *original);

    setPixel(copy, 1, 1, Bytes{9, 9, 9, 9});
    QCOMPARE(pixelAt(*original, 1, 1), (Bytes{1, 1, 7, 255}));
    QVERIFY(copy != *original);

    // The palette travels with the copy, in a buffer of its own.
    auto indexed = makeIndexed(
        2, 1, [](int x, int) { return static_cast<unsigned char>(x); },
        [](int entry) {
            return Bytes{static_cast<unsigned char>(entry), 0, 0, 255};
        });
    Image indexedCopy(*indexed);
    QVERIFY(indexedCopy.getPalette() != indexed->getPalette());
    QCOMPARE(paletteBytes(indexedCopy), paletteBytes(*indexed));
}

void ImageTest::toQImage_data()
{
    QTest::addColumn<std::shared_ptr<Image>>("image");
    QTest::addColumn<QVector<QRgb>>("expected"); // picture order, top row first; empty for a null QImage

    // Storage row 0 is the picture's bottom row.
    QTest::newRow("rgba little-endian words, bottom row first") << makeImage(2, 2, Type::RGBA_U8, [](int x, int y) {
        // Bytes 1, 2, 3, 4 are read as the little-endian ARGB32 word 0x04030201, i.e. alpha 4, red
        // 3, green 2, blue 1; bytes 0, 0, 0xFF, 0x80 give red 255, alpha 128, and that pixel,
        // given at (0, 1), appears third in the top-row-first list.
        return y == 1 && x == 0 ? Bytes{0x00, 0x00, 0xFF, 0x80} : Bytes{1, 2, 3, 4};
    }) << QVector<QRgb>{qRgba(3, 2, 1, 4), qRgba(3, 2, 1, 4), qRgba(255, 0, 0, 128), qRgba(3, 2, 1, 4)};
    // RGB bytes are taken in red, green, blue order, unlike RGBA, and the fourth byte is ignored,
    // so the result is opaque.
    QTest::newRow("rgb opaque") << makeImage(2, 1, Type::RGB_U8, [](int x, int) {
        return Bytes{10, 20, static_cast<unsigned char>(30 + x), 0};
    }) << QVector<QRgb>{qRgb(10, 20, 30), qRgb(10, 20, 31)};
    // Index y × 5 picks entry 0 for the top row and entry 5 for the bottom; each entry stores red,
    // green, blue, and its alpha byte of 0 still comes out as 255.
    QTest::newRow("indexed through the palette")
        << makeIndexed(
               1, 2, [](int, int y) { return static_cast<unsigned char>(y * 5); },
               [](int entry) {
                   return Bytes{static_cast<unsigned char>(entry), 1, 2, 0};
               })
        << QVector<QRgb>{qRgba(0, 1, 2, 255), qRgba(5, 1, 2, 255)};
    // A zero side and RGBA_F32 both give a null QImage, marked by an empty expected list.
    QTest::newRow("empty") << makeImage(0, 10, Type::RGBA_U8) << QVector<QRgb>{};
    QTest::newRow("unsupported type") << makeImage(2, 2, Type::RGBA_F32) << QVector<QRgb>{};
}

void ImageTest::toQImage()
{
    QFETCH(std::shared_ptr<Image>, image);
    QFETCH(QVector<QRgb>, expected);

    const QImage converted = *image;
    if (expected.isEmpty()) {
        QVERIFY(converted.isNull());
        return;
    }
    QCOMPARE(converted.format(), QImage::Format_ARGB32);
    QCOMPARE(converted.size(), QSize(image->getWidth(), image->getHeight()));
    // Pixels are gathered top row first, left to right, to match the expected lists.
    QVector<QRgb> actual;
    for (int y = 0; y < converted.height(); ++y)
        for (int x = 0; x < converted.width(); ++x)
            actual << converted.pixel(x, y);
    QCOMPARE(actual, expected);
}

void ImageTest::hadAlpha_data()
{
    // Only the RGB_U8, RGB_U16, RGB_U32 and RGB_F32 rows report no alpha; INDEXED_U8, both RGBA
    // types and RGB_16 report true.
    QTest::addColumn<Type>("sourceType");
    QTest::addColumn<bool>("hadAlpha");
    QTest::newRow("palette") << Type::INDEXED_U8 << true;
    QTest::newRow("rgba 8") << Type::RGBA_U8 << true;
    QTest::newRow("rgba float") << Type::RGBA_F32 << true;
    QTest::newRow("rgb 8") << Type::RGB_U8 << false;
    QTest::newRow("rgb 16") << Type::RGB_U16 << false;
    QTest::newRow("rgb 32") << Type::RGB_U32 << false;
    QTest::newRow("rgb float") << Type::RGB_F32 << false;
    QTest::newRow("rgb 16 per channel") << Type::RGB_16 << true;
}

void ImageTest::hadAlpha()
{
    QFETCH(Type, sourceType);
    QFETCH(bool, hadAlpha);
    // The stored type stays RGBA_U8 in every row, so the result follows the source type alone.
    Image image(1, 1, 1, Type::RGBA_U8);
    image.setSourceType(sourceType);
    QCOMPARE(image.hadAlpha(), hadAlpha);
}

void ImageTest::equality_data()
{
    QTest::addColumn<std::shared_ptr<Image>>("left");
    QTest::addColumn<std::shared_ptr<Image>>("right");
    QTest::addColumn<bool>("equal");

    const auto gradient = [](int x, int y) {
        return Bytes{static_cast<unsigned char>(x), static_cast<unsigned char>(y), 3, 255};
    };
    const auto indices = [](int x, int y) { return static_cast<unsigned char>(x + y); };

    QTest::newRow("same rgba pixels") << makeImage(3, 2, Type::RGBA_U8, gradient)
                                      << makeImage(3, 2, Type::RGBA_U8, gradient) << true;
    auto oneOff = makeImage(3, 2, Type::RGBA_U8, gradient);
    setPixel(*oneOff, 2, 1, Bytes{2, 1, 3, 254});
    QTest::newRow("one byte differs") << makeImage(3, 2, Type::RGBA_U8, gradient) << oneOff << false;
    QTest::newRow("same rgb pixels") << makeImage(2, 2, Type::RGB_U8, gradient)
                                     << makeImage(2, 2, Type::RGB_U8, gradient) << true;
    // RGBA and RGB images of the same size with zeroed buffers still differ, so the comparison
    // looks past the raw bytes.
    QTest::newRow("different bits per pixel")
        << makeImage(2, 2, Type::RGBA_U8) << makeImage(2, 2, Type::RGB_U8) << false;
    // Two empty images are equal only when both sides match: 0×2 and 0×3 differ, while 4×0 and 4×0
    // agree.
    QTest::newRow("different sizes, both empty")
        << makeImage(0, 2, Type::RGBA_U8) << makeImage(0, 3, Type::RGBA_U8) << false;
    QTest::newRow("same size, both empty") << makeImage(4, 0, Type::RGBA_U8) << makeImage(4, 0, Type::RGBA_U8) << true;
    // 2×3 and 3×2 hold the same 24 zero bytes, so equality must compare the sides, not only buffer
    // contents.
    QTest::newRow("transposed sizes") << makeImage(2, 3, Type::RGBA_U8) << makeImage(3, 2, Type::RGBA_U8) << false;
    // Same indices with different palettes still compare equal.
    QTest::newRow("indexed compares indices, not palettes") << makeIndexed(3, 3, indices, [](int) {
        return Bytes{1, 2, 3, 255};
    }) << makeIndexed(3, 3, indices, [](int) {
        return Bytes{9, 8, 7, 255};
    }) << true;
    QTest::newRow("indexed with other indices") << makeIndexed(3, 3, indices,
                                                               [](int) {
                                                                   return Bytes{1, 2, 3, 255};
                                                               })
                                                << makeIndexed(
                                                       3, 3, [](int, int) { return 0; },
                                                       [](int) {
                                                           return Bytes{1, 2, 3, 255};
                                                       })
                                                << false;
    // Two RGBA_F32 images with identical zero buffers are unequal, yet the same object compared
    // with itself is equal.
    QTest::newRow("unsupported type") << makeImage(2, 2, Type::RGBA_F32) << makeImage(2, 2, Type::RGBA_F32) << false;
    auto same = makeImage(2, 2, Type::RGBA_F32);
    QTest::newRow("very same memory") << same << same << true;
}

void ImageTest::equality()
{
    QFETCH(std::shared_ptr<Image>, left);
    QFETCH(std::shared_ptr<Image>, right);
    QFETCH(bool, equal);
    // Each row is checked both ways round and through operator!=, so the operators must agree.
    QCOMPARE(*left == *right, equal);
    QCOMPARE(*right == *left, equal);
    QCOMPARE(*left != *right, !equal);
}

void ImageTest::setBitmapFromPaletteBitmap_data()
{
    QTest::addColumn<int>("bitsPerPixel");
    QTest::newRow("8-bit") << 8;
    QTest::newRow("4-bit") << 4;
}

void ImageTest::setBitmapFromPaletteBitmap()
{
    QFETCH(int, bitsPerPixel);
    // A palette picture using entries 1, 3 and 14, whose palette also defines
    // unused and transparent-looking entries.
    BitmapPtr bitmap(FreeImage_Allocate(5, 3, bitsPerPixel));
    // An 8-bit or 4-bit FreeImage bitmap has a 256- or 16-entry palette, and the loop fills
    // exactly that many: entry i is blue i, green 2i, red 3i, reserved 0.
    RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
    for (int i = 0; i < (1 << bitsPerPixel); ++i)
        palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i * 2), static_cast<BYTE>(i * 3), 0};
    // Column 0 uses entry 1, the rest of row 2 uses 14, and every other pixel uses 3; 14 still
    // fits a 4-bit index.
    const auto indexAt = [](unsigned int x, unsigned int row) { return BYTE(x == 0 ? 1 : row == 2 ? 14 : 3); };
    for (unsigned int row = 0; row < 3; ++row)
        for (unsigned int x = 0; x < 5; ++x) {
            BYTE index = indexAt(x, row);
            QVERIFY(FreeImage_SetPixelIndex(bitmap.get(), x, row, &index));
        }

    bool accepted = false;
    const auto image = load(bitmap.get(), Type::INDEXED_U8, &accepted);
    QVERIFY(accepted);
    QCOMPARE(image->getType(), Type::INDEXED_U8);
    QCOMPARE(image->getDepth(), static_cast<unsigned char>(1));
    // A palette source reports alpha even though every entry's reserved byte is 0.
    QVERIFY(image->hadAlpha());

    // 256 entries of 4 bytes; only entries the pixels use are expected filled, with alpha 255, so
    // entries 0, 2 and the unused ones stay zero. Entry 14, for example, becomes 42, 28, 14, 255.
    QByteArray expectedPalette(1024, '\0');
    for (int used : {1, 3, 14}) {
        // RGBQUAD holds blue, green, red; the palette stores red, green, blue, alpha.
        expectedPalette[used * 4 + 0] = static_cast<char>(used * 3);
        expectedPalette[used * 4 + 1] = static_cast<char>(used * 2);
        expectedPalette[used * 4 + 2] = static_cast<char>(used);
        expectedPalette[used * 4 + 3] = '\xFF';
    }
    QCOMPARE(paletteBytes(*image).toHex(), expectedPalette.toHex());

    // Indices, with FreeImage's bottom row as storage row 0.
    QByteArray expectedIndices;
    for (unsigned int row = 0; row < 3; ++row)
        for (unsigned int x = 0; x < 5; ++x)
            expectedIndices += static_cast<char>(indexAt(x, row));
    // One byte per pixel: 5 × 3 = 15 index bytes.
    QCOMPARE(pixelBytes(*image).toHex(), expectedIndices.toHex());
}

void ImageTest::setBitmapFromTrueColourBitmaps_data()
{
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<Type>("type");
    QTest::addColumn<bool>("hadAlpha");
    QTest::newRow("24-bit") << 24 << Type::RGB_U8 << false;
    QTest::newRow("32-bit") << 32 << Type::RGBA_U8 << true;
}

void ImageTest::setBitmapFromTrueColourBitmaps()
{
    QFETCH(int, bitsPerPixel);
    QFETCH(Type, type);
    QFETCH(bool, hadAlpha);

    const int width = 3;
    const int height = 2;
    BitmapPtr bitmap(FreeImage_Allocate(width, height, bitsPerPixel));
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            // The RGBQUAD is blue x, green row, red 200, alpha 100, so the expected hex for each
            // pixel is x, row, c8, then 64 or ff.
            RGBQUAD colour{static_cast<BYTE>(x), static_cast<BYTE>(row), 200, 100};
            QVERIFY(FreeImage_SetPixelColor(bitmap.get(), x, row, &colour));
        }
    }
    const auto image = load(bitmap.get(), type);
    // Both depths end as RGBA_U8 at 4 bytes a pixel, 3 × 2 × 4 = 24 bytes; the bitmap's own depth
    // survives only as the source type.
    QCOMPARE(image->getType(), Type::RGBA_U8);
    QCOMPARE(image->getSourceType(), type);
    QCOMPARE(image->hadAlpha(), hadAlpha);
    QCOMPARE(image->getDataSize(), static_cast<long long>(width * height * 4));

    // Blue, green, red, alpha per pixel, FreeImage's bottom row first; a
    // 24-bit picture comes out opaque.
    QByteArray expected;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            expected += QByteArray::fromHex(QByteArray::number(x, 16).rightJustified(2, '0') +
                                            QByteArray::number(row, 16).rightJustified(2, '0') + "c8" +
                                            (bitsPerPixel == 32 ? "64" : "ff"));
    QCOMPARE(pixelBytes(*image).toHex(), expected.toHex());
}

void ImageTest::setBitmapLeavesOtherTypesAlone()
{
    // A float RGBA bitmap is recorded as RGBA_F32 but its pixels are not converted: the 2 × 2 × 4
    // = 16 bytes stay zero.
    BitmapPtr bitmap(FreeImage_AllocateT(FIT_RGBAF, 2, 2));
    const auto image = load(bitmap.get(), Type::RGBA_F32);
    QCOMPARE(image->getType(), Type::RGBA_F32);
    QCOMPARE(pixelBytes(*image), QByteArray(16, '\0'));
    QVERIFY(QImage(*image).isNull());
}

void ImageTest::setBitmapRefusesOversizedBitmaps_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<Type>("type");
    QTest::addColumn<bool>("accepted");

    // 65535 still fits unsigned short; 65536 truncates to 0 and 70000 to 4464, and setBitmap must
    // refuse both instead of keeping the truncated size.
    QTest::newRow("widest accepted") << 65535 << 1 << 32 << Type::RGBA_U8 << true;
    QTest::newRow("too wide, rgba") << 65536 << 1 << 32 << Type::RGBA_U8 << false;
    QTest::newRow("too tall, rgb") << 1 << 70000 << 24 << Type::RGB_U8 << false;
    QTest::newRow("too wide, palette") << 70000 << 2 << 8 << Type::INDEXED_U8 << false;
    // The size limit holds for RGBA_U16 as well.
    QTest::newRow("too tall, recorded-only type") << 2 << 65536 << 32 << Type::RGBA_U16 << false;
}

void ImageTest::setBitmapRefusesOversizedBitmaps()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bitsPerPixel);
    QFETCH(Type, type);
    QFETCH(bool, accepted);

    BitmapPtr bitmap(FreeImage_Allocate(width, height, bitsPerPixel));
    QVERIFY(bitmap);
    // Starting from the opposite value proves setBitmap wrote the out-parameter.
    bool result = !accepted;
    // The loader builds the image from the truncated 16-bit sizes first.
    const auto image = load(bitmap.get(), type, &result);
    QCOMPARE(result, accepted);
    QCOMPARE(image->isEmpty(), !accepted);
    if (accepted) {
        QCOMPARE(image->getWidth(), width);
        QCOMPARE(image->getHeight(), height);
    } else {
        // A refused image has no pixels, even where the truncated size was 4464, so its QImage is
        // null and copyRect gives nothing.
        QCOMPARE(image->countPixels(), 0);
        QVERIFY(QImage(*image).isNull());
        QVERIFY(!image->copyRect(0, 0, 10, 10));
    }
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, so no display is needed; the .moc include supplies
// the Q_OBJECT code for a class defined in this .cpp.
QTEST_GUILESS_MAIN(ImageTest)
#include "tst_image.moc"
