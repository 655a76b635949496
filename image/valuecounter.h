#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Cellwright {

// Counts occurrences of 32-bit values in one flat open-addressing table, for
// finding a picture's most frequent colour without a node allocation per
// colour. Internal to the image code.
class ValueCounter
{
public:
    void add(std::uint32_t value, long long count)
    {
        if ((mUsed + 1) * 2 > mCounts.size())
            grow();
        std::size_t slot = slotOf(value);
        while (mCounts[slot] != 0 && mValues[slot] != value)
            slot = (slot + 1) & (mCounts.size() - 1);
        if (mCounts[slot] == 0)
            ++mUsed;
        mValues[slot] = value;
        mCounts[slot] += count;
    }

    // The value with the highest count, the smallest such value on a tie; 0 when nothing was counted.
    std::uint32_t mostFrequent() const
    {
        std::uint32_t best = 0;
        long long bestCount = 0;
        for (std::size_t slot = 0; slot < mCounts.size(); ++slot) {
            const long long count = mCounts[slot];
            if (count > bestCount || (count == bestCount && count > 0 && mValues[slot] < best)) {
                best = mValues[slot];
                bestCount = count;
            }
        }
        return best;
    }

private:
    std::size_t slotOf(std::uint32_t value) const
    {
        // Fibonacci hashing: the high bits of the product spread clustered colours.
        return static_cast<std::size_t>((value * 0x9E3779B97F4A7C15ull) >> (64 - mBits));
    }

    void grow()
    {
        std::vector<std::uint32_t> values;
        std::vector<long long> counts;
        values.swap(mValues);
        counts.swap(mCounts);
        mBits = counts.empty() ? 8 : mBits + 1;
        mValues.assign(std::size_t(1) << mBits, 0);
        mCounts.assign(std::size_t(1) << mBits, 0);
        mUsed = 0;
        for (std::size_t slot = 0; slot < counts.size(); ++slot) {
            if (counts[slot] != 0)
                add(values[slot], counts[slot]);
        }
    }

    std::vector<std::uint32_t> mValues;
    std::vector<long long> mCounts;
    std::size_t mUsed = 0;
    int mBits = 0;
};

} // namespace Cellwright
