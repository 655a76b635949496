// Files that crash, hang or exhaust FreeImage are decoded in a decoder process:
// each is a clean failed open, and the program goes on decoding good files.
// The decoder is confined: what a file that took it over could try ends it.
#include "fixtures.h"
#include "formats/bitmapdecoding.h"
#include "formats/decodedimage.h"
#include "formats/freeimageconverter.h"
#include "formats/isolation/decoderprocess.h"
#include "scene/imageprovider.h"
#include "services/cw.h"
#include "shared/childprocesses.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace Cellwright;
using namespace Cellwright::FormatsTest;

namespace {

// Header fields of 1, 2 or 4 bytes, in the given byte order.
QByteArray packed(QDataStream::ByteOrder order, std::initializer_list<std::pair<quint32, int>> fields)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(order);
    for (const auto& [value, size] : fields) {
        if (size == 1)
            out << quint8(value);
        else if (size == 2)
            out << quint16(value);
        else
            out << quint32(value);
    }
    return bytes;
}

QByteArray littleEndian(std::initializer_list<std::pair<quint32, int>> fields)
{
    return packed(QDataStream::LittleEndian, fields);
}

QByteArray bigEndian(std::initializer_list<std::pair<quint32, int>> fields)
{
    return packed(QDataStream::BigEndian, fields);
}

// 70 bytes that claim a 30000 x 30000 picture: 2.6 GB once decoded.
QByteArray hugeBmp()
{
    QByteArray bytes = "BM" + littleEndian({{70, 4}, {0, 4}, {54, 4}, {40, 4}, {30000, 4}, {30000, 4}, {1, 2},
                                             {24, 2}, {0, 4}, {0, 4}, {2835, 4}, {2835, 4}, {0, 4}, {0, 4}});
    return bytes + QByteArray(70 - bytes.size(), '\x7f');
}

// A 2 x 2 screen holding one 100 x 100 frame.
QByteArray gifFrameLargerThanScreen()
{
    QByteArray bytes = "GIF89a" + littleEndian({{2, 2}, {2, 2}, {0, 1}, {0, 1}, {0, 1}});
    bytes += littleEndian({{0x2C, 1}, {0, 2}, {0, 2}, {100, 2}, {100, 2}, {0x80, 1}});
    bytes += QByteArray("\xff\x00\x00\x00\x00\xff", 6);     // two colours
    bytes += QByteArray("\x02\x01\x2c\x00\x3b", 5);         // clear, end of data, trailer
    return bytes;
}

// A baseline 1 x 1 RGB TIFF, uncompressed.
QByteArray tinyTiff()
{
    QByteArray bytes = "II" + littleEndian({{42, 2}, {8, 4}});
    const quint32 entries = 10;
    const quint32 afterIfd = 8 + 2 + entries * 12 + 4;
    const quint32 bitsOffset = afterIfd;
    const quint32 pixelOffset = afterIfd + 6;
    bytes += littleEndian({{entries, 2}});
    auto entry = [&](quint32 tag, quint32 type, quint32 count, quint32 value) {
        bytes += littleEndian({{tag, 2}, {type, 2}, {count, 4}});
        bytes += type == 3 && count == 1 ? littleEndian({{value, 2}, {0, 2}}) : littleEndian({{value, 4}});
    };
    entry(256, 3, 1, 1);          // width
    entry(257, 3, 1, 1);          // height
    entry(258, 3, 3, bitsOffset); // bits per sample
    entry(259, 3, 1, 1);          // no compression
    entry(262, 3, 1, 2);          // RGB
    entry(273, 4, 1, pixelOffset);
    entry(277, 3, 1, 3);
    entry(278, 3, 1, 1);
    entry(279, 4, 1, 3);
    entry(284, 3, 1, 1);
    bytes += littleEndian({{0, 4}, {8, 2}, {8, 2}, {8, 2}});
    return bytes + QByteArray("\x10\x80\xf0", 3);
}

