// The PNG encoder that compresses stripes of rows at once: at every edge of
// its stripes, every depth and colour type, its files read back to the same
// samples with libpng and with FreeImage, their rows are filtered exactly as
// libpng's own writer filters them, and a sink that stops taking bytes stops
// the encoding.
#include "formats/pngrowfilter.h"
#include "formats/pngstripes.h"
#include "libpngfiles.h"

#include <FreeImage.h>
#include <QRandomGenerator>
#include <QTest>

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <memory>

using namespace Cellwright;
using namespace Cellwright::FormatsTest;

namespace {

// One readsBackAsWritten case, given as {width, height, stripeRows, threads}. Width and height go
// to samplePicture, and the last two fields go to PngEncoding.
struct Geometry
{
    unsigned width;
    unsigned height;
    unsigned stripeRows; // 0: the encoder's own choice
    // Copied into encoding.threads. The row "more processors than stripes" sets it above the
    // stripe count: 6 rows in stripes of 4 against 8 threads.
    int threads;
};

// Samples with smooth runs, noise and empty rows, so that rows choose
// different filters.
RawPng samplePicture(unsigned width, unsigned height, int colourType, int bitDepth, quint32 seed)
{
    RawPng picture;
    picture.width = width;
    picture.height = height;
    picture.colourType = colourType;
    picture.bitDepth = bitDepth;
    picture.interlace = PNG_INTERLACE_NONE;
    // Built only to ask PngPicture for the byte length of one row at this width, colour type and
    // depth.
    PngPicture layout;
    layout.width = width;
    layout.colourType = PngPicture::ColourType(colourType);
    layout.bitDepth = bitDepth;
    const std::size_t rowBytes = layout.rowBytes();
    picture.rows.resize(rowBytes * height);
    // The seed fixes every sample, so a run always compares the same picture.
    QRandomGenerator random(seed);
    for (unsigned y = 0; y < height; ++y) {
        unsigned char* row = picture.rows.data() + rowBytes * y;
        // Rows cycle through five kinds by y mod 5. Kinds 0 to 2 are ramps of slope kind+1 plus
        // noise of 0 to 2, kind 3 is random bytes, and kind 4 is all zero. For example, y = 7
        // gives kind 2, so byte i is 3i + 21 + (0..2), cut to a byte.
        const int kind = int(y % 5);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            if (kind == 4)
                row[i] = 0;
            else if (kind == 3)
                row[i] = static_cast<unsigned char>(random.bounded(256));
            else
                row[i] = static_cast<unsigned char>(i * (kind + 1) + y * 3 + random.bounded(3));
        }
    }
    return picture;
}

// Wraps a RawPng as encoder input. The encoder pulls row y through fillRow, which copies it out of
// the raw buffer.
PngPicture encoderInput(const RawPng& raw)
{
    PngPicture picture;
    picture.width = raw.width;
    picture.height = raw.height;
    picture.colourType = PngPicture::ColourType(raw.colourType);
    picture.bitDepth = raw.bitDepth;
    const std::size_t rowBytes = picture.rowBytes();
    const unsigned char* rows = raw.rows.data();
    // The lambda keeps a pointer into raw.rows, so the returned picture is usable only while that
    // RawPng lives unchanged. Each caller here encodes while it is still in scope.
    picture.fillRow = [rows, rowBytes](unsigned y, unsigned char* row) {
        std::memcpy(row, rows + rowBytes * y, rowBytes);
    };
    return picture;
}

// Collects the output in memory with a sink that accepts every piece. A false result from
// encodePng becomes an empty array, which the tests check for.
QByteArray encoded(const RawPng& raw, const PngEncoding& encoding)
{
    QByteArray file;
    const bool done = encodePng(encoderInput(raw), encoding, [&file](const char* data, std::size_t size) {
        file.append(data, int(size));
        return true;
    });
    return done ? file : QByteArray();
}

