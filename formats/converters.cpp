#include "formats/converters.h"

#include <climits>

namespace Cellwright {

static_assert(sizeof(unsigned long) * CHAR_BIT == 64, "the CRC-64 keys need a 64-bit unsigned long");

namespace {

// Reflected form of the polynomial 0x92D8AF2BAF0E1E85. It matches no catalogued
// CRC-64 variant, so the table is generated rather than copied from a standard.
constexpr uint64_t kReflectedPolynomial = 0xA17870F5D4F51B49ULL;

constexpr std::array<uint64_t, 256> makeCrc64Table()
{
    std::array<uint64_t, 256> table{};
    for (uint64_t i = 0; i < 256; ++i) {
        uint64_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ kReflectedPolynomial : c >> 1;
        table[i] = c;
    }
    return table;
}

// Catch a mistyped polynomial at compile time.
static_assert(makeCrc64Table()[1] == 0x24854997BA2F81E7ULL);
static_assert(makeCrc64Table()[128] == kReflectedPolynomial);
static_assert(makeCrc64Table()[255] == 0xDDD367D40EBC92D3ULL);

} // namespace

const std::array<uint64_t, 256> Converters::kCRC64 = makeCrc64Table();

std::unordered_map<unsigned long, std::shared_ptr<IConverter>> Converters::m_mConverters;

unsigned long Converters::crc64impl(unsigned long crc, const char* data, unsigned long length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (unsigned long i = 0; i < length; ++i)
        crc = (crc >> 8) ^ kCRC64[(crc ^ bytes[i]) & 0xFF];
    return crc;
}

} // namespace Cellwright