// Small pictures of formats FreeImage reads but does not write, 2 x 2
// pixels each, laid out by hand. (XBM's reader hangs on small files; the
// dangerous fixtures have it.)
QList<QPair<QString, QByteArray>> readOnlyFormatSamples()
{
    // Sun raster, 24 bits, rows of two BGR pixels.
    const QByteArray ras = bigEndian({{0x59a66a95, 4}, {2, 4}, {2, 4}, {24, 4}, {12, 4}, {1, 4}, {0, 4}, {0, 4}}) +
                           QByteArray("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0\x01", 12);
    // SGI, uncompressed, three planes of two rows of two bytes.
    QByteArray sgi = bigEndian({{474, 2}, {0, 1}, {1, 1}, {3, 2}, {2, 2}, {2, 2}, {3, 2}, {0, 4}, {255, 4}});
    sgi += QByteArray(512 - sgi.size(), '\0') + QByteArray("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0\x01", 12);
    // PCX, run-length coded, three planes of two bytes per row (values below 0xc0 stand for themselves).
    QByteArray pcx = littleEndian({{10, 1}, {5, 1}, {1, 1}, {8, 1}, {0, 2}, {0, 2}, {1, 2}, {1, 2}, {72, 2}, {72, 2}});
    pcx += QByteArray(48, '\0') + littleEndian({{0, 1}, {3, 1}, {2, 2}, {1, 2}});
    pcx += QByteArray(128 - pcx.size(), '\0') + QByteArray("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0\x01", 12);
    // DDS, uncompressed 32-bit BGRA.
    QByteArray dds = "DDS " + littleEndian({{124, 4}, {0x100f, 4}, {2, 4}, {2, 4}, {8, 4}, {0, 4}, {0, 4}});
    dds += QByteArray(44, '\0') + littleEndian({{32, 4},
                                                {0x41, 4},
                                                {0, 4},
                                                {32, 4},
                                                {0xff0000, 4},
                                                {0xff00, 4},
                                                {0xff, 4},
                                                {0xff000000, 4},
                                                {0x1000, 4},
                                                {0, 4},
                                                {0, 4},
                                                {0, 4},
                                                {0, 4}});
    dds += QByteArray("\x10\x20\x30\xff\x40\x50\x60\xff\x70\x80\x90\xff\xa0\xb0\x01\xff", 16);
    return {{"sample.ras", ras}, {"sample.sgi", sgi}, {"sample.pcx", pcx}, {"sample.dds", dds}};
}

QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(CELLWRIGHT_DANGEROUS_FIXTURES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSafeDecoding : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString path(const QString& name) const { return mDir.filePath(name); }
    // Open without close-on-exec, as a careless library might leave one,
    // before any decoder starts: no decoder may hold it.
    int mStrayDescriptor = -1;

    // A picture of `format` that FreeImage writes, in the first depth or
    // sample type the format takes; false when it takes none of them.
    bool writeAnyPicture(FREE_IMAGE_FORMAT format, const QString& file)
    {
        // Icons want sides of 16 or more.
        if (FreeImage_FIFSupportsExportBPP(format, 24))
            return writeBitmap(patternBitmap(16, 16, 24).get(), format, file);
        if (FreeImage_FIFSupportsExportBPP(format, 8))
            return writeBitmap(greyBitmap(16, 16).get(), format, file);
        if (FreeImage_FIFSupportsExportType(format, FIT_RGBF)) {
            const BitmapHandle colour(FreeImage_ConvertToRGBF(patternBitmap(16, 16, 24).get()));
            return writeBitmap(colour.get(), format, file);
        }
        return false;
    }

    // The same file decoded in this process, for comparison.
    std::shared_ptr<Image> decodedHere(const QString& file)
    {
        FileDecode decode = decodeFile(file, false);
        if (decode.outcome != FileDecode::Outcome::Decoded)
            return nullptr;
        return decodedImage(decode.bitmap.get(), static_cast<unsigned short>(decode.width),
                            static_cast<unsigned short>(decode.height));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Hanging files wait this long before their decoder is ended.
        qputenv("CELLWRIGHT_DECODE_TIMEOUT_MS", "3000");
        mStrayDescriptor = ::open(QFile::encodeName(path("stray")).constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(mStrayDescriptor >= 0);
        QVERIFY(writeBitmap(patternBitmap(7, 5, 24).get(), FIF_BMP, path("good.bmp")));
        QVERIFY(writeBitmap(patternBitmap(7, 5, 32).get(), FIF_TARGA, path("good.tga")));
        QVERIFY(writeBitmap(paletteBitmap(6, 4, 5).get(), FIF_BMP, path("palette.bmp")));
        QVERIFY(writeBitmap(greyBitmap(6, 4).get(), FIF_PGM, path("grey.pgm")));
        QVERIFY(writeBitmap(patternBitmap(7, 5, 24).get(), FIF_PPM, path("colour.ppm")));
        QVERIFY(writeBitmap(patternBitmap(7, 5, 24).get(), FIF_XPM, path("colour.xpm")));
        QVERIFY(writeBitmap(patternBitmap(7, 5, 32).get(), FIF_PNG, path("good.png")));
    }

    // Pixels written by the decoder process are exactly those decoded here.
    void isolatedPicturesMatchInProcess_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("24-bit bmp") << "good.bmp";
        QTest::newRow("32-bit tga") << "good.tga";
        QTest::newRow("palette bmp") << "palette.bmp";
        QTest::newRow("greyscale pgm") << "grey.pgm";
        QTest::newRow("ppm") << "colour.ppm";
        QTest::newRow("xpm") << "colour.xpm";
        QTest::newRow("png, decoded here") << "good.png";
    }

    void isolatedPicturesMatchInProcess()
    {
        QFETCH(QString, name);
        FreeImageConverter converter;
        converter.open(fileUrl(path(name)));
        QVERIFY(converter.hasFormat());
        const auto image = converter.getImage();
        const auto expected = decodedHere(path(name));
        QVERIFY(image && expected);
        QVERIFY(!image->isEmpty());
        QCOMPARE(image->getWidth(), expected->getWidth());
        QCOMPARE(image->getType(), expected->getType());
        QCOMPARE(image->getSourceType(), expected->getSourceType());
        QVERIFY(*image == *expected);
        QCOMPARE(image->getPaletteSize(), expected->getPaletteSize());
        if (image->getPaletteSize() > 0)
            QVERIFY(std::equal(image->getPalette(), image->getPalette() + image->getPaletteSize(),
                               expected->getPalette()));
    }

    // Every dangerous file is a failed open; the next good file still decodes.
    void dangerousFilesFailCleanly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("killsDecoder");
        QTest::newRow("segfaulting psd") << "crash.psd" << fixture("crash.psd") << "" << true;
        QTest::newRow("aborting psd") << "abort.psd" << fixture("abort.psd") << "" << true;
        QTest::newRow("hanging xbm") << "hang.xbm" << fixture("hang.xbm") << "" << true;
        // OpenEXR's header reader, found by the fuzzer: spins, or asks for gigabytes.
        QTest::newRow("hanging exr") << "hang.exr" << fixture("hang.exr") << "" << true;
        QTest::newRow("exr asking for gigabytes") << "oom.exr" << fixture("oom.exr") << "" << false;
        // Never finishes in an unlimited process; the decoder's memory limit ends it early.
        QTest::newRow("endless pict") << "hang.pict" << fixture("hang.pict") << "" << false;
        QTest::newRow("30000 x 30000 bmp") << "huge.bmp" << hugeBmp() << "Image Too Large" << false;
        QTest::newRow("70000 x 1 png") << "wide.png" << pngOf(QImage(70000, 1, QImage::Format_ARGB32))
                                       << "Image Too Large" << false;
        QTest::newRow("truncated png") << "cut.png" << pngOf(QImage(64, 64, QImage::Format_RGB32)).left(60) << ""
                                       << false;
        QTest::newRow("text named .bmp") << "text.bmp" << QByteArray("not a picture at all\n") << "" << false;
    }

    void dangerousFilesFailCleanly()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, record);
        QFETCH(bool, killsDecoder);
        QVERIFY2(!content.isEmpty(), "missing fixture");
        QVERIFY(writeBytes(path(name), content));

        QSignalSpy errors(V1::CW::getInstance(), &V1::CW::postError);
        const int startedBefore = Isolation::DecoderProcess::startedCount();
        FreeImageConverter converter;
        converter.open(fileUrl(path(name)));
        QVERIFY(!converter.getImage()); // no picture came of it
        if (!record.isEmpty()) {
            QCOMPARE(errors.count(), 1);
            QCOMPARE(errors.first().first().toMap().value("title").toString(), record);
        }

        converter.open(fileUrl(path("good.bmp")));
        QVERIFY(converter.hasFormat());
        QVERIFY(converter.getImage() && !converter.getImage()->isEmpty());
        QCOMPARE(converter.getImage()->getWidth(), 7);
        // A decoder that died on the file was replaced by a new one.
        if (killsDecoder)
            QVERIFY(Isolation::DecoderProcess::startedCount() > startedBefore);
    }

    // What a frame tile sees: the provider's placeholder and its record, and
    // the next frame decodes.
    void dangerousFilesThroughTheProvider_data() { dangerousFilesFailCleanly_data(); }
    void dangerousFilesThroughTheProvider()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, record);
        const QString file = path(QStringLiteral("provider-") + name);
        QVERIFY(writeBytes(file, content));
        const QString id = fileUrl(file).toString();

        QSignalSpy errors(V1::CW::getInstance(), &V1::CW::postError);
        const QImage placeholder = getImageProvider()->requestImage(id, nullptr, QSize(-1, -1));
        QCOMPARE(placeholder.size(), QSize(8, 8));
        QCOMPARE(placeholder.format(), QImage::Format_Alpha8);
        QVERIFY(!errors.isEmpty());
        if (!record.isEmpty())
            QCOMPARE(errors.first().first().toMap().value("title").toString(), record);
        const QVariantMap last = errors.last().first().toMap();
        QCOMPARE(last.value("title").toString(), QStringLiteral("Error: Request Image"));
        // The user's file first, then why it gave no picture.
        QVERIFY2(
            last.value("description").toString().startsWith("Could not show " + QDir::toNativeSeparators(file) + ". "),
            qPrintable(last.value("description").toString()));

        const QString good = fileUrl(path("good.tga")).toString();
        QCOMPARE(getImageProvider()->requestImageAsync(good, QSize(-1, -1)).result().size(), QSize(7, 5));
    }

    // Decoded or refused cleanly, as long as nothing crashes and a good file follows.
    void oddButHarmlessFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("width");
        QTest::newRow("gif frame larger than its screen") << "frame.gif" << gifFrameLargerThanScreen() << -1;
        QTest::newRow("tiff named .png") << "tiff.png" << tinyTiff() << 1;
        // Reads out of bounds in FreeImage's PCX reader (found by the fuzzer under AddressSanitizer).
        QTest::newRow("pcx that overreads") << "overread.pcx" << fixture("overread.pcx") << -1;
    }

    void oddButHarmlessFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, width);
        QVERIFY(writeBytes(path(name), content));
        FreeImageConverter converter;
        converter.open(fileUrl(path(name)));
        if (width >= 0) {
            QVERIFY(converter.hasFormat());
            QCOMPARE(converter.getImage()->getWidth(), width);
        }
        converter.open(fileUrl(path("good.tga")));
        QVERIFY(converter.getImage() && !converter.getImage()->isEmpty());
    }

    // The decoder writes pixels into buffers made ready before it is asked,
    // sized like the last picture: a run of pictures that are alike, larger,
    // smaller, indexed or too large for a ready buffer all come out exactly
    // as decoded here, from one decoder process.
    void picturesOfChangingSizesMatchInProcess()
    {
        struct Picture
        {
            const char* name;
            std::function<BitmapHandle()> make;
            FREE_IMAGE_FORMAT format;
        };
        const std::vector<Picture> pictures{
            {"sprite.bmp", [] { return patternBitmap(64, 64, 24); }, FIF_BMP},
            {"sprite2.bmp", [] { return patternBitmap(64, 64, 24); }, FIF_BMP},
            {"wider.tga", [] { return patternBitmap(300, 200, 32); }, FIF_TARGA},
            {"wider2.tga", [] { return patternBitmap(300, 200, 32); }, FIF_TARGA},
            {"small.bmp", [] { return patternBitmap(10, 3, 24); }, FIF_BMP},
            {"indexed.bmp", [] { return paletteBitmap(40, 30, 7); }, FIF_BMP},
            {"indexed2.bmp", [] { return paletteBitmap(20, 10, 3); }, FIF_BMP},
            {"colour-after-indexed.tga", [] { return patternBitmap(20, 10, 32); }, FIF_TARGA},
            {"large.bmp", [] { return patternBitmap(1100, 1000, 24); }, FIF_BMP},
            {"after-large.bmp", [] { return patternBitmap(64, 64, 24); }, FIF_BMP},
        };
        const int startedBefore = Isolation::DecoderProcess::startedCount();
        for (const Picture& picture : pictures) {
            const QString file = path(QString::fromLatin1(picture.name));
            QVERIFY(writeBitmap(picture.make().get(), picture.format, file));
            FreeImageConverter converter;
            converter.open(fileUrl(file));
            const auto image = converter.getImage();
            const auto expected = decodedHere(file);
            QVERIFY2(image && expected && !image->isEmpty(), picture.name);
            QCOMPARE(image->getType(), expected->getType());
            QVERIFY2(*image == *expected, picture.name);
            QCOMPARE(image->getPixelBuffer().getSize(), expected->getPixelBuffer().getSize());
            QCOMPARE(image->getPaletteSize(), expected->getPaletteSize());
            if (image->getPaletteSize() > 0)
                QVERIFY(std::equal(image->getPalette(), image->getPalette() + image->getPaletteSize(),
                                   expected->getPalette()));
        }
        // No answer went astray: a decoder that lost track would have been ended.
        QVERIFY(Isolation::DecoderProcess::startedCount() - startedBefore <= 1);
    }

    // Every format FreeImage writes and knows by its content (outside PNG,
    // JPEG and WebP, which are decoded here), and samples of formats it only
    // reads, decoded by the confined decoder exactly as here: its system-call
    // filter allows what each of these readers needs.
    void everyFormatDecodesConfined_data()
    {
        QTest::addColumn<QString>("name");
        for (int i = 0; i < FreeImage_GetFIFCount(); ++i) {
            const auto format = static_cast<FREE_IMAGE_FORMAT>(i);
            if (!FreeImage_FIFSupportsReading(format) || !FreeImage_FIFSupportsWriting(format) ||
                isLibraryDecodedFormat(format))
                continue;
            const QString name =
                QStringLiteral("every-%1.%2")
                    .arg(i)
                    .arg(QString::fromLatin1(FreeImage_GetFIFExtensionList(format)).section(',', 0, 0));
            if (writeAnyPicture(format, path(name)) && FreeImage_GetFileType(qPrintable(path(name)), 0) != FIF_UNKNOWN)
                QTest::newRow(FreeImage_GetFormatFromFIF(format)) << name;
        }
        for (const auto& [name, bytes] : readOnlyFormatSamples())
            if (writeBytes(path(name), bytes))
                QTest::newRow(qPrintable(name)) << name;
    }

    void everyFormatDecodesConfined()
    {
        QFETCH(QString, name);
        const int forbiddenBefore = Isolation::DecoderProcess::forbiddenCallCount();
        FreeImageConverter converter;
        converter.open(fileUrl(path(name)));
        const auto image = converter.getImage();
        const auto expected = decodedHere(path(name));
        QCOMPARE(Isolation::DecoderProcess::forbiddenCallCount(), forbiddenBefore);
        QVERIFY(image && expected && !image->isEmpty());
        QCOMPARE(image->getWidth(), expected->getWidth());
        QCOMPARE(image->getType(), expected->getType());
        QVERIFY(*image == *expected);
    }

    // A decoder made to try what its confinement forbids is ended by the
    // kernel for the forbidden call, not by a crash or a timeout: the user
    // sees the file as one the program cannot show, and the next file
    // decodes in a new decoder.
    void forbiddenActionsEndTheDecoder_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::newRow("open a file") << QByteArray("open-file");
        QTest::newRow("make a network socket") << QByteArray("socket");
        QTest::newRow("run a program") << QByteArray("execute");
        QTest::newRow("start a process") << QByteArray("fork");
    }

    void forbiddenActionsEndTheDecoder()
    {
        QFETCH(QByteArray, action);
        const QString file = path(QStringLiteral("trespass-%1.bmp").arg(QString::fromLatin1(action)));
        QVERIFY(writeBitmap(patternBitmap(7, 5, 24).get(), FIF_BMP, file));
        const int startedBefore = Isolation::DecoderProcess::startedCount();
        const int forbiddenBefore = Isolation::DecoderProcess::forbiddenCallCount();

        QSignalSpy errors(V1::CW::getInstance(), &V1::CW::postError);
        qputenv("CELLWRIGHT_DECODER_TRESPASS", action);
        const QImage placeholder = getImageProvider()->requestImage(fileUrl(file).toString(), nullptr, QSize(-1, -1));
        qunsetenv("CELLWRIGHT_DECODER_TRESPASS");
        QCOMPARE(Isolation::DecoderProcess::forbiddenCallCount(), forbiddenBefore + 1);
        QCOMPARE(placeholder.size(), QSize(8, 8));
        QVERIFY(!errors.isEmpty());
        const QVariantMap last = errors.last().first().toMap();
        QCOMPARE(last.value("title").toString(), QStringLiteral("Error: Request Image"));
        QVERIFY2(
            last.value("description").toString().startsWith("Could not show " + QDir::toNativeSeparators(file) + ". "),
            qPrintable(last.value("description").toString()));

        FreeImageConverter converter;
        converter.open(fileUrl(path("good.bmp")));
        QVERIFY(converter.getImage() && !converter.getImage()->isEmpty());
        QCOMPARE(converter.getImage()->getWidth(), 7);
        QVERIFY(Isolation::DecoderProcess::startedCount() > startedBefore);
    }

    // What a decoder holds while it serves: its filter, no environment, its
    // channel on standard input, /dev/null on standard output and error, and
    // nothing else of this process.
    void decodersHoldOnlyTheirChannel()
    {
        FreeImageConverter converter;
        converter.open(fileUrl(path("good.tga")));
        QVERIFY(converter.getImage() && !converter.getImage()->isEmpty());
        const QList<Test::ChildProcess> decoders = Test::childProcesses(QStringLiteral("cellwright-deco"));
        QVERIFY(!decoders.isEmpty());
        for (const Test::ChildProcess& decoder : decoders) {
            QVERIFY(decoder.noNewPrivileges);
            QCOMPARE(decoder.seccompMode, 2);
            QCOMPARE(decoder.environment, QStringList());
            QCOMPARE(decoder.descriptors.size(), 3);
            QCOMPARE(decoder.descriptors.at(0).first, 0);
            QVERIFY2(decoder.descriptors.at(0).second.startsWith("socket:"),
                     qPrintable(decoder.descriptors.at(0).second));
            QCOMPARE(decoder.descriptors.at(1), qMakePair(1, QStringLiteral("/dev/null")));
            QCOMPARE(decoder.descriptors.at(2), qMakePair(2, QStringLiteral("/dev/null")));
        }
    }

    void decoderProcessesAreReused()
    {
        const int startedBefore = Isolation::DecoderProcess::startedCount();
        for (int i = 0; i < 30; ++i) {
            FreeImageConverter converter;
            converter.open(fileUrl(path(i % 2 ? "good.bmp" : "good.tga")));
            QVERIFY(converter.hasFormat());
        }
        QVERIFY(Isolation::DecoderProcess::startedCount() - startedBefore <= 1);
    }

    void cleanupTestCase() { ::close(mStrayDescriptor); }
};

QTEST_GUILESS_MAIN(TestSafeDecoding)
#include "tst_safedecoding.moc"
