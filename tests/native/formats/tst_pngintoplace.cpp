// PNG frames decoded straight into their place in a sheet: only files that
// FreeImage decodes to the very same pixels are taken (then the place holds
// FreeImage's pixels), every other kind is declined untouched, and a file
// that breaks partway says so, so that the converter reads it instead.
#include "fixtures.h"
#include "formats/pngintoplace.h"
#include "image/image.h"
#include "libpngfiles.h"
#include "shared/testutils.h"

#include <FreeImage.h>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <png.h>

#include <cstring>
#include <memory>

using namespace Cellwright;
using namespace Cellwright::FormatsTest;

namespace {

// Builds noisy PNG files with libpng in a chosen colour type, depth, interlacing, gamma and sRGB
// setting, optionally cuts them short, and writes them to a temporary folder. decodePngIntoPlace
// is asked to put a part of each 40 x 30 picture at a point in a 64 x 48 RGBA target. The test
// compares the returned outcome with the expected one. Declined must leave the target's bytes
// unchanged. Placed must match FreeImage's own decoding of the same file, copied row by row into a
// snapshot of the target. FreeImage is initialised once, in initTestCase, before any of this runs.
RawPng noisyPicture(unsigned width, unsigned height, int colourType, int bitDepth)
{
    RawPng picture;
    picture.width = width;
    picture.height = height;
    picture.colourType = colourType;
    picture.bitDepth = bitDepth;
    // Any colour type not named here counts as one channel, as grey does; 8-bit RGBA gives 4
    // channels.
    const int channels = colourType == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                         : colourType == PNG_COLOR_TYPE_RGB        ? 3
                         : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                   : 1;
    // One byte per sample at 8 bits and two at 16: 40 x 30 RGBA takes 4800 bytes at 8 bits and
    // 9600 at 16.
    picture.rows.resize(std::size_t(width) * height * channels * (bitDepth / 8));
    // The seed depends only on the size (40 * 31 + 30 = 1270), so each run writes the same noise.
    QRandomGenerator random(width * 31 + height);
    for (unsigned char& sample : picture.rows)
        sample = static_cast<unsigned char>(random.bounded(256));
    return picture;
}

// Where the written file is truncated before the decoder reads it.
enum class Cut
{
    None,
    InRows,    // within the image data
    BeforeEnd, // after the last image data, without IEND
};

QByteArray cutShort(const QByteArray& file, Cut cut)
{
    // Random samples barely compress, so the image data fills most of the file and half its length
    // ends inside it.
    if (cut == Cut::InRows)
        return file.left(file.size() / 2);
    // An IEND chunk is 12 bytes (length, type, CRC, no data), so this drops exactly the closing
    // chunk.
    if (cut == Cut::BeforeEnd)
        return file.left(file.size() - 12);
    return file;
}

} // namespace

// Needed so that QTest data columns and QFETCH can carry these enum types.
Q_DECLARE_METATYPE(Cut)
Q_DECLARE_METATYPE(PlacedDecode)

