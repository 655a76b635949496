.pragma library

// Power-of-two arithmetic behind the "Keep Power of Two" sheet layout.

// A fractional value is judged by its integer part, because both operands of the
// bitwise AND are truncated to 32-bit integers.
function isPowerOfTwo(v) {
    return v !== 0 && ((v | 0) & ((v - 1) | 0)) === 0
}

// 0 gives 0: the logarithm of 0 is minus infinity and 2 to that power is 0.
function getNextPowerOfTwo(v) {
    if (isPowerOfTwo(v))
        return v
    return Math.pow(2, Math.ceil(Math.log(v) / Math.log(2)))
}

// The cell size that makes a sheet of `columns` columns a power of two on both
// sides, when the power-of-two sides divide evenly into rows and columns.
function canPowerOfTwoWithColumn(frameCount, frameWidth, frameHeight, columns) {
    const rows = columns === 0 ? 0 : Math.ceil(frameCount / columns)
    const sheetHeight = getNextPowerOfTwo(rows * frameHeight)
    const sheetWidth = getNextPowerOfTwo(columns * frameWidth)
    if (sheetHeight % rows === 0 && sheetWidth % columns === 0) {
        return {
            "canDo": true,
            "cellWidth": sheetWidth / columns,
            "cellHeight": sheetHeight / rows,
            "columns": columns
        }
    }
    return { "canDo": false, "cellWidth": frameWidth, "cellHeight": frameHeight, "columns": 0 }
}

// Tries 1, 2, 4, ... columns. Every column count whose row count is a power of two
// is valid; the first valid one that also yields a power-of-two cell size wins, and
// the list of valid columns restarts there so that it never offers fewer columns
// than the chosen layout.
function canDoPowerOfTwo(frameCount, frameWidth, frameHeight) {
    let result = { "canDo": false, "cellWidth": frameWidth, "cellHeight": frameHeight, "columns": 0 }
    let validColumns = []
    for (let i = 0; Math.pow(2, i) <= frameCount; ++i) {
        const columns = Math.pow(2, i)
        const rows = Math.ceil(frameCount / columns)
        if (!isPowerOfTwo(rows))
            continue
        validColumns.push(columns)
        if (result.canDo)
            continue
        const plan = canPowerOfTwoWithColumn(frameCount, frameWidth, frameHeight, columns)
        if (plan.canDo) {
            result = plan
            validColumns = [columns]
        }
    }
    result.validColumns = validColumns
    return result
}
