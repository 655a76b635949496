#pragma once

#include "formats/iconverter.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace Cellwright {

// The process-wide registry of shared converters, keyed by the CRC-64 of a
// fixed converter name. The same CRC-64 keys the decoded-image cache.
class Converters
{
public:
    Converters() = delete;

    static const std::array<uint64_t, 256> kCRC64;

    // One table-driven CRC-64 step over `length` bytes. Sets no initial value
    // and does not complement the result, so calls can be chained.
    static unsigned long crc64impl(unsigned long crc, const char* data, unsigned long length);

    // The key of a text: all-ones start value, complemented result.
    static unsigned long key(const char* data, unsigned long length)
    {
        return ~crc64impl(~0UL, data, length);
    }
    static unsigned long key(const char* text) { return key(text, static_cast<unsigned long>(std::strlen(text))); }

    // The shared converter registered under `name`, created with T's default
    // constructor on the first request. Entries are never replaced, so the
    // entry for a name always holds that name's class.
    template <typename T>
    static std::shared_ptr<T> getConverter(const char* name)
    {
        const unsigned long nameKey = key(name);
        const auto found = m_mConverters.find(nameKey);
        if (found != m_mConverters.end())
            return std::static_pointer_cast<T>(found->second);
        auto converter = std::make_shared<T>();
        m_mConverters.emplace(nameKey, converter);
        return converter;
    }

    static std::size_t registeredCount() { return m_mConverters.size(); }

private:
    static std::unordered_map<unsigned long, std::shared_ptr<IConverter>> m_mConverters;
};

} // namespace Cellwright