// FreeImage's reading of sample `channel` of pixel (x, y), y from the top,
// as the file holds it: FreeImage turns grey with alpha into colour, keeps
// 8-bit colour blue first and 16-bit samples in the machine's order.
unsigned freeImageSample(FIBITMAP* bitmap, const RawPng& raw, unsigned x, unsigned y, int channel)
{
    const BYTE* line = FreeImage_GetScanLine(bitmap, int(raw.height - 1 - y));
    const bool greyAlpha = raw.colourType == PNG_COLOR_TYPE_GRAY_ALPHA;
    if (raw.bitDepth == 8) {
        const unsigned bytes = FreeImage_GetBPP(bitmap) / 8;
        // Grey with alpha reads grey from the red position and alpha from the alpha position. A
        // one-byte pixel is plain grey at offset 0. Otherwise PNG channels 0 to 3 (red, green,
        // blue, alpha) map to FreeImage's FI_RGBA offsets.
        const int colour = greyAlpha    ? (channel == 0 ? FI_RGBA_RED : FI_RGBA_ALPHA)
                           : bytes == 1 ? 0
                                        : (channel == 0   ? FI_RGBA_RED
                                           : channel == 1 ? FI_RGBA_GREEN
                                           : channel == 2 ? FI_RGBA_BLUE
                                                          : FI_RGBA_ALPHA);
        return line[x * bytes + unsigned(colour)];
    }
    // At 16 bits the line is read as 16-bit words, so perPixel counts words rather than bytes.
    const auto* samples = reinterpret_cast<const unsigned short*>(line);
    const unsigned perPixel = FreeImage_GetBPP(bitmap) / 16;
    // For grey with alpha, grey is word 0 and alpha is word 3 of the widened pixel. Other types
    // index the channel directly.
    const unsigned at = greyAlpha ? (channel == 0 ? 0u : 3u) : unsigned(channel);
    return samples[x * perPixel + at];
}

} // namespace

// Lets QTest::addColumn<Geometry> and QFETCH carry the struct as test data.
Q_DECLARE_METATYPE(Geometry)

