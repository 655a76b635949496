// The converter registry: its CRC-64 (table, keys, chaining) and get-or-create.
#include "formats/converters.h"
#include "formats/freeimageconverter.h"
#include "formats/getfic.h"

#include <QTest>

using Cellwright::Converters;

namespace {

// The catalogued ECMA-182 reflected polynomial: a table made from it must not
// reproduce our keys, which proves the registry's own polynomial is in use.
unsigned long ecmaKey(const QByteArray& text)
{
    uint64_t table[256];
    // A byte-at-a-time reflected table: each index is shifted right eight times, XORing the
    // polynomial whenever the low bit was set.
    for (uint64_t i = 0; i < 256; ++i) {
        uint64_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ 0xC96C5795D7870F42ULL : c >> 1;
        table[i] = c;
    }
    // Starts with all ones and complements at the end, the same conditioning the keys test applies
    // to crc64impl.
    uint64_t crc = ~0ULL;
    for (const char byte : text)
        crc = (crc >> 8) ^ table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF];
    return ~crc;
}

} // namespace

class TestConverters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableEntries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<quint64>("entry");
        // Entry 0 is zero in any table built this way, because the low bit is never set.
        QTest::newRow("0") << 0 << Q_UINT64_C(0);
        QTest::newRow("1") << 1 << Q_UINT64_C(0x24854997BA2F81E7);
        QTest::newRow("2") << 2 << Q_UINT64_C(0x490A932F745F03CE);
        QTest::newRow("3") << 3 << Q_UINT64_C(0x6D8FDAB8CE708229);
        QTest::newRow("128") << 128 << Q_UINT64_C(0xA17870F5D4F51B49);
        QTest::newRow("255") << 255 << Q_UINT64_C(0xDDD367D40EBC92D3);
    }

    void tableEntries()
    {
        QFETCH(int, index);
        QFETCH(quint64, entry);
        QCOMPARE(quint64(Converters::kCRC64[index]), entry);
    }

    void keys_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<quint64>("key");
        QTest::newRow("still converter") << QByteArray("SpriteSheetConverter") << Q_UINT64_C(0xD4A93ADD3298DA8D);
        QTest::newRow("movie converter") << QByteArray("MovieConverter") << Q_UINT64_C(0x12BFED9940F4A11D);
        QTest::newRow("check string") << QByteArray("123456789") << Q_UINT64_C(0x83FBBA34AFE8B413);
        // An empty input leaves the all-ones seed, which the final complement turns into 0.
        QTest::newRow("empty") << QByteArray() << Q_UINT64_C(0);
    }

    void keys()
    {
        QFETCH(QByteArray, text);
        QFETCH(quint64, key);
        QCOMPARE(quint64(Converters::key(text.constData(), text.size())), key);
        // key must equal crc64impl seeded with all ones and then complemented.
        QCOMPARE(quint64(~Converters::crc64impl(~0UL, text.constData(), text.size())), key);
        if (!text.isEmpty())
            QVERIFY(quint64(ecmaKey(text)) != key);
    }

    void updatesChainAndZeroBytesChangeNothing()
    {
        const QByteArray text("SpriteSheetConverter");
        const unsigned long whole = Converters::crc64impl(~0UL, text.constData(), text.size());
        const unsigned long half = Converters::crc64impl(~0UL, text.constData(), 7);
        // Feeding the first 7 bytes' result back in as the seed for the rest gives the same value
        // as one pass over the whole string.
        QCOMPARE(Converters::crc64impl(half, text.constData() + 7, text.size() - 7), whole);
        // A zero-length update returns its seed unchanged.
        QCOMPARE(Converters::crc64impl(0x1234UL, text.constData(), 0), 0x1234UL);
    }

    void registryHandsOutOneSharedConverterPerName()
    {
        // Counts are taken relative to before, so the test holds whatever was registered earlier
        // in the run.
        const std::size_t before = Converters::registeredCount();
        const auto first = Converters::getConverter<Cellwright::FreeImageConverter>("SpriteSheetConverter");
        const auto second = Converters::getConverter<Cellwright::FreeImageConverter>("SpriteSheetConverter");
        QVERIFY(first);
        QCOMPARE(first.get(), second.get());
        QCOMPARE(Cellwright::getFIC().get(), first.get());
        // Exactly one new entry shows that this name was not registered earlier and that both
        // calls shared it.
        QCOMPARE(Converters::registeredCount(), before + 1);
    }
};

QTEST_GUILESS_MAIN(TestConverters)
#include "tst_converters.moc"
