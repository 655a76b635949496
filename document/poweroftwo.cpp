/*
 * Power-of-two sheet arithmetic on doubles: toInt32 gives isPowerOfTwo a script-style bit test,
 * nextPowerOfTwo rounds up with it, withColumns sizes cells for one column count, and planFor
 * tries 1, 2, 4, ... columns through withColumns and lists the valid ones.
 */
#include "document/poweroftwo.h"

#include <cmath>
#include <cstdint>

namespace Cellwright::PowerOfTwo {

namespace {

// A script's ToInt32: truncation, then the value modulo 2^32 as a signed integer.
std::int32_t toInt32(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double truncated = std::trunc(v);
    // This wraps the value into one 32-bit turn: -1 becomes 4294967295, which the two casts below
    // read back as -1.
    const double wrapped = std::fmod(truncated, 4294967296.0);
    const double positive = wrapped < 0 ? wrapped + 4294967296.0 : wrapped;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(positive));
}

} // namespace

bool isPowerOfTwo(double v)
{
    // 8 & 7 is 0, so 8 passes, and 6 & 5 is 4, so 6 fails; 1.5 passes, as 1 & 0.
    return v != 0 && (toInt32(v) & toInt32(v - 1)) == 0;
}

double nextPowerOfTwo(double v)
{
    if (isPowerOfTwo(v))
        return v;
    // 5 is not a power of two: ln 5 / ln 2 is about 2.32, ceil gives 3, so the result is 8.
    return std::pow(2.0, std::ceil(std::log(v) / std::log(2.0)));
}

Plan withColumns(int frameCount, double frameWidth, double frameHeight, int columns)
{
    const double rows = columns == 0 ? 0 : std::ceil(double(frameCount) / columns);
    // Take 8 frames of 30 x 20 in 4 columns: that gives 2 rows, a 64 x 128 sheet and 32 x 32
    // cells. With 10 frames there are 3 rows, which do not divide 64 evenly, so the plan is
    // refused.
    const double sheetHeight = nextPowerOfTwo(rows * frameHeight);
    const double sheetWidth = nextPowerOfTwo(double(columns) * frameWidth);
    // fmod by 0 is NaN, which is not 0: no rows or no columns is no plan.
    if (std::fmod(sheetHeight, rows) == 0 && std::fmod(sheetWidth, double(columns)) == 0) {
        Plan plan;
        plan.canDo = true;
        plan.cellWidth = sheetWidth / columns;
        plan.cellHeight = sheetHeight / rows;
        plan.columns = columns;
        return plan;
    }
    Plan refused;
    refused.cellWidth = frameWidth;
    refused.cellHeight = frameHeight;
    return refused;
}

Plan planFor(int frameCount, double frameWidth, double frameHeight)
{
    Plan result;
    result.cellWidth = frameWidth;
    result.cellHeight = frameHeight;
    std::vector<int> valid;
    // The i < 31 bound keeps 1 << i inside an int.
    for (int i = 0; i < 31 && (1 << i) <= frameCount; ++i) {
        const int columns = 1 << i;
        const double rows = std::ceil(double(frameCount) / columns);
        if (!isPowerOfTwo(rows))
            continue;
        valid.push_back(columns);
        // Once a plan is chosen, later column counts are only listed and are not tried.
        if (result.canDo)
            continue;
        Plan plan = withColumns(frameCount, frameWidth, frameHeight, columns);
        if (plan.canDo) {
            result = plan;
            valid = {columns};
        }
    }
    result.validColumns = std::move(valid);
    return result;
}

QVariantList toVariantList(const std::vector<int>& columns)
{
    QVariantList list;
    list.reserve(int(columns.size()));
    for (const int c : columns)
        list.append(c);
    return list;
}

} // namespace Cellwright::PowerOfTwo
