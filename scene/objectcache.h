#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

namespace Cellwright {

// A bounded cache of values by 64-bit key, newest at the front. Eviction is by
// age of insertion only: finding an entry does not move it. Adding never looks
// for an existing entry, so a key can appear more than once; lookups find the
// newest. When an addition brings the queue to N entries the oldest goes, so at
// most N - 1 entries remain. Not synchronised: callers guard it.
template <typename T, std::size_t N> class ObjectCache
{
    static_assert(N >= 2, "an addition must survive its own eviction");

public:
    struct Entry
    {
        T value;
        std::uint64_t key;
    };

    // The entry just added. Valid until the next addition.
    Entry* add(std::uint64_t key, T value)
    {
        mEntries.push_front(Entry{std::move(value), key});
        if (mEntries.size() == N)
            mEntries.pop_back();
        return find(key);
    }

    // The newest entry with the key, or null.
    Entry* find(std::uint64_t key)
    {
        for (Entry& entry : mEntries)
            if (entry.key == key)
                return &entry;
        return nullptr;
    }

    std::size_t size() const { return mEntries.size(); }

private:
    std::deque<Entry> mEntries;
};

} // namespace Cellwright
