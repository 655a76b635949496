import QtQuick 2.15
import QtTest 1.15
import "qrc:/utils.js" as Utils

TestCase {
    name: "PowerOfTwoUtils"

    function test_isPowerOfTwo_data() {
        return [
            { tag: "0", value: 0, expected: false },
            { tag: "1", value: 1, expected: true },
            { tag: "2", value: 2, expected: true },
            { tag: "3", value: 3, expected: false },
            { tag: "1024", value: 1024, expected: true },
            { tag: "1000", value: 1000, expected: false },
            { tag: "2^30", value: 1073741824, expected: true },
            // Judged by the integer part.
            { tag: "2.5", value: 2.5, expected: true },
            { tag: "3.9", value: 3.9, expected: false },
            { tag: "-4", value: -4, expected: false }
        ]
    }

    function test_isPowerOfTwo(data) {
        compare(Utils.isPowerOfTwo(data.value), data.expected)
    }

    function test_getNextPowerOfTwo_data() {
        return [
            { tag: "0", value: 0, expected: 0 },
            { tag: "1", value: 1, expected: 1 },
            { tag: "3", value: 3, expected: 4 },
            { tag: "30", value: 30, expected: 32 },
            { tag: "64", value: 64, expected: 64 },
            { tag: "65", value: 65, expected: 128 },
            { tag: "1000", value: 1000, expected: 1024 },
            { tag: "33.3", value: 33.3, expected: 64 },
            // A fractional value with a power-of-two integer part is returned as it is.
            { tag: "64.5", value: 64.5, expected: 64.5 }
        ]
    }

    function test_getNextPowerOfTwo(data) {
        compare(Utils.getNextPowerOfTwo(data.value), data.expected)
    }

    function test_canPowerOfTwoWithColumn_data() {
        return [
            { tag: "5 frames, 4 columns", frames: 5, w: 30, h: 20, columns: 4,
                canDo: true, cellWidth: 32, cellHeight: 32, resultColumns: 4 },
            { tag: "8 frames, 1 column", frames: 8, w: 100, h: 50, columns: 1,
                canDo: true, cellWidth: 128, cellHeight: 64, resultColumns: 1 },
            { tag: "8 frames, 4 columns", frames: 8, w: 128, h: 64, columns: 4,
                canDo: true, cellWidth: 128, cellHeight: 64, resultColumns: 4 },
            { tag: "3 rows do not divide", frames: 5, w: 30, h: 20, columns: 2,
                canDo: false, cellWidth: 30, cellHeight: 20, resultColumns: 0 },
            { tag: "no columns", frames: 5, w: 30, h: 20, columns: 0,
                canDo: false, cellWidth: 30, cellHeight: 20, resultColumns: 0 }
        ]
    }

    function test_canPowerOfTwoWithColumn(data) {
        const plan = Utils.canPowerOfTwoWithColumn(data.frames, data.w, data.h, data.columns)
        compare(plan.canDo, data.canDo)
        compare(plan.cellWidth, data.cellWidth)
        compare(plan.cellHeight, data.cellHeight)
        compare(plan.columns, data.resultColumns)
    }

    function test_canDoPowerOfTwo_data() {
        return [
            { tag: "5 frames of 30 x 20", frames: 5, w: 30, h: 20,
                canDo: true, columns: 4, cellWidth: 32, cellHeight: 32, valid: [4] },
            { tag: "8 frames of 100 x 50", frames: 8, w: 100, h: 50,
                canDo: true, columns: 1, cellWidth: 128, cellHeight: 64, valid: [1, 2, 4, 8] },
            { tag: "3 frames", frames: 3, w: 30, h: 20,
                canDo: true, columns: 2, cellWidth: 32, cellHeight: 32, valid: [2] },
            { tag: "no frames", frames: 0, w: -1, h: -1,
                canDo: false, columns: 0, cellWidth: -1, cellHeight: -1, valid: [] },
            // 1 column keeps a fractional 32.75-pixel sheet width; 2 columns make it 128.
            { tag: "valid list restarts at the chosen column", frames: 4, w: 32.75, h: 16,
                canDo: true, columns: 2, cellWidth: 64, cellHeight: 16, valid: [2, 4] },
            // Widths below one pixel never fill a whole power-of-two sheet width.
            { tag: "nothing divides", frames: 2, w: 0.5, h: 64.5,
                canDo: false, columns: 0, cellWidth: 0.5, cellHeight: 64.5, valid: [1, 2] }
        ]
    }

    function test_canDoPowerOfTwo(data) {
        const plan = Utils.canDoPowerOfTwo(data.frames, data.w, data.h)
        compare(plan.canDo, data.canDo)
        compare(plan.columns, data.columns)
        compare(plan.cellWidth, data.cellWidth)
        compare(plan.cellHeight, data.cellHeight)
        compare(plan.validColumns, data.valid)
    }
}
