// PNG files saved by the still-image converter, which encodes them itself
// (large pictures in stripes on every processor): the same header, rows and
// pixels as FreeImage's own file for the same picture, in about as many
// bytes; and a disk that fills up during a parallel encode keeps the old file.
#include "fixtures.h"
#include "formats/freeimageconverter.h"
#include "libpngfiles.h"
#include "services/cw.h"
#include "shared/faultydisk.h"
#include "shared/testutils.h"

#include <FreeImage.h>
#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace Cellwright;
using namespace Cellwright::FormatsTest;

namespace {

enum class Alpha
{
    Varied,
    Opaque,
};

// Noise in red, green, blue, alpha order over smooth shading, so that rows
// choose different filters; opaque or with every level of alpha.
std::shared_ptr<Image> noisyImage(int width, int height, Alpha alpha, quint32 seed)
{
    auto image = std::make_shared<Image>(static_cast<unsigned short>(width), static_cast<unsigned short>(height), 1,
                                         Type::RGBA_U8);
    QRandomGenerator random(seed);
    unsigned char* pixel = image->getData();
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x, pixel += 4) {
            const bool noisy = (row / 7 + x / 11) % 3 == 0;
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<unsigned char>(noisy ? random.bounded(256) : x * (c + 1) + row * 2);
            pixel[3] = alpha == Alpha::Opaque ? 255 : static_cast<unsigned char>(noisy ? random.bounded(256) : x + row);
        }
    }
    return image;
}

// What FreeImage alone writes for the picture at `depth`.
QByteArray freeImagesFile(const Image& image, int depth)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    BitmapHandle colour(FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    for (int row = 0; row < height; ++row) {
        const unsigned char* in = image.getData() + std::size_t(row) * width * 4;
        BYTE* out = FreeImage_GetScanLine(colour.get(), row);
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            out[FI_RGBA_RED] = in[0];
            out[FI_RGBA_GREEN] = in[1];
            out[FI_RGBA_BLUE] = in[2];
            out[FI_RGBA_ALPHA] = in[3];
        }
    }
    BitmapHandle converted(depth == 24  ? FreeImage_ConvertTo24Bits(colour.get())
                           : depth == 8 ? FreeImage_ConvertTo8Bits(colour.get())
                                        : nullptr);
    FIBITMAP* saved = converted ? converted.get() : colour.get();
    const MemoryStreamHandle stream(FreeImage_OpenMemory());
    if (!FreeImage_SaveToMemory(FIF_PNG, saved, stream.get(), 0))
        return {};
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(stream.get(), &data, &size);
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

// The data of the first chunk of `type`.
QByteArray chunk(const QByteArray& file, const QByteArray& type)
{
    int at = 8;
    while (at + 12 <= file.size()) {
        const QByteArray length = file.mid(at, 4);
        const int size =
            (uchar(length[0]) << 24) | (uchar(length[1]) << 16) | (uchar(length[2]) << 8) | uchar(length[3]);
        if (file.mid(at + 4, 4) == type)
            return file.mid(at + 8, size);
        at += 12 + size;
    }
    return {};
}

