import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The dashed separators, read back from the drawn pixels.
Item {
    id: root
    width: 440
    height: 330

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Component {
        id: linesComponent
        GridLines {
            x: 20
            y: 10
            width: 400
            height: 300
        }
    }

    TestCase {
        name: "GridLines"
        when: windowShown

        function isWhite(image, x, y) {
            return image.red(x, y) === 255 && image.green(x, y) === 255 && image.blue(x, y) === 255
        }

        // Runs of drawn pixels along one row (y fixed) or one column (x fixed) of
        // the lines' area, as [start, length, [r, g, b]].
        function runs(image, lines, along, fixed) {
            const found = []
            const length = along === "x" ? lines.width : lines.height
            let start = -1
            for (let i = 0; i <= length; ++i) {
                const x = lines.x + (along === "x" ? i : fixed)
                const y = lines.y + (along === "x" ? fixed : i)
                const drawn = i < length && !isWhite(image, x, y)
                if (drawn && start < 0)
                    start = i
                if (!drawn && start >= 0) {
                    const sx = lines.x + (along === "x" ? start : fixed)
                    const sy = lines.y + (along === "x" ? fixed : start)
                    found.push([start, i - start, [image.red(sx, sy), image.green(sx, sy), image.blue(sx, sy)]])
                    start = -1
                }
            }
            return found
        }

        function starts(found) {
            return found.map(function (run) { return run[0] })
        }

        function test_separators_data() {
            const black = [0, 0, 0]
            const magenta = [255, 0, 255]
            return [
                { tag: "four columns", properties: { col: 4 },
                  columnsAt: [100, 200, 300], rowsAt: [], width: 2, dash: 5, color: black },
                { tag: "one column", properties: { col: 1 }, columnsAt: [], rowsAt: [], width: 2, dash: 5, color: black },
                { tag: "no columns", properties: { col: 0, row: 0 }, columnsAt: [], rowsAt: [], width: 2, dash: 5,
                  color: black },
                { tag: "three rows, thick long magenta dashes",
                  properties: { row: 3, dashlenght: 7, dashWidth: 3, lineColor: "#ff00ff" },
                  columnsAt: [], rowsAt: [100, 200], width: 3, dash: 7, color: magenta },
                { tag: "five columns and two rows", properties: { col: 5, row: 2 },
                  columnsAt: [80, 160, 240, 320], rowsAt: [150], width: 2, dash: 5, color: black }
            ]
        }

        function test_separators(data) {
            const lines = createTemporaryObject(linesComponent, root, data.properties)
            verify(lines)
            const image = grabImage(root)
            const period = data.dash + 5

            // A row through the first dash of every vertical separator, and a column
            // through the first dash of every horizontal one: no line on the outer edges.
            const across = runs(image, lines, "x", 1)
            compare(starts(across), data.columnsAt, "vertical separators")
            const down = runs(image, lines, "y", 1)
            compare(starts(down), data.rowsAt, "horizontal separators")
            for (const run of across.concat(down)) {
                compare(run[1], data.width, "thickness")
                compare(run[2], data.color, "colour")
            }

            // Whole dashes only: height / (5 + dash) of them down a vertical separator,
            // width / (5 + dash) along a horizontal one.
            for (const x of data.columnsAt) {
                const dashes = runs(image, lines, "y", x)
                compare(dashes.length, Math.floor(300 / period), "dashes down x = " + x)
                compare(dashes[1][0], period)
                verify(dashes.every(function (run) { return run[1] === data.dash }))
            }
            for (const y of data.rowsAt) {
                const dashes = runs(image, lines, "x", y)
                compare(dashes.length, Math.floor(400 / period), "dashes along y = " + y)
                compare(dashes[1][0], period)
                verify(dashes.every(function (run) { return run[1] === data.dash }))
            }
        }

        function test_separatorsFollowTheirCounts() {
            const lines = createTemporaryObject(linesComponent, root)
            compare(runs(grabImage(root), lines, "x", 1).length, 0)
            lines.col = 2
            compare(starts(runs(grabImage(root), lines, "x", 1)), [200])
            lines.width = 300
            compare(starts(runs(grabImage(root), lines, "x", 1)), [150])
        }

        // A dash of no length draws nothing rather than endless nothing.
        function test_dashesOfNoLength() {
            const lines = createTemporaryObject(linesComponent, root, { col: 4, row: 3, dashlenght: 0 })
            const image = grabImage(root)
            compare(runs(image, lines, "x", 1).length, 0)
            compare(runs(image, lines, "x", 100).length, 0)
        }
    }
}
