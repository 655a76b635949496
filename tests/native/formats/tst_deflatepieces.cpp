// Deflate pieces compressed on their own by libdeflate and joined into one
// stream: zlib inflates the joined stream to the pieces' bytes in order, at
// every level and for pieces of many lengths (so their last blocks end at
// many places within a byte).
#include "formats/deflatepieces.h"

#include <QRandomGenerator>
#include <QTest>

#include <zlib.h>

#include <set>

using namespace Cellwright;
using DeflatePieces::Bytes;

namespace {

// What zlib's raw inflate makes of a stream; nothing when it is not one
// whole stream.
std::optional<Bytes> inflated(const Bytes& stream)
{
    z_stream in{};
    if (inflateInit2(&in, -15) != Z_OK)
        return std::nullopt;
    in.next_in = const_cast<unsigned char*>(stream.data());
    in.avail_in = uInt(stream.size());
    Bytes out;
    unsigned char buffer[4096];
    int status = Z_OK;
    while (status == Z_OK) {
        in.next_out = buffer;
        in.avail_out = sizeof(buffer);
        status = inflate(&in, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof(buffer) - in.avail_out));
    }
    const bool whole = status == Z_STREAM_END && in.avail_in == 0;
    inflateEnd(&in);
    return whole ? std::optional<Bytes>(out) : std::nullopt;
}

// Runs of repeats and noise, `size` bytes.
Bytes pieceOf(std::size_t size, QRandomGenerator& random)
{
    Bytes piece(size);
    for (std::size_t i = 0; i < size; ++i)
        piece[i] = (i / 37) % 2 ? static_cast<unsigned char>(random.bounded(256)) : static_cast<unsigned char>(i % 7);
    return piece;
}

} // namespace

class TestDeflatePieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void joinedPiecesInflateToTheirBytes_data()
    {
        QTest::addColumn<int>("level");
        for (int level : {0, 1, 6, 9, 12})
            QTest::addRow("level %d", level) << level;
    }

    void joinedPiecesInflateToTheirBytes()
    {
        QFETCH(int, level);
        QRandomGenerator random(quint32(level) + 1);
        Bytes joined;
        Bytes expected;
        // Pieces from one byte to hundreds of kilobytes (several blocks).
        std::vector<std::size_t> sizes;
        for (std::size_t size = 1; size < 300; size += 7)
            sizes.push_back(size);
        sizes.insert(sizes.end(), {4096, 70000, 300000});
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const Bytes piece = pieceOf(sizes[i], random);
            const bool last = i + 1 == sizes.size();
            const std::optional<Bytes> compressed = DeflatePieces::compress(piece.data(), piece.size(), level, last);
            QVERIFY(compressed);
            // Alone, a piece that others follow is no whole stream ...
            QCOMPARE(inflated(*compressed).has_value(), last);
            joined.insert(joined.end(), compressed->begin(), compressed->end());
            expected.insert(expected.end(), piece.begin(), piece.end());
        }
        // ... and all of them joined are one.
        const std::optional<Bytes> result = inflated(joined);
        QVERIFY(result);
        QVERIFY(*result == expected);
    }

    void zlibStreamInflatesWithItsChecksum()
    {
        QRandomGenerator random(3);
        const Bytes piece = pieceOf(50000, random);
        const std::optional<Bytes> stream = DeflatePieces::compressZlib(piece.data(), piece.size(), 6);
        QVERIFY(stream);
        Bytes out(piece.size());
        uLongf length = uLongf(out.size());
        QCOMPARE(uncompress(out.data(), &length, stream->data(), uLong(stream->size())), Z_OK);
        QCOMPARE(std::size_t(length), piece.size());
        QVERIFY(out == piece);
    }
};

QTEST_GUILESS_MAIN(TestDeflatePieces)
#include "tst_deflatepieces.moc"
