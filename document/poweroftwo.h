#pragma once

#include <QVariantList>

#include <vector>

namespace Cellwright::PowerOfTwo {

// The arithmetic behind the "Keep Power of Two" sheet layout. Values are real
// numbers, judged as the interface's script library judges them, so that the
// document and its views agree on every cell size.

// True when `v` is not 0 and the bitwise AND of v and v - 1, both truncated to
// 32-bit integers, is 0: a fractional value is judged by its integer part.
bool isPowerOfTwo(double v);

// `v` itself when it is a power of two; otherwise 2 raised to
// ceil(ln v / ln 2). 0 gives 0; a negative value gives NaN.
double nextPowerOfTwo(double v);

struct Plan
{
    bool canDo = false;
    double cellWidth = 0;
    double cellHeight = 0;
    int columns = 0;
    // Only filled by planFor: the column counts that keep the sheet a power of two.
    std::vector<int> validColumns;
};

// The cell size that makes a sheet of `columns` columns a power of two on
// both sides, when the power-of-two sides divide evenly into the rows and
// columns; otherwise not can-do, with the given frame size and 0 columns.
Plan withColumns(int frameCount, double frameWidth, double frameHeight, int columns);

// Tries 1, 2, 4, ... columns while they are not more than the frames. Every
// column count whose row count is a power of two is valid; the first valid one
// that also gives a power-of-two cell size wins, and the valid list restarts
// there, so it never offers fewer columns than the chosen layout.
Plan planFor(int frameCount, double frameWidth, double frameHeight);

QVariantList toVariantList(const std::vector<int>& columns);

} // namespace Cellwright::PowerOfTwo
