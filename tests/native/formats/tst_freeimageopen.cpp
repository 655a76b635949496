// Decoding through the still-image converter: pixel types and layouts of real
// files, the one-entry cache, and bad files that must never crash or pass for
// a picture.
#include "fixtures.h"
#include "core/errorreporting.h"
#include "formats/colourbitmap.h"
#include "formats/filebuffer.h"
#include "formats/freeimageconverter.h"
#include "services/cw.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace Cellwright;
using namespace Cellwright::FormatsTest;

// Lets Type values travel in QTest data columns.
Q_DECLARE_METATYPE(Cellwright::Type)

namespace {

// Bytes blue, green, red, alpha of a decoded RGBA_U8 pixel in storage coordinates.
QByteArray decodedPixel(const Image& image, int x, int row)
{
    // Storage rows are packed at four bytes per pixel, so pixel (x, row) starts at byte (row *
    // width + x) * 4. For the 5-wide fixtures, pixel (1, 0) starts at byte 4.
    const unsigned char* pixel = image.getData() + (row * image.getWidth() + x) * 4;
    return QByteArray(reinterpret_cast<const char*>(pixel), 4);
}

// Builds the four expected bytes in decoded storage order, blue first, to compare against
// decodedPixel.
QByteArray bgra(int b, int g, int r, int a)
{
    const char bytes[] = {char(b), char(g), char(r), char(a)};
    return QByteArray(bytes, 4);
}

} // namespace

class TestFreeImageOpen : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Every fixture lives in one temporary folder shared by all test slots. initTestCase fills it
    // once, and the folder is removed with the test object.
    QString pathOf(const QString& name) const { return dir.filePath(name); }