class TestPngStripes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // FreeImage is set up once before the first test and released after the last, since
    // readsBackAsWritten loads through it.
    void initTestCase() { FreeImage_Initialise(); }
    void cleanupTestCase() { FreeImage_DeInitialise(); }

    void readsBackAsWritten_data()
    {
        QTest::addColumn<Geometry>("geometry");
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("bitDepth");

        const int rgba = PNG_COLOR_TYPE_RGB_ALPHA;
        QTest::newRow("one row") << Geometry{300, 1, 0, 2} << rgba << 8;
        QTest::newRow("one pixel") << Geometry{1, 1, 0, 2} << rgba << 8;
        QTest::newRow("one column in stripes") << Geometry{1, 50, 7, 3} << rgba << 8;
        QTest::newRow("stripes of one row") << Geometry{17, 9, 1, 4} << rgba << 8;
        QTest::newRow("shorter than its stripe") << Geometry{64, 10, 32, 2} << rgba << 8;
        QTest::newRow("more processors than stripes") << Geometry{20, 6, 4, 8} << rgba << 8;
        // 9000 RGBA pixels make rows of 36000 bytes, more than zlib's 32 KiB window.
        QTest::newRow("rows longer than the window") << Geometry{9000, 5, 2, 2} << rgba << 8;
        QTest::newRow("the encoder's own stripes, the last short") << Geometry{1024, 600, 0, 2} << rgba << 8;
        QTest::newRow("on one processor") << Geometry{40, 23, 5, 1} << rgba << 8;

        // Every colour type at both depths, the last stripe short (23 = 4 x 5 + 3).
        const Geometry shortLast{40, 23, 5, 2};
        // Pairs a row name with a libpng colour type. The loop below makes eight rows: four types
        // at depths 8 and 16.
        const struct
        {
            const char* name;
            int type;
        } types[] = {{"grey", PNG_COLOR_TYPE_GRAY},
                     {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA},
                     {"RGB", PNG_COLOR_TYPE_RGB},
                     {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA}};
        for (const auto& type : types) {
            for (int depth : {8, 16})
                QTest::addRow("%s %d, last stripe short", type.name, depth) << shortLast << type.type << depth;
        }
    }

    void readsBackAsWritten()
    {
        QFETCH(Geometry, geometry);
        QFETCH(int, colourType);
        QFETCH(int, bitDepth);
        const RawPng source = samplePicture(geometry.width, geometry.height, colourType, bitDepth, 11);
        PngEncoding encoding;
        encoding.threads = geometry.threads;
        encoding.stripeRows = geometry.stripeRows;
        const QByteArray file = encoded(source, encoding);
        // An empty array means encodePng returned false (see encoded).
        QVERIFY(!file.isEmpty());

        RawPng read;
        QVERIFY(readWithLibpng(file, read));
        QCOMPARE(read.width, source.width);
        QCOMPARE(read.height, source.height);
        QCOMPARE(read.colourType, colourType);
        QCOMPARE(read.bitDepth, bitDepth);
        QCOMPARE(read.interlace, PNG_INTERLACE_NONE);
        // The decoded rows must equal the source bytes exactly.
        QVERIFY(read.rows == source.rows);
        // The chunk list must start with IHDR and end with IEND.
        QCOMPARE(chunkTypes(file).first(), QByteArray("IHDR"));
        QCOMPARE(chunkTypes(file).last(), QByteArray("IEND"));

        // FreeImage's memory API takes a non-const BYTE pointer, so const is cast away for a
        // stream used only to load.
        FIMEMORY* memory =
            FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(file.constData())), DWORD(file.size()));
        // FreeImage_Unload as deleter frees the bitmap on every exit, including a QFAIL return
        // from the loop below.
        const std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> bitmap(
            FreeImage_LoadFromMemory(FIF_PNG, memory, PNG_IGNOREGAMMA), &FreeImage_Unload);
        FreeImage_CloseMemory(memory);
        QVERIFY(bitmap);
        QCOMPARE(FreeImage_GetWidth(bitmap.get()), source.width);
        QCOMPARE(FreeImage_GetHeight(bitmap.get()), source.height);
        // Used here only for channels() and rowBytes(); its fillRow is never called.
        PngPicture layout = encoderInput(source);
        const int channels = layout.channels();
        const std::size_t rowBytes = layout.rowBytes();
        const int sampleBytes = bitDepth / 8;
        for (unsigned y = 0; y < source.height; ++y) {
            for (unsigned x = 0; x < source.width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    const unsigned char* sample =
                        source.rows.data() + rowBytes * y + (std::size_t(x) * channels + c) * sampleBytes;
                    // Source samples at 16 bits are big-endian, high byte first: bytes 0x12, 0x34
                    // give 0x1234, the value compared with FreeImage's word.
                    const unsigned expected = sampleBytes == 1 ? sample[0] : (unsigned(sample[0]) << 8 | sample[1]);
                    // Stops at the first differing sample with one message naming channel and
                    // pixel, instead of a comparison per sample.
                    if (freeImageSample(bitmap.get(), source, x, y, c) != expected)
                        QFAIL(qPrintable(
                            QStringLiteral("FreeImage reads another sample %1 at %2, %3").arg(c).arg(x).arg(y)));
                }
            }
        }

        // The rows were filtered as libpng filters them, stripes or not.
        const int filters = int(PngRowFilter::kAll);
        // libpng writes the same samples with every filter allowed, default compression and the
        // Z_FILTERED strategy. Comparing the inflated image data then compares each row's filter
        // byte and filtered bytes, whatever the deflate streams look like.
        const QByteArray byLibpng = writeWithLibpng(source, filters, Z_DEFAULT_COMPRESSION, Z_FILTERED);
        QVERIFY(!byLibpng.isEmpty());
        const QByteArray filtered = inflatedImageData(file);
        QVERIFY(!filtered.isEmpty());
        QVERIFY(filtered == inflatedImageData(byLibpng));
    }

    // Each filter set a saver asks for is chosen from as libpng chooses.
    void filtersAreChosenAsLibpngChooses_data()
    {
        QTest::addColumn<int>("filters");
        // Each row is a bit set of PngRowFilter flags. The sets of one check that a lone filter is
        // honoured.
        QTest::newRow("all") << int(PngRowFilter::kAll);
        QTest::newRow("none, sub and paeth") << int(PngRowFilter::kNone | PngRowFilter::kSub | PngRowFilter::kPaeth);
        QTest::newRow("up and average") << int(PngRowFilter::kUp | PngRowFilter::kAverage);
        QTest::newRow("paeth alone") << int(PngRowFilter::kPaeth);
        QTest::newRow("none alone") << int(PngRowFilter::kNone);
    }

    void filtersAreChosenAsLibpngChooses()
    {
        QFETCH(int, filters);
        for (int colourType : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA}) {
            // The filter bits double as the seed, so each set gets a different picture.
            const RawPng source = samplePicture(53, 31, colourType, 8, quint32(filters));
            PngEncoding encoding;
            encoding.filters = unsigned(filters);
            encoding.threads = 2;
            // 31 rows in stripes of 4 on two threads put several stripe edges inside each picture.
            encoding.stripeRows = 4;
            const QByteArray file = encoded(source, encoding);
            QVERIFY(inflatedImageData(file) ==
                    inflatedImageData(writeWithLibpng(source, filters, Z_DEFAULT_COMPRESSION, Z_FILTERED)));
        }
    }

    // Joining stripes costs little: at most 2% over libpng's file, stripes
    // of the encoder's own size on two processors.
    void stripedFileIsAboutAsSmallAsLibpngs()
    {
        // 1024 x 1536 RGBA at 8 bits, 6 MiB of samples.
        const RawPng source = samplePicture(1024, 1536, PNG_COLOR_TYPE_RGB_ALPHA, 8, 5);
        PngEncoding encoding;
        encoding.threads = 2;
        const QByteArray file = encoded(source, encoding);
        const QByteArray byLibpng = writeWithLibpng(source, int(PngRowFilter::kAll), Z_DEFAULT_COMPRESSION, Z_FILTERED);
        QVERIFY(!file.isEmpty() && !byLibpng.isEmpty());
        // The integer form of file ≤ 1.02 × libpng's size. Against a 1,000,000-byte libpng file,
        // the limit is 1,020,000 bytes.
        QVERIFY2(file.size() * 100 <= byLibpng.size() * 102,
                 qPrintable(QStringLiteral("%1 bytes against libpng's %2").arg(file.size()).arg(byLibpng.size())));
    }

    // A sink that stops taking bytes (a full disk) ends the encoding there,
    // with the workers stopped, and is not called again.
    void refusedBytesStopTheEncoding_data()
    {
        QTest::addColumn<int>("threads");
        // The number of sink calls accepted before the first refusal. 0 refuses the very first
        // bytes, the header; 3 lets three calls through.
        QTest::addColumn<int>("acceptedCalls");
        QTest::newRow("the header refused") << 2 << 0;
        QTest::newRow("a stripe refused, two processors") << 2 << 3;
        QTest::newRow("a stripe refused, one processor") << 1 << 3;
    }

    void refusedBytesStopTheEncoding()
    {
        QFETCH(int, threads);
        QFETCH(int, acceptedCalls);
        // 300 rows in stripes of 10 make 30 stripes, so a refusal on the fourth call comes with
        // most of the picture still to write.
        const RawPng source = samplePicture(256, 300, PNG_COLOR_TYPE_RGB_ALPHA, 8, 3);
        PngEncoding encoding;
        encoding.threads = threads;
        encoding.stripeRows = 10;
        int calls = 0;
        int callsAfterRefusal = 0;
        bool refused = false;
        const bool done = encodePng(encoderInput(source), encoding, [&](const char*, std::size_t) {
            // Counted before deciding, so any call arriving after the refusal is recorded,
            // whatever it would return.
            if (refused)
                ++callsAfterRefusal;
            // Post-increment tests the count before this call. With acceptedCalls 3, calls 0, 1
            // and 2 return true and the fourth returns false.
            if (calls++ < acceptedCalls)
                return true;
            refused = true;
            return false;
        });
        // A refused write must make encodePng report failure, on one thread or two.
        QVERIFY(!done);
        QVERIFY(refused);
        QCOMPARE(callsAfterRefusal, 0);
    }
};

// Runs the tests under a QCoreApplication; nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestPngStripes)
#include "tst_pngstripes.moc"
