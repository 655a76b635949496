import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/"
import "qrc:/ui/custom"

// The slice dialog over real sheet pictures, alone and driven by the real frame
// grid: field limits, cell rectangles, and the one "Slice" step it records.
Item {
    id: root
    width: 800
    height: 720

    readonly property string folder: CW.getMainTempDirectory()

    function fixtureUrl(name) {
        return "file://" + folder + "/slice-" + name + ".png"
    }

    QtObject {
        id: qApp
        property bool isdarkMode: false
        property var settings: preferences
    }

    CWSettings {
        id: preferences
    }

    component Picture: Canvas {
        property string fileName
        property var fills: []
        visible: false
        onPaint: {
            var ctx = getContext("2d")
            ctx.clearRect(0, 0, width, height)
            for (var i = 0; i < fills.length; ++i) {
                var fill = fills[i]
                ctx.fillStyle = fill.color
                ctx.fillRect(fill.x, fill.y, fill.width, fill.height)
            }
        }
    }

    // A strip of four 64 x 64 cells, a square sheet and a plain 40 x 40 frame.
    Picture {
        fileName: "strip"; width: 256; height: 64
        fills: [{ x: 0, y: 0, width: 64, height: 64, color: "#ff0000" }, { x: 64, y: 0, width: 64, height: 64, color: "#00ff00" },
                { x: 128, y: 0, width: 64, height: 64, color: "#0000ff" }, { x: 192, y: 0, width: 64, height: 64, color: "#ffff00" }]
    }
    Picture { fileName: "square"; width: 100; height: 100; fills: [{ x: 0, y: 0, width: 100, height: 100, color: "#808080" }] }
    Picture { fileName: "sheet6"; width: 90; height: 60; fills: [{ x: 0, y: 0, width: 45, height: 60, color: "#c03020" }] }
    Picture { fileName: "plain"; width: 40; height: 40; fills: [{ x: 0, y: 0, width: 40, height: 40, color: "#2030c0" }] }

    // The grid reaches the dialog by this id, as in the main window.
    SliceAnimDialog {
        id: sliceDialog
    }

    Component {
        id: gridComponent
        ImageGridView {
            width: root.width
            height: 200
        }
    }

    TestCase {
        id: testCase
        name: "SliceDialog"
        when: windowShown

        property var grid: null

        function initTestCase() {
            verify(root.folder !== "")
            for (let i = 0; i < root.children.length; ++i) {
                const picture = root.children[i]
                if (!picture.fileName)
                    continue
                tryVerify(function () { return picture.available }, 5000, picture.fileName)
                picture.requestPaint()
                const path = root.fixtureUrl(picture.fileName).substring("file://".length)
                tryVerify(function () { return picture.save(path) }, 5000, picture.fileName)
            }
        }

        function init() {
            sliceDialog.setRowColumn(1, 1)
            sliceDialog.preSliceFunction = null
            sliceDialog.sliceFunction = null
            sliceDialog.postSliceFunction = null
        }

        function cleanup() {
            if (sliceDialog.visible)
                sliceDialog.close()
            tryCompare(sliceDialog, "visible", false)
            grid = null
        }

        function button(name) {
            const found = findChild(sliceDialog.footer, name)
            verify(found, name)
            return found
        }

        function clickButton(name) {
            const target = button(name)
            verify(target.visible && target.enabled, name)
            mouseClick(target)
        }

        // A grid holding `names` (fixture pictures) in `columns` columns, with no
        // history; waits until every frame knows its picture size.
        function makeGrid(names, columns) {
            grid = createTemporaryObject(gridComponent, root)
            verify(grid)
            grid.viewModel.addImages(names.map(root.fixtureUrl), -1)
            grid.viewModel.columns = columns
            grid.undoMangerStack.clear()
            tryVerify(function () {
                for (let i = 0; i < grid.viewModel.count; ++i) {
                    if (grid.viewModel.get(i).imageSize.width <= 1)
                        return false
                }
                return true
            }, 5000, "every frame reports its picture size")
        }

        function frameState() {
            const frames = []
            for (let i = 0; i < grid.viewModel.count; ++i) {
                const element = grid.viewModel.get(i)
                frames.push({ id: element.objID, source: element.imageFrame, clip: element.imageSheetClippingRect })
            }
            return { columns: grid.viewModel.columns, frames: frames }
        }

        function openFromGrid(index) {
            grid.selectItem(grid.repeaterGrid.itemAt(index))
            verify(grid.sliceAction.enabled)
            grid.sliceAction.trigger()
            tryCompare(sliceDialog, "opened", true)
        }

        function test_fieldMaximaFollowTheImage_data() {
            return [
                { tag: "wide strip", name: "strip", rows: 64, columns: 256 },
                { tag: "square", name: "square", rows: 100, columns: 100 },
                { tag: "3 x 2 sheet", name: "sheet6", rows: 60, columns: 90 }
            ]
        }

        function test_fieldMaximaFollowTheImage(data) {
            sliceDialog.imageSource = root.fixtureUrl(data.name)
            const form = sliceDialog.animControls
            compare(form.rowField.max, data.rows)
            compare(form.columnField.max, data.columns)
            // The provider's host name comes back in lower case.
            compare(String(form.image.source).toLowerCase(),
                    ("image://cwImageProvider/" + root.fixtureUrl(data.name)).toLowerCase())
            tryCompare(form.image, "status", Image.Ready)
            compare(form.image.sourceSize, Qt.size(data.columns, data.rows))
            // A value over the maximum is held at it.
            const spin = findChild(form.columnField, "spinBox")
            spin.value = data.columns + 10
            compare(spin.value, data.columns)
            compare(sliceDialog.columns, data.columns)
        }

        function test_cellRects_data() {
            const third = 100 / 3
            return [
                { tag: "1 x 4 of 256 x 64", rows: 1, columns: 4, size: [256, 64],
                  rects: [[0, 0, 64, 64], [64, 0, 64, 64], [128, 0, 64, 64], [192, 0, 64, 64]] },
                { tag: "2 x 3 of 90 x 60, row by row", rows: 2, columns: 3, size: [90, 60],
                  rects: [[0, 0, 30, 30], [30, 0, 30, 30], [60, 0, 30, 30], [0, 30, 30, 30], [30, 30, 30, 30], [60, 30, 30, 30]] },
                { tag: "3 columns of 100 are not rounded", rows: 1, columns: 3, size: [100, 100],
                  rects: [[0, 0, third, 100], [third, 0, third, 100], [2 * third, 0, third, 100]] },
                { tag: "one cell is the whole picture", rows: 1, columns: 1, size: [7, 5], rects: [[0, 0, 7, 5]] }
            ]
        }

        function test_cellRects(data) {
            const rects = sliceDialog.cellRects(data.rows, data.columns, Qt.size(data.size[0], data.size[1]))
            compare(rects.length, data.rects.length)
            for (let k = 0; k < rects.length; ++k) {
                const r = data.rects[k]
                fuzzyCompare(rects[k].x, r[0], 1e-9, "x of " + k)
                fuzzyCompare(rects[k].y, r[1], 1e-9, "y of " + k)
                fuzzyCompare(rects[k].width, r[2], 1e-9, "width of " + k)
                fuzzyCompare(rects[k].height, r[3], 1e-9, "height of " + k)
            }
        }

        function test_fieldsDriveTheGridLines() {
            sliceDialog.imageSource = root.fixtureUrl("sheet6")
            const form = sliceDialog.animControls
            sliceDialog.setRowColumn(2, 3)
            compare([sliceDialog.rows, sliceDialog.columns], [2, 3])
            compare([form.gridLines.row, form.gridLines.col], [2, 3])
            // An edit in the spin box is a finished edit: it becomes the field's text.
            findChild(form.rowField, "spinBox").value = 4
            compare(form.rowField.text, "4")
            compare(sliceDialog.rows, 4)
            compare(form.gridLines.row, 4)
        }

        // The calls OK makes, recorded without a grid.
        function test_okCallsTheFunctionsInOrder() {
            const calls = []
            sliceDialog.preSliceFunction = function () { calls.push("pre") }
            sliceDialog.sliceFunction = function (urls, rects) {
                calls.push(urls.length + ":" + urls[0] + ":" + rects.length + ":" + rects[0].x + "," + rects[0].y)
            }
            sliceDialog.postSliceFunction = function () { calls.push("post") }
            sliceDialog.imageSource = root.fixtureUrl("sheet6")
            sliceDialog.setRowColumn(2, 2)
            sliceDialog.open()
            tryCompare(sliceDialog, "opened", true)
            clickButton("sliceDialogOKButton")
            tryCompare(sliceDialog, "visible", false)
            const url = root.fixtureUrl("sheet6")
            compare(calls, ["pre", "1:" + url + ":1:0,0", "1:" + url + ":1:45,0", "1:" + url + ":1:0,30",
                            "1:" + url + ":1:45,30", "post"])
        }

        function test_sliceThroughTheGrid_data() {
            const third = 100 / 3
            return [
                { tag: "strip after two frames, one column", frames: ["plain", "strip", "plain"], columns: 1, sheet: 1,
                  rows: 1, cols: 4, resultColumns: 4,
                  cells: [[0, 0, 64, 64], [64, 0, 64, 64], [128, 0, 64, 64], [192, 0, 64, 64]] },
                { tag: "only frame, 2 x 3", frames: ["sheet6"], columns: 1, sheet: 0, rows: 2, cols: 3, resultColumns: 3,
                  cells: [[0, 0, 30, 30], [30, 0, 30, 30], [60, 0, 30, 30], [0, 30, 30, 30], [30, 30, 30, 30], [60, 30, 30, 30]] },
                { tag: "four columns stay four", frames: ["plain", "plain", "strip", "plain", "plain"], columns: 4, sheet: 2,
                  rows: 1, cols: 2, resultColumns: 4, cells: [[0, 0, 128, 64], [128, 0, 128, 64]] },
                { tag: "thirds of 100", frames: ["square"], columns: 1, sheet: 0, rows: 1, cols: 3, resultColumns: 3,
                  cells: [[0, 0, third, 100], [third, 0, third, 100], [2 * third, 0, third, 100]] }
            ]
        }

        function test_sliceThroughTheGrid(data) {
            makeGrid(data.frames, data.columns)
            const before = frameState()
            const sheetUrl = root.fixtureUrl(data.frames[data.sheet])
            openFromGrid(data.sheet)
            compare(String(sliceDialog.imageSource), sheetUrl)
            compare(grid.getObjectsToCopy().length, 0, "the grid gives up its selection")
            sliceDialog.setRowColumn(data.rows, data.cols)
            clickButton("sliceDialogOKButton")
            tryCompare(sliceDialog, "visible", false)

            const after = frameState()
            compare(after.columns, data.resultColumns)
            const kept = before.frames.filter(function (frame, i) { return i !== data.sheet })
            compare(after.frames.length, kept.length + data.cells.length)
            for (let i = 0; i < kept.length; ++i)
                compare(after.frames[i].id, kept[i].id, "frame " + i + " keeps its place")
            for (let k = 0; k < data.cells.length; ++k) {
                const frame = after.frames[kept.length + k]
                const cell = data.cells[k]
                compare(frame.source, sheetUrl)
                fuzzyCompare(frame.clip.x, cell[0], 1e-6, "cell " + k)
                fuzzyCompare(frame.clip.y, cell[1], 1e-6, "cell " + k)
                fuzzyCompare(frame.clip.width, cell[2], 1e-6, "cell " + k)
                fuzzyCompare(frame.clip.height, cell[3], 1e-6, "cell " + k)
            }

            const stack = grid.undoMangerStack
            compare(stack.undoText, "Slice")
            stack.undo()
            compare(stack.canUndo(), false, "one step")
            const undone = frameState()
            compare(undone.columns, before.columns)
            compare(undone.frames.map(function (f) { return f.id }), before.frames.map(function (f) { return f.id }))
            stack.redo()
            compare(frameState().frames.length, after.frames.length)
            compare(frameState().columns, data.resultColumns)
        }

        function test_cancelChangesNothing() {
            makeGrid(["plain", "strip"], 1)
            const before = frameState()
            openFromGrid(1)
            sliceDialog.setRowColumn(1, 4)
            clickButton("sliceDialogCancelButton")
            tryCompare(sliceDialog, "visible", false)
            compare(frameState(), before)
            compare(grid.undoMangerStack.canUndo(), false)
            compare(grid.undoMangerStack.isCreatingGroup, false)
            // The fields keep their values for the next use.
            compare([sliceDialog.rows, sliceDialog.columns], [1, 4])
        }

        function test_neitherEscapeNorAClickOutsideCloses() {
            sliceDialog.imageSource = root.fixtureUrl("strip")
            sliceDialog.open()
            tryCompare(sliceDialog, "opened", true)
            keyClick(Qt.Key_Escape)
            mouseClick(root, 5, 5)
            verify(sliceDialog.visible)
            compare(sliceDialog.modal, true)
        }

        function test_grab() {
            sliceDialog.imageSource = root.fixtureUrl("strip")
            sliceDialog.setRowColumn(1, 4)
            sliceDialog.open()
            tryCompare(sliceDialog, "opened", true)
            const form = sliceDialog.animControls
            tryCompare(form.image, "status", Image.Ready)
            // The 4 : 1 strip fills the width of the 512 x 384 form.
            compare([form.width, form.height], [512, 384])
            compare([form.image.paintedWidth, form.image.paintedHeight], [512, 128])
            compare([form.gridLines.width, form.gridLines.height], [512, 128])
            compare([form.checker.width, form.checker.height], [512, 128])
            waitForRendering(form)
            const image = grabImage(root)
            image.save(CW.getUserHomePath() + "/slicedialog-grab.png")
        }
    }
}