class TestPngIntoPlace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FreeImage_Initialise(); }

    void takesOnlyWhatFreeImageDecodesAlike_data()
    {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<bool>("sRGB");
        QTest::addColumn<Cut>("cut");
        QTest::addColumn<QRect>("part");   // of the 40 x 30 picture
        QTest::addColumn<QPoint>("place"); // in the 64 x 48 target
        QTest::addColumn<PlacedDecode>("outcome");

        const int rgba = PNG_COLOR_TYPE_RGB_ALPHA;
        const QRect whole(0, 0, 40, 30);
        const QPoint corner(3, 5);
        QTest::newRow("8-bit RGBA") << rgba << 8 << false << 0.0 << false << Cut::None << whole << corner
                                    << PlacedDecode::Placed;
        // 44 + 20 = 64 and 37 + 11 = 48, so this part ends exactly at the target's right and
        // bottom edges and must still be placed.
        QTest::newRow("part of the picture") << rgba << 8 << false << 0.0 << false << Cut::None << QRect(7, 4, 20, 11)
                                             << QPoint(44, 37) << PlacedDecode::Placed;
        QTest::newRow("a gamma to correct")
            << rgba << 8 << false << 0.7 << false << Cut::None << whole << corner << PlacedDecode::Declined;
        QTest::newRow("sRGB") << rgba << 8 << false << 0.0 << true << Cut::None << whole << corner
                              << PlacedDecode::Declined;
        QTest::newRow("interlaced") << rgba << 8 << true << 0.0 << false << Cut::None << whole << corner
                                    << PlacedDecode::Declined;
        QTest::newRow("RGB") << int(PNG_COLOR_TYPE_RGB) << 8 << false << 0.0 << false << Cut::None << whole << corner
                             << PlacedDecode::Declined;
        QTest::newRow("grey and alpha") << int(PNG_COLOR_TYPE_GRAY_ALPHA) << 8 << false << 0.0 << false << Cut::None
                                        << whole << corner << PlacedDecode::Declined;
        QTest::newRow("16-bit RGBA") << rgba << 16 << false << 0.0 << false << Cut::None << whole << corner
                                     << PlacedDecode::Declined;
        // Columns 30 to 49 run past the picture's width of 40.
        QTest::newRow("a part past the picture") << rgba << 8 << false << 0.0 << false << Cut::None
                                                 << QRect(30, 0, 20, 30) << corner << PlacedDecode::Declined;
        // 30 + 40 = 70 is wider than the target's 64 columns.
        QTest::newRow("a place past the target")
            << rgba << 8 << false << 0.0 << false << Cut::None << whole << QPoint(30, 0) << PlacedDecode::Declined;
        QTest::newRow("cut short in its rows")
            << rgba << 8 << false << 0.0 << false << Cut::InRows << whole << corner << PlacedDecode::Failed;
        QTest::newRow("cut short before its end")
            << rgba << 8 << false << 0.0 << false << Cut::BeforeEnd << whole << corner << PlacedDecode::Failed;
    }

    void takesOnlyWhatFreeImageDecodesAlike()
    {
        QFETCH(int, colourType);
        QFETCH(int, bitDepth);
        QFETCH(bool, interlaced);
        QFETCH(double, gamma);
        QFETCH(bool, sRGB);
        QFETCH(Cut, cut);
        QFETCH(QRect, part);
        QFETCH(QPoint, place);
        QFETCH(PlacedDecode, outcome);
        PngExtras extras;
        extras.interlaced = interlaced;
        extras.gamma = gamma;
        extras.sRGB = sRGB;
        const QByteArray whole = writeWithLibpng(noisyPicture(40, 30, colourType, bitDepth), extras);
        QVERIFY(!whole.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("frame.png"));
        QVERIFY(writeBytes(path, cutShort(whole, cut)));

        Image target(64, 48, 1, Type::RGBA_U8);
        // Snapshot of the target, so that a declined call can be shown to have written nothing and
        // a placed one to have written only the part.
        const QByteArray before(reinterpret_cast<const char*>(target.getData()), int(target.getDataSize()));
        QCOMPARE(decodePngIntoPlace(path, PicturePlace{&target, part, place.x(), place.y()}), outcome);
        const QByteArray after(reinterpret_cast<const char*>(target.getData()), int(target.getDataSize()));
        // A Failed call may already have written some rows, so only Declined promises an untouched
        // target.
        if (outcome == PlacedDecode::Declined)
            QVERIFY(after == before);
        if (outcome != PlacedDecode::Placed)
            return;

        // FreeImage's pixels of the part, every other pixel left as it was.
        const std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> decoded(
            FreeImage_Load(FIF_PNG, QFile::encodeName(path).constData(), 0), &FreeImage_Unload);
        QVERIFY(decoded);
        // The copy below takes 4 bytes per pixel, which holds only for a 32-bit FreeImage bitmap.
        QCOMPARE(FreeImage_GetBPP(decoded.get()), 32u);
        QByteArray expected = before;
        for (int r = 0; r < part.height(); ++r) {
            const BYTE* from = FreeImage_GetScanLine(decoded.get(), 30 - 1 - (part.top() + r)) + part.left() * 4;
            // Target rows are counted from the bottom in the same way: place (3, 5) and r 0 give
            // byte ((42 * 64) + 3) * 4.
            char* to = expected.data() + ((48 - 1 - (place.y() + r)) * 64 + place.x()) * 4;
            std::memcpy(to, from, std::size_t(part.width()) * 4);
        }
        QVERIFY(after == expected);
    }

    void declinesWhatIsNoPng()
    {
        QTemporaryDir dir;
        Image target(8, 8, 1, Type::RGBA_U8);
        const QString text = dir.filePath(QStringLiteral("text.png"));
        QVERIFY(writeBytes(text, "these are not pixels\n"));
        // Neither bytes that are no PNG nor a path with no file behind it may count as Failed;
        // both are declined.
        QCOMPARE(decodePngIntoPlace(text, PicturePlace{&target, QRect(0, 0, 4, 4), 0, 0}), PlacedDecode::Declined);
        QCOMPARE(decodePngIntoPlace(dir.filePath(QStringLiteral("missing.png")),
                                    PicturePlace{&target, QRect(0, 0, 4, 4), 0, 0}),
                 PlacedDecode::Declined);
    }
};

QTEST_GUILESS_MAIN(TestPngIntoPlace)
#include "tst_pngintoplace.moc"