private Q_SLOTS:
    // Writes every fixture once, each 5 by 3 pixels, so later slots can open them by name. rgb.png
    // also serves as the good picture that the bad-file tests open first.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(writeBitmap(patternBitmap(5, 3, 24).get(), FIF_PNG, pathOf("rgb.png")));
        QVERIFY(writeBitmap(patternBitmap(5, 3, 32).get(), FIF_PNG, pathOf("rgba.png")));
        QVERIFY(writeBitmap(patternBitmap(5, 3, 32).get(), FIF_TARGA, pathOf("rgba.tga")));
        QVERIFY(writeBitmap(patternBitmap(5, 3, 24).get(), FIF_BMP, pathOf("rgb.bmp")));
        QVERIFY(writeBitmap(paletteBitmap(5, 3, 3).get(), FIF_PNG, pathOf("palette.png")));
        QVERIFY(writeBitmap(paletteBitmap(5, 3, 3).get(), FIF_GIF, pathOf("palette.gif")));
        QVERIFY(writeBitmap(greyBitmap(5, 3).get(), FIF_PNG, pathOf("grey.png")));
        // Thresholding the grey picture at 40 gives the 1-bit picture saved as bw.bmp.
        BitmapHandle blackAndWhite(FreeImage_Threshold(greyBitmap(5, 3).get(), 40));
        QVERIFY(writeBitmap(blackAndWhite.get(), FIF_BMP, pathOf("bw.bmp")));

        // Each 16-bit grey value has x * 16 + row as its high byte and 0x7F as its low byte. Pixel
        // (1, 0) therefore has high byte 16, which matches the grey of 16 the 16-bit row expects
        // after reduction to eight bits.
        BitmapHandle grey16(FreeImage_AllocateT(FIT_UINT16, 5, 3));
        for (int row = 0; row < 3; ++row) {
            auto* line = reinterpret_cast<WORD*>(FreeImage_GetScanLine(grey16.get(), row));
            for (int x = 0; x < 5; ++x)
                line[x] = static_cast<WORD>(((x * 16 + row) << 8) | 0x7F);
        }
        QVERIFY(writeBitmap(grey16.get(), FIF_PNG, pathOf("grey16.png")));

        // Float grey is x / 4 + row. Pixel (1, 0) holds 0.25, and 0.25 of 255 rounds to 64, the
        // grey the pfm row expects.
        BitmapHandle greyFloat(FreeImage_AllocateT(FIT_FLOAT, 5, 3));
        for (int row = 0; row < 3; ++row) {
            auto* line = reinterpret_cast<float*>(FreeImage_GetScanLine(greyFloat.get(), row));
            for (int x = 0; x < 5; ++x)
                line[x] = x / 4.0f + row; // rows above the bottom one go past white
        }
        QVERIFY(writeBitmap(greyFloat.get(), FIF_PFM, pathOf("grey.pfm")));

        // The background colour set here is stored in the PNG and read back as floats in
        // backgroundColourComesFromTheFile.
        BitmapHandle withBackground = patternBitmap(5, 3, 24);
        RGBQUAD background{51, 102, 204, 0}; // blue, green, red
        QVERIFY(FreeImage_SetBackgroundColor(withBackground.get(), &background));
        QVERIFY(writeBitmap(withBackground.get(), FIF_PNG, pathOf("background.png")));
    }

    // storageType is what the decoded Image holds and sourceType is what the file held. Every
    // non-palette file is widened to RGBA_U8, and gets alpha 255 where the file had none.
    void decodesTypesAndPixels_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Type>("storageType");
        QTest::addColumn<Type>("sourceType");
        QTest::addColumn<bool>("hadAlpha");
        QTest::addColumn<QByteArray>("pixel10"); // decoded bytes of storage pixel (1, 0)

        // Both expectations share the pattern's colour bytes. The alpha comes from the pattern
        // only when the file carried alpha; otherwise it is 255.
        const QByteArray opaque = bgra(patternBlue(1, 0), patternGreen(1, 0), patternRed(1, 0), 255);
        const QByteArray translucent =
            bgra(patternBlue(1, 0), patternGreen(1, 0), patternRed(1, 0), patternAlpha(1, 0));
        QTest::newRow("24-bit png") << "rgb.png" << Type::RGBA_U8 << Type::RGB_U8 << false << opaque;
        QTest::newRow("32-bit png") << "rgba.png" << Type::RGBA_U8 << Type::RGBA_U8 << true << translucent;
        QTest::newRow("32-bit tga") << "rgba.tga" << Type::RGBA_U8 << Type::RGBA_U8 << true << translucent;
        QTest::newRow("24-bit bmp") << "rgb.bmp" << Type::RGBA_U8 << Type::RGB_U8 << false << opaque;
        // Palette pictures stay indexed, so their empty expectation means no RGBA pixel is
        // compared, and hadAlpha reads true for them.
        QTest::newRow("palette png") << "palette.png" << Type::INDEXED_U8 << Type::INDEXED_U8 << true
                                     << QByteArray();
        QTest::newRow("palette gif") << "palette.gif" << Type::INDEXED_U8 << Type::INDEXED_U8 << true
                                     << QByteArray();
        // Greyscale and black-and-white files show as what they are, opaque.
        QTest::newRow("8-bit grey png") << "grey.png" << Type::RGBA_U8 << Type::RGB_U8 << false
                                        << bgra(16, 16, 16, 255);
        QTest::newRow("16-bit grey png") << "grey16.png" << Type::RGBA_U8 << Type::RGB_U8 << false
                                         << bgra(16, 16, 16, 255);
        QTest::newRow("float grey pfm") << "grey.pfm" << Type::RGBA_U8 << Type::RGB_U8 << false
                                        << bgra(64, 64, 64, 255);
        QTest::newRow("1-bit bmp") << "bw.bmp" << Type::RGBA_U8 << Type::RGB_U8 << false << bgra(0, 0, 0, 255);
    }

    void decodesTypesAndPixels()
    {
        QFETCH(QString, file);
        QFETCH(Type, storageType);
        QFETCH(Type, sourceType);
        QFETCH(bool, hadAlpha);
        QFETCH(QByteArray, pixel10);

        FreeImageConverter converter;
        converter.open(fileUrl(pathOf(file)));
        QVERIFY(converter.hasFormat());
        const std::shared_ptr<Image> image = converter.getImage();
        QVERIFY(image);
        QCOMPARE(image->getWidth(), 5);
        QCOMPARE(image->getHeight(), 3);
        QCOMPARE(image->getType(), storageType);
        QCOMPARE(image->getSourceType(), sourceType);
        QCOMPARE(image->hadAlpha(), hadAlpha);
        // Only RGBA_U8 storage is compared byte by byte. For a file without alpha, every fourth
        // byte (offset 3, 7, … up to 59) of the 60 data bytes must be 255.
        if (storageType == Type::RGBA_U8) {
            QCOMPARE(decodedPixel(*image, 1, 0), pixel10);
            if (!hadAlpha)
                for (int i = 3; i < 5 * 3 * 4; i += 4)
                    QCOMPARE(int(image->getData()[i]), 255);
        }
    }

    // A palette of 1024 bytes is 256 entries of four bytes each. An entry the picture does not
    // use, such as entry 3, has alpha 0.
    void palettePictureKeepsUsedEntriesOnly()
    {
        FreeImageConverter converter;
        converter.open(fileUrl(pathOf("palette.png")));
        const std::shared_ptr<Image> image = converter.getImage();
        QVERIFY(image);
        QCOMPARE(image->getPaletteSize(), 1024LL);
        QCOMPARE(int(image->getData()[2]), 2); // storage pixel (2, 0) uses index 2
        const unsigned char* entry2 = image->getPalette() + 2 * 4;
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(entry2), 4), QByteArray("\x06\xfd\x0e\xff", 4));
        QCOMPARE(int(image->getPalette()[3 * 4 + 3]), 0); // entry 3 is unused
    }

    // FreeImage stores the background as blue 51, green 102, red 204. The image exposes each
    // channel divided by 255, in red, green, blue order.
    void backgroundColourComesFromTheFile()
    {
        FreeImageConverter converter;
        converter.open(fileUrl(pathOf("background.png")));
        QVERIFY(converter.getImage());
        QCOMPARE(converter.getImage()->getBackgroundRed(), 204 / 255.0f);
        QCOMPARE(converter.getImage()->getBackgroundGreen(), 102 / 255.0f);
        QCOMPARE(converter.getImage()->getBackgroundBlue(), 51 / 255.0f);

        // Opening a different URL replaces the whole picture, background included. rgb.png sets no
        // background, so red reads 0.
        converter.open(fileUrl(pathOf("rgb.png")));
        QCOMPARE(converter.getImage()->getBackgroundRed(), 0.0f);
    }

    void cmykBecomesColour()
    {
        // FreeImage marks CMYK pixels with a profile flag and keeps cyan,
        // magenta, yellow and black where red, green, blue and alpha go.
        BitmapHandle cmyk(FreeImage_Allocate(2, 1, 32));
        // Only the CMYK flag on this profile matters; it is what makes FreeImage_GetColorType
        // report FIC_CMYK below.
        FIICCPROFILE* profile = FreeImage_CreateICCProfile(cmyk.get(), const_cast<char*>("icc"), 3);
        profile->flags |= FIICC_COLOR_IS_CMYK;
        BYTE* pixel = FreeImage_GetScanLine(cmyk.get(), 0);
        // Pixel 0 carries full cyan in the red slot and zero black in the alpha slot. Pixel 1 has
        // only its alpha slot, which holds black, set to 255.
        pixel[FI_RGBA_RED] = 255; // pure cyan ink
        pixel[FI_RGBA_ALPHA] = 0;
        pixel[4 + FI_RGBA_ALPHA] = 255; // full black ink
        QCOMPARE(FreeImage_GetColorType(cmyk.get()), FIC_CMYK);

        // toColourBitmap turns ink values into red, green and blue, and gives every pixel an alpha
        // of 255.
        const BitmapHandle colour = toColourBitmap(cmyk.get());
        QVERIFY(colour);
        QCOMPARE(FreeImage_GetColorType(colour.get()), FIC_RGB); // every alpha is 255
        const BYTE* out = FreeImage_GetScanLine(colour.get(), 0);
        // Full cyan removes red and leaves green and blue at 255. On pixel 1, full black brings
        // all three colours to zero.
        QCOMPARE(int(out[FI_RGBA_RED]), 0);
        QCOMPARE(int(out[FI_RGBA_GREEN]), 255);
        QCOMPARE(int(out[FI_RGBA_BLUE]), 255);
        QCOMPARE(int(out[FI_RGBA_ALPHA]), 255);
        QCOMPARE(int(out[4 + FI_RGBA_RED]) + out[4 + FI_RGBA_GREEN] + out[4 + FI_RGBA_BLUE], 0);
    }

    // The converter keeps one decoded picture tied to its URL. Opening that URL again hands back
    // the same shared object.
    void sameUrlDecodesOnce()
    {
        const QString path = pathOf("cached.png");
        QVERIFY(writeBitmap(patternBitmap(5, 3, 24).get(), FIF_PNG, path));
        FreeImageConverter converter;
        converter.open(fileUrl(path));
        const std::shared_ptr<Image> first = converter.getImage();
        QVERIFY(first);
        // Even a changed file is not read again under the same URL.
        QVERIFY(writeBitmap(patternBitmap(7, 7, 24).get(), FIF_PNG, path));
        converter.open(fileUrl(path));
        // Comparing pointers proves no second decode took place, not merely that an equal picture
        // came out. The width of 5 rather than 7 confirms it.
        QCOMPARE(converter.getImage().get(), first.get());
        QCOMPARE(converter.getImage()->getWidth(), 5);
    }

    // Bad input after a good picture: nothing crashes, nothing passes for a
    // picture of the bad file, and no error record is posted (callers judge
    // by hasFormat() and the image).
    void badFilesKeepTheEarlierState_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // written unless null
        // How far the read gets: "unread" stops before the content is looked at
        // (the earlier format stays), "unknown" finds no format, "undecodable"
        // finds a format that FreeImage then cannot decode.
        QTest::addColumn<QString>("stage");

        // The bad files are cut from the bytes of a real PNG, so they begin with a valid
        // signature.
        QFile png(pathOf("rgb.png"));
        QVERIFY(png.open(QIODevice::ReadOnly));
        const QByteArray pngBytes = png.readAll();

        QTest::newRow("missing") << "missing.png" << QByteArray() << "unread";
        // An empty file is treated like a missing one: the read stops before any content is
        // examined, so the earlier format stays.
        QTest::newRow("empty") << "empty.png" << QByteArray("") << "unread";
        QTest::newRow("a folder") << "folder.png" << QByteArray() << "unread";
        QTest::newRow("text named png") << "text.png" << QByteArray("just some words\n") << "unknown";
        // The first eight bytes are the PNG signature alone. That is enough to identify the format
        // but not to decode any pixels.
        QTest::newRow("png signature only") << "signature.png" << pngBytes.left(8) << "undecodable";
        QTest::newRow("truncated png") << "truncated.png" << pngBytes.left(pngBytes.size() / 2) << "undecodable";
        QByteArray lying = pngBytes;
        // Byte 16 is the most significant byte of the big-endian width. It follows the 8-byte
        // signature and the 4-byte length and 4-byte type of the first chunk.
        lying[16] = char(0x7F); // the header claims a width of two thousand million pixels
        QTest::newRow("png lying about its size") << "lying.png" << lying << "undecodable";
    }

    void badFilesKeepTheEarlierState()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, stage);
        const QString path = pathOf(file);
        // A directory named like a PNG makes the open meet something that is not a file. Null
        // content means nothing is created, as in the missing case.
        if (file == QLatin1String("folder.png"))
            QVERIFY(QDir(dir.path()).mkpath(file));
        else if (!content.isNull())
            QVERIFY(writeBytes(path, content));

        FreeImageConverter converter;
        // A good picture is opened first so that there is an earlier state for the bad file to
        // disturb.
        converter.open(fileUrl(pathOf("rgb.png")));
        const std::shared_ptr<Image> earlier = converter.getImage();
        QVERIFY(earlier);

        // The spy starts after the good open, so it counts only what the bad file posts.
        QSignalSpy errors(V1::CW::getInstance(), &V1::CW::postError);
        converter.open(fileUrl(path));
        QCOMPARE(errors.count(), 0);
        // Only the "unknown" stage clears the format flag: "unread" keeps the old one and
        // "undecodable" finds a new one. In every stage the image stays the earlier one.
        QCOMPARE(converter.hasFormat(), stage != QLatin1String("unknown"));
        QCOMPARE(converter.getImage().get(), earlier.get());

        // A fresh converter has nothing to show for the bad file.
        FreeImageConverter fresh;
        fresh.open(fileUrl(path));
        // On a fresh converter only the "undecodable" stage reports a format, and no stage yields
        // an image.
        QCOMPARE(fresh.hasFormat(), stage == QLatin1String("undecodable"));
        QVERIFY(!fresh.getImage());
    }

    void bufferFromUrlHoldsTheWholeFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // null: not created
        // The length is given explicitly because the bytes begin with a zero, which would
        // otherwise end the literal at once.
        QTest::newRow("bytes") << "bytes.bin" << QByteArray("\x00\x01\x02 and text", 13);
        QTest::newRow("empty") << "nothing.bin" << QByteArray("");
        QTest::newRow("missing") << "absent.bin" << QByteArray();
    }

    void bufferFromUrlHoldsTheWholeFile()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        if (!content.isNull())
            QVERIFY(writeBytes(pathOf(file), content));
        // A missing file and an empty file both give a buffer of size 0 with no memory. Otherwise
        // the buffer holds every byte of the file, zero bytes included.
        const Buffer buffer = getBufferFromURL(fileUrl(pathOf(file)));
        QCOMPARE(buffer.getSize(), (long long)content.size());
        QCOMPARE(buffer.hasMemory(), !content.isEmpty());
        if (buffer.hasMemory())
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer.getData()), int(buffer.getSize())), content);
    }

    // FreeImage's own messages reach the user through the handler installed
    // at start-up; reading a header first must not repeat them.
    void brokenHeaderIsReportedOnce_data()
    {
        QTest::addColumn<int>("corruptByte");
        QTest::newRow("image header checksum") << 30;
        QTest::newRow("image header type") << 12;
    }

    void brokenHeaderIsReportedOnce()
    {
        QFETCH(int, corruptByte);
        QFile png(pathOf("rgb.png"));
        QVERIFY(png.open(QIODevice::ReadOnly));
        QByteArray bytes = png.readAll();
        // XOR with 0x5A flips several bits of the chosen header byte, which is enough to make the
        // PNG fail to decode.
        bytes[corruptByte] = char(bytes[corruptByte] ^ 0x5A);
        const QString path = pathOf(QStringLiteral("broken-%1.png").arg(corruptByte));
        QVERIFY(writeBytes(path, bytes));

        // The handler is installed only around this open and removed straight after, so messages
        // from other slots do not reach the spy.
        FreeImage_SetOutputMessage(freeImageHandeler);
        QSignalSpy errors(V1::CW::getInstance(), &V1::CW::postError);
        FreeImageConverter converter;
        converter.open(fileUrl(path));
        FreeImage_SetOutputMessage(nullptr);
        QVERIFY(!converter.getImage());
        // Exactly one record shows the message arrived neither zero times nor twice.
        QCOMPARE(errors.count(), 1);
    }

    void unreadableFileIsNotDecoded()
    {
        if (geteuid() == 0)
            QSKIP("root reads files whatever their permissions");
        const QString path = pathOf("locked.png");
        QVERIFY(writeBitmap(patternBitmap(5, 3, 24).get(), FIF_PNG, path));
        // With every permission bit removed, the file still exists but cannot be read. A fresh
        // converter then ends with neither a format nor an image.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        FreeImageConverter converter;
        converter.open(fileUrl(path));
        QVERIFY(!converter.hasFormat());
        QVERIFY(!converter.getImage());
    }

    void missingFileTwiceDoesNothing()
    {
        FreeImageConverter converter;
        converter.open(fileUrl(pathOf("rgb.png")));
        const std::shared_ptr<Image> earlier = converter.getImage();
        // Opening the same missing URL twice in a row changes nothing either: format and image
        // stay those of rgb.png.
        converter.open(fileUrl(pathOf("gone.png")));
        converter.open(fileUrl(pathOf("gone.png")));
        QVERIFY(converter.hasFormat());
        QCOMPARE(converter.getImage().get(), earlier.get());
    }

    // Each refused size exceeds 65535 on one side, while largestSideStillOpens shows 65535 by 1
    // opening.
    void oversizedPictureIsRefused_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QByteArray>("fileContent"); // empty: a real picture of that size

        QTest::newRow("70000 x 1") << 70000 << 1 << QByteArray();
        QTest::newRow("1 x 65536") << 1 << 65536 << QByteArray();
        // A few bytes claiming a picture of 120 GB: refused from the header,
        // before FreeImage tries to allocate it.
        QTest::newRow("lying ppm header") << 8 << 2000000000 << QByteArray("P6\n8 2000000000\n255\n\x01\x02\x03");
    }

    void oversizedPictureIsRefused()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QByteArray, fileContent);
        const QString path = pathOf(QStringLiteral("huge-%1x%2.png").arg(width).arg(height));
        // Empty content writes a real blank picture of the given size. Otherwise the raw bytes are
        // written under a .png name, so the PPM header is recognised by its content, not by its
        // name.
        if (fileContent.isEmpty())
            QVERIFY(writeBitmap(BitmapHandle(FreeImage_Allocate(width, height, 24)).get(), FIF_PNG, path));
        else
            QVERIFY(writeBytes(path, fileContent));

        FreeImageConverter converter;
        converter.open(fileUrl(pathOf("rgb.png")));
        // The spy starts after the good open, so the single record counted is the refusal.
        QSignalSpy errors(V1::CW::getInstance(), &V1::CW::postError);
        converter.open(fileUrl(path));
        QCOMPARE(errors.count(), 1);
        const QVariantMap record = errors.first().first().toMap();
        // A refusal for size posts a record, unlike the bad files above, and it also clears both
        // format and image instead of keeping the earlier picture.
        QCOMPARE(record.value("title").toString(), QStringLiteral("Image Too Large"));
        const QString description = record.value("description").toString();
        QVERIFY(description.contains(QDir::toNativeSeparators(path)));
        QVERIFY(description.contains(QStringLiteral("%1 x %2").arg(width).arg(height)));
        QVERIFY(!converter.hasFormat());
        QVERIFY(!converter.getImage());
    }

    void largestSideStillOpens()
    {
        const QString path = pathOf("widest.png");
        QVERIFY(writeBitmap(BitmapHandle(FreeImage_Allocate(65535, 1, 24)).get(), FIF_PNG, path));
        FreeImageConverter converter;
        converter.open(fileUrl(path));
        QVERIFY(converter.getImage());
        QCOMPARE(converter.getImage()->getWidth(), 65535);
        // 65535 × 4 = 262140 bytes confirms RGBA_U8 storage at four bytes per pixel with no row
        // padding.
        QCOMPARE(converter.getImage()->getDataSize(), 65535LL * 4);
    }
};

QTEST_GUILESS_MAIN(TestFreeImageOpen)
#include "tst_freeimageopen.moc"