QStringList entriesOf(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(Alpha)

class TestPngSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FreeImage_Initialise(); }

    void holdsFreeImagesRows_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("depth");
        QTest::addColumn<Alpha>("alpha");

        // 700 x 1600 at 32 bits is 4 stripes on every processor, the last short.
        for (const QSize size : {QSize(1, 1), QSize(300, 1), QSize(1, 300), QSize(37, 23), QSize(700, 1600)}) {
            const QByteArray name = QByteArray::number(size.width()) + " x " + QByteArray::number(size.height());
            QTest::newRow(name + ", 32 bits") << size << 32 << Alpha::Varied;
            QTest::newRow(name + ", 32 bits opaque") << size << 32 << Alpha::Opaque;
            QTest::newRow(name + ", 24 bits") << size << 24 << Alpha::Varied;
            QTest::newRow(name + ", 8 bits") << size << 8 << Alpha::Varied;
        }
    }

    // The header, the resolution and every filtered row are FreeImage's (an
    // opaque 32-bit picture is RGB in both), so the pixels are too; only
    // the compressed stream is cut differently, and hardly larger.
    void holdsFreeImagesRows()
    {
        QFETCH(QSize, size);
        QFETCH(int, depth);
        QFETCH(Alpha, alpha);
        const std::shared_ptr<Image> image = noisyImage(size.width(), size.height(), alpha, quint32(depth));
        const QByteArray expected = freeImagesFile(*image, depth);
        QVERIFY(!expected.isEmpty());

        QTemporaryDir dir;
        QSignalSpy errors(V1::CW::getInstance(), &V1::CW::postError);
        const FreeImageConverter converter;
        QVERIFY(converter.saveReporting(fileUrl(dir.filePath("red-first.png")), *image, unsigned(depth)));
        Image blueFirst(*image);
        blueFirst.swapRnB();
        QVERIFY(converter.saveReporting(fileUrl(dir.filePath("blue-first.png")), blueFirst, unsigned(depth),
                                        ChannelOrder::AsDecoded));
        QCOMPARE(errors.count(), 0);

        for (const char* name : {"red-first.png", "blue-first.png"}) {
            const QByteArray file = Cellwright::Test::readFile(dir.filePath(name));
            QCOMPARE(chunk(file, "IHDR"), chunk(expected, "IHDR"));
            QCOMPARE(chunk(file, "pHYs"), chunk(expected, "pHYs"));
            const QByteArray rows = inflatedImageData(file);
            QVERIFY(!rows.isEmpty());
            QVERIFY(rows == inflatedImageData(expected));
            RawPng read;
            QVERIFY(readWithLibpng(file, read));
            if (size.width() * size.height() > 500)
                QVERIFY2(file.size() * 100 <= expected.size() * 102,
                         qPrintable(QStringLiteral("%1 bytes against %2").arg(file.size()).arg(expected.size())));
        }
    }

    // The disk fills up, or the file reaches the largest size allowed, while
    // the stripes are being encoded on every processor: one record names the
    // file and the system's reason, the old file stays, nothing is left.
    void failedParallelEncodeKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("fullDisk"); // else past the file-size limit
        QTest::addColumn<int>("error");
        QTest::newRow("past the file-size limit") << false << EFBIG;
        QTest::newRow("full disk") << true << ENOSPC;
    }

    void failedParallelEncodeKeepsTheOldFile()
    {
        QFETCH(bool, fullDisk);
        QFETCH(int, error);
        // About 4 MB of PNG in 5 stripes; the disk and the limit hold 512 KB.
        const qint64 room = 512 * 1024;
        const std::shared_ptr<Image> image = noisyImage(1024, 1024, Alpha::Varied, 9);
        QTemporaryDir scratch;
        std::unique_ptr<Cellwright::Test::SmallDisk> disk;
        if (fullDisk) {
            disk = std::make_unique<Cellwright::Test::SmallDisk>(room);
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->whyNot()));
        }
        const QString folder = fullDisk ? disk->path() : scratch.path();
        const QString path = folder + QStringLiteral("/sheet.png");
        const QByteArray old = Cellwright::Test::randomBytes(16 * 1024);
        QVERIFY(writeBytes(path, old));

        QSignalSpy errors(V1::CW::getInstance(), &V1::CW::postError);
        bool saved = true;
        {
            // Set once the picture's own pixels are in place: the limit
            // stops only what is written from here on.
            std::unique_ptr<Cellwright::Test::FileSizeLimit> limit;
            if (!fullDisk) {
                limit = std::make_unique<Cellwright::Test::FileSizeLimit>(room);
                QVERIFY(limit->isSet());
            }
            saved = FreeImageConverter().saveReporting(fileUrl(path), *image, 32u, ChannelOrder::AsDecoded);
        }
        QVERIFY(!saved);
        QCOMPARE(errors.count(), 1);
        const QVariantMap record = errors.first().first().toMap();
        QCOMPARE(record.value(QStringLiteral("title")).toString(),
                 QStringLiteral("FreeImage Save Encounted and Error Saving"));
        const QString description = record.value(QStringLiteral("description")).toString();
        QVERIFY2(description.contains(path), qPrintable(description));
        QVERIFY2(description.contains(QString::fromLocal8Bit(std::strerror(error))), qPrintable(description));
        QCOMPARE(Cellwright::Test::readFile(path), old);
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("sheet.png")});
    }
};

QTEST_GUILESS_MAIN(TestPngSave)
#include "tst_pngsave.moc"
