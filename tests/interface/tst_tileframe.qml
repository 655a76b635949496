import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQml.Models 2.15
import QtTest 1.15
import "qrc:/"
import "qrc:/ui/custom"

// Frame tiles in a real grid of delegates over a real document and undo
// manager, drawing real picture files; checked by their pixels and by driving
// them with the mouse.
Item {
    id: root
    width: 480
    height: 300

    readonly property string folder: CW.getMainTempDirectory()
    readonly property string redUrl: "file://" + folder + "/tileframe-red.png"
    readonly property string greenUrl: "file://" + folder + "/tileframe-green.png"
    readonly property string splitUrl: "file://" + folder + "/tileframe-split.png"

    // Where documents find the main window's settings.
    QtObject {
        id: qApp
        property var settings: preferences
    }

    CWSettings {
        id: preferences
    }

    // Fixture pictures, painted here and saved as files; hidden under the background.
    component Picture: Canvas {
        property var fills: []
        onPaint: {
            var painter = getContext("2d")
            painter.clearRect(0, 0, width, height)
            for (var i = 0; i < fills.length; ++i) {
                var fill = fills[i]
                painter.fillStyle = fill.color
                painter.fillRect(fill.x, fill.y, fill.width, fill.height)
            }
        }
    }
    Picture {
        id: redPicture
        width: 48; height: 32
        fills: [{ x: 0, y: 0, width: 48, height: 32, color: "#ff0000" }]
    }
    Picture {
        id: greenPicture
        width: 24; height: 16
        fills: [{ x: 0, y: 0, width: 24, height: 16, color: "#00ff00" }]
    }
    // Blue on the left half, yellow on the right half.
    Picture {
        id: splitPicture
        width: 48; height: 32
        fills: [{ x: 0, y: 0, width: 24, height: 32, color: "#0000ff" },
                { x: 24, y: 0, width: 24, height: 32, color: "#ffff00" }]
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    // The grid as the frame grid lays it out: a grid positioner with a repeater
    // over a delegate model of the document, one TileFrame per frame.
    Component {
        id: gridComponent

        Item {
            id: gridView
            x: 20
            y: 20
            width: 440
            height: 260

            property alias viewModel: frames
            property alias undoMangerStack: undoManager
            property alias positioner: positioner
            property real scaleFactor: 1
            readonly property real cellWidth: frames.cellWidth
            readonly property real cellHeight: frames.cellHeight
            property bool containsFileDrag: false
            property int clicks: 0
            property int doubleClicks: 0
            property int rightPresses: 0

            signal viewModelUpdated()

            UndoManager {
                id: undoManager
            }

            ImageTileModel {
                id: frames
                undoStack: undoManager
                onModelChanged: gridView.viewModelUpdated()
            }

            // Selection lives here, under the tiles.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: gridView.clicks++
                onDoubleClicked: gridView.doubleClicks++
                onPressed: function (mouse) {
                    if (mouse.button === Qt.RightButton)
                        gridView.rightPresses++
                }
            }

            Grid {
                id: positioner
                columns: Math.max(1, frames.columns)
                Repeater {
                    id: repeater
                    model: DelegateModel {
                        model: frames
                        delegate: TileFrame {
                            frameWidth: gridView.cellWidth * gridView.scaleFactor
                            frameHeight: gridView.cellHeight * gridView.scaleFactor
                            visualIndex: DelegateModel.itemsIndex
                            isOutlined: false
                            view: gridView
                        }
                    }
                }
            }
        }
    }

    TestCase {
        id: testCase
        name: "TileFrame"
        when: windowShown

        property var grid: null

        function initTestCase() {
            verify(root.folder !== "")
            const pictures = [[redPicture, root.redUrl], [greenPicture, root.greenUrl], [splitPicture, root.splitUrl]]
            for (const [picture, url] of pictures) {
                tryVerify(function () { return picture.available })
                picture.requestPaint()
                tryVerify(function () { return picture.save(url.substring("file://".length)) })
            }
        }

        function init() {
            preferences.highlightColor = "blue"
            grid = createTemporaryObject(gridComponent, root)
            verify(grid)
        }

        // Adds the frames and waits until every tile has reported the size of its picture.
        function addFrames(urls, columns) {
            grid.viewModel.addImages(urls, -1)
            if (columns)
                grid.viewModel.columns = columns
            tryVerify(function () {
                for (let i = 0; i < grid.viewModel.count; ++i) {
                    if (grid.viewModel.get(i).imageSize.width <= 1)
                        return false
                }
                return true
            }, 5000, "every tile reports its image size")
        }

        function delegateAt(index) {
            return findChild(grid, "tileRoot_" + index)
        }

        function tileOf(delegate) {
            return findChild(delegate, "tileImage")
        }

        // The cell an item is drawn in: its nearest visual ancestor that is a cell.
        function cellOf(item) {
            for (let up = item ? item.parent : null; up; up = up.parent) {
                if (String(up.objectName).startsWith("tileRoot_"))
                    return up
            }
            return null
        }

        function order() {
            const ids = []
            for (let i = 0; i < grid.viewModel.count; ++i)
                ids.push(grid.viewModel.get(i).objID)
            return ids
        }

        function rgb(image, x, y) {
            return [image.red(x, y), image.green(x, y), image.blue(x, y)]
        }

        function compareColor(image, x, y, expected, what) {
            const actual = rgb(image, x, y)
            for (let c = 0; c < 3; ++c) {
                if (Math.abs(actual[c] - expected[c]) > 3) {
                    fail(what + " at (" + x + ", " + y + "): " + JSON.stringify(actual) + ", expected "
                         + JSON.stringify(expected))
                }
            }
        }

        // Grid coordinates to window coordinates.
        function gx(x) { return grid.x + x }
        function gy(y) { return grid.y + y }

        function test_framesAreCentredInTheirCells() {
            addFrames([root.redUrl, root.greenUrl], 2)
            compare([grid.cellWidth, grid.cellHeight], [48, 32])
            const green = grid.viewModel.get(1)
            compare([green.frameRect.width, green.frameRect.height], [24, 16])
            tryCompare(tileOf(delegateAt(1)), "width", 24)
            compare([delegateAt(1).width, delegateAt(1).height], [48, 32])

            const image = grabImage(root)
            const white = [255, 255, 255]
            // The 48 x 32 frame fills its cell inside the 2-pixel border.
            compareColor(image, gx(24), gy(16), [255, 0, 0], "red frame")
            compareColor(image, gx(2), gy(28), [255, 0, 0], "red frame at its left edge")
            compareColor(image, gx(45), gy(28), [255, 0, 0], "red frame at its right edge")
            // The 24 x 16 frame covers x 12..35, y 8..23 of the second cell.
            const cell = 48
            const probes = [
                [12, 8, [0, 255, 0], "green top-left"], [35, 23, [0, 255, 0], "green bottom-right"],
                [24, 16, [0, 255, 0], "green centre"],
                [11, 16, white, "left of green"], [36, 16, white, "right of green"],
                [24, 7, white, "above green"], [24, 24, white, "below green"]
            ]
            for (const [x, y, color, what] of probes)
                compareColor(image, gx(cell + x), gy(y), color, what)
        }

        function test_cellBorder_data() {
            return [
                { tag: "resting", outlined: false, width: 2, color: [0, 0, 0] },
                // "#7f000000" over white
                { tag: "outlined", outlined: true, width: 8, color: [128, 128, 128] }
            ]
        }

        function test_cellBorder(data) {
            addFrames([root.redUrl, root.greenUrl], 2)
            delegateAt(1).isOutlined = data.outlined
            tryCompare(tileOf(delegateAt(1)), "width", 24)
            const image = grabImage(root)
            // Beside and below the green frame the second cell shows the background;
            // the number sits in its top-left corner.
            const y = 20
            const white = [255, 255, 255]
            for (let k = 0; k < data.width; ++k) {
                compareColor(image, gx(48 + k), gy(y), data.color, "left border")
                compareColor(image, gx(48 + 47 - k), gy(y), data.color, "right border")
                compareColor(image, gx(48 + 10), gy(31 - k), data.color, "bottom border")
            }
            compareColor(image, gx(48 + data.width), gy(y), white, "inside the left border")
            compareColor(image, gx(48 + 47 - data.width), gy(y), white, "inside the right border")
            compareColor(image, gx(48 + 10), gy(31 - data.width), white, "inside the bottom border")
        }

        function test_selectionHighlightFollowsThePreferences_data() {
            return [
                { tag: "default blue", setting: "blue", overWhite: [178, 178, 255], overGreen: [0, 178, 77] },
                { tag: "red", setting: "#ff0000", overWhite: [255, 178, 178], overGreen: [77, 178, 0] }
            ]
        }

        function test_selectionHighlightFollowsThePreferences(data) {
            addFrames([root.redUrl, root.greenUrl], 2)
            tryCompare(tileOf(delegateAt(1)), "width", 24)
            preferences.highlightColor = data.setting
            delegateAt(1).isHighlighted = true
            let image = grabImage(root)
            compareColor(image, gx(48 + 5), gy(28), data.overWhite, "highlight over the background")
            compareColor(image, gx(48 + 24), gy(16), data.overGreen, "highlight over the frame")
            compareColor(image, gx(24), gy(16), [255, 0, 0], "the other cell is not highlighted")
            delegateAt(1).isHighlighted = false
            image = grabImage(root)
            compareColor(image, gx(48 + 5), gy(28), [255, 255, 255], "highlight gone")
        }

        // The grid draws the numbers (tst_imagegridview): a cell knows its place and its frame.
        function test_cellsFollowTheOrder() {
            addFrames([root.redUrl, root.greenUrl, root.splitUrl], 3)
            const first = delegateAt(0)
            compare(first.objID, grid.viewModel.get(0).objID)
            compare(first.objIDStr, String(grid.viewModel.get(0).objID))
            grid.viewModel.move(0, 2, 1)
            compare(first.visualIndex, 2)
            compare(first.objectName, "tileRoot_2")
        }

        // Regions of the 48 x 32 blue|yellow picture: the whole frame, a slice of
        // its right half, and the whole frame trimmed to its right half.
        function test_regionsOfThePicture_data() {
            const blue = [0, 0, 255]
            const yellow = [255, 255, 0]
            const white = [255, 255, 255]
            return [
                { tag: "whole", add: Qt.rect(0, 0, -1, -1), trim: null, before: 48, width: 48,
                  probes: [[2, 16, blue], [23, 16, blue], [24, 16, yellow], [45, 16, yellow]] },
                { tag: "slice", add: Qt.rect(24, 0, 24, 32), trim: null, before: 24, width: 24,
                  probes: [[11, 16, white], [12, 16, yellow], [35, 16, yellow], [36, 16, white]] },
                { tag: "trimmed", add: Qt.rect(0, 0, -1, -1), trim: Qt.rect(24, 0, 24, 32), before: 48, width: 24,
                  probes: [[11, 16, white], [12, 16, yellow], [35, 16, yellow], [36, 16, white]] }
            ]
        }

        function test_regionsOfThePicture(data) {
            // The red frame keeps the cell 48 x 32 whatever the other frame shows.
            grid.viewModel.addImagesWithRect([root.splitUrl, root.redUrl], -1, [data.add, Qt.rect(0, 0, -1, -1)])
            grid.viewModel.columns = 2
            const tile = tileOf(delegateAt(0))
            tryVerify(function () { return grid.viewModel.get(1).imageSize.width === 48 })
            tryCompare(tile, "width", data.before)
            if (data.trim) {
                grid.viewModel.setRect([0], data.trim, "imageTrimRect")
                // The grid tells its tiles through viewModelUpdated.
                compare(tile.trimRect, data.trim)
                tryCompare(tile, "width", data.width)
            }
            compare([grid.cellWidth, grid.cellHeight], [48, 32])
            const image = grabImage(root)
            for (const [x, y, color] of data.probes)
                compareColor(image, gx(x), gy(y), color, data.tag)

            if (data.trim) {
                grid.undoMangerStack.undo()
                tryCompare(tile, "width", 48)
                compareColor(grabImage(root), gx(2), gy(16), [0, 0, 255], "trim undone")
            }
        }

        function test_zoomScalesTheCell_data() {
            return [
                { tag: "half of 33", scale: 0.5, size: 16 },
                { tag: "whole", scale: 1, size: 33 },
                { tag: "one and a half of 33", scale: 1.5, size: 49 }
            ]
        }

        function test_zoomScalesTheCell(data) {
            addFrames([root.greenUrl], 1)
            grid.viewModel.overideLargestFrameSize = true
            verify(grid.viewModel.updateCellWidth(33))
            verify(grid.viewModel.updateCellHeight(33))
            grid.scaleFactor = data.scale
            const cell = delegateAt(0)
            compare([cell.width, cell.height], [data.size, data.size])
            compare(tileOf(cell).scale, data.scale)
        }

        // The shared tool tip of the window.
        function toolTip() {
            return root.ToolTip.toolTip
        }

        function showToolTipOver(x, y) {
            mouseMove(grid, x, y)
            // Not at once: only after the pointer has rested.
            compare(toolTip().visible, false)
            tryCompare(toolTip(), "visible", true, 5000)
        }

        function test_toolTip_data() {
            return [
                { tag: "mouse leaves", hide: function () { mouseMove(root, 5, 295) } },
                { tag: "button pressed", hide: function () { mousePress(grid, 60, 28) },
                  after: function () { mouseRelease(grid, 60, 28) } },
                { tag: "file drag over the grid", hide: function () { grid.containsFileDrag = true } },
                { tag: "pointer rests", hide: function () {}, wait: 8000 }
            ]
        }

        function test_toolTip(data) {
            addFrames([root.redUrl, root.greenUrl], 2)
            showToolTipOver(60, 28)
            // The file as its user knows it, not its URL: a copy in the temporary folder by its name.
            compare(toolTip().text, "tileframe-green.png" + "\nImage Size: 24 X 16\nFrame Size: 48 X 32")
            compare(toolTip().delay, 1500)
            data.hide()
            tryCompare(toolTip(), "visible", false, data.wait || 5000)
            if (data.after)
                data.after()
            mouseMove(root, 5, 295)
        }

        function test_clicksGoOnToTheGrid() {
            addFrames([root.redUrl], 1)
            grid.undoMangerStack.clear()
            mouseClick(grid, 24, 16)
            compare(grid.clicks, 1)
            mouseDoubleClickSequence(grid, 24, 16)
            compare(grid.doubleClicks, 1)
            mouseClick(grid, 24, 16, Qt.RightButton)
            compare(grid.rightPresses, 1)
            compare(grid.undoMangerStack.undoAllowed, false)
        }

        // Four frames in one row of 100 x 100 cells, with no history yet.
        function prepareRow() {
            addFrames([root.redUrl, root.greenUrl, root.splitUrl, root.redUrl], 4)
            grid.viewModel.overideLargestFrameSize = true
            verify(grid.viewModel.updateCellWidth(100))
            verify(grid.viewModel.updateCellHeight(100))
            grid.undoMangerStack.clear()
            waitForItemPolished(grid.positioner)
            compare(delegateAt(3).x, 300)
            return order()
        }

        property real pointerX: 0
        property real pointerY: 0

        // Presses in the centre of cell `from` and drags until the tile is dragged.
        function startDrag(from) {
            pointerX = from * 100 + 50
            pointerY = 50
            mousePress(grid, pointerX, pointerY)
            for (let i = 0; i < 3; ++i) {
                pointerX += 10
                mouseMove(grid, pointerX, pointerY, -1, Qt.LeftButton)
            }
        }

        // The drag's hot spot trails the pointer by the drag threshold; moves the
        // pointer in small steps until the hot spot (the tile's centre) is at (x, y).
        function moveHotSpotTo(tile, x, y) {
            for (let i = 0; i < 100; ++i) {
                const hot = tile.mapToItem(grid, tile.width / 2, tile.height / 2)
                const dx = x - hot.x
                const dy = y - hot.y
                if (Math.abs(dx) < 1 && Math.abs(dy) < 1)
                    return
                pointerX += Math.max(-10, Math.min(10, dx))
                pointerY += Math.max(-10, Math.min(10, dy))
                mouseMove(grid, pointerX, pointerY, -1, Qt.LeftButton)
                // One turn of the event loop: the drag posts its move to the drop areas.
                wait(0)
                // Moves lay the cells out again before the next frame, as they do for users.
                waitForItemPolished(grid.positioner)
            }
            fail("the dragged tile does not follow the pointer")
        }

        function endDrag() {
            mouseRelease(grid, pointerX, pointerY)
        }

        function test_dragAcrossCellsIsOneUndoStep() {
            const before = prepareRow()
            const dragged = delegateAt(0)
            const tile = tileOf(dragged)
            startDrag(0)
            for (const cell of [1, 2, 3]) {
                moveHotSpotTo(tile, cell * 100 + 50, 50)
                // Each cell entered is one move; the dragged frame's index follows.
                compare(dragged.visualIndex, cell)
            }
            compare(tile.state, "drag")
            compare(tile.parent, grid)
            compare(grid.undoMangerStack.isCreatingGroup, true)
            endDrag()

            const moved = [before[1], before[2], before[3], before[0]]
            compare(order(), moved)
            compare(grid.viewModel.json.map(function (entry) { return entry.id }), moved)
            compare(grid.undoMangerStack.isCreatingGroup, false)
            compare(grid.undoMangerStack.autoCallRedo, true)
            compare(grid.undoMangerStack.undoText, "Move")
            compare(dragged.visualIndex, 3)
            // Back in its cell, centred again.
            compare(tile.state, "")
            compare(cellOf(tile), dragged)
            tryCompare(tile, "x", (100 - tile.width) / 2)

            grid.undoMangerStack.undo()
            compare(order(), before)
            compare(grid.undoMangerStack.undoAllowed, false)
            grid.undoMangerStack.redo()
            compare(order(), moved)
        }

        function test_dragsThatEnterNoOtherCellRecordNothing_data() {
            return [
                { tag: "released over its own cell", path: [[90, 50], [70, 80], [50, 50]] },
                // Within 15 pixels of the next cell's edges: outside its drop area.
                { tag: "only the margin of the next cell", path: [[90, 50], [108, 50], [108, 8], [192, 8], [192, 92]] }
            ]
        }

        function test_dragsThatEnterNoOtherCellRecordNothing(data) {
            const before = prepareRow()
            const tile = tileOf(delegateAt(0))
            startDrag(0)
            for (const [x, y] of data.path)
                moveHotSpotTo(tile, x, y)
            compare(tile.state, "drag")
            endDrag()
            compare(order(), before)
            compare(grid.undoMangerStack.isCreatingGroup, false)
            compare(grid.undoMangerStack.undoAllowed, false)
            compare(tile.state, "")
        }

        // A background import keeps its undo group open and has every collected
        // edit performed at once; a drag meanwhile moves each frame once and
        // leaves the import's group for the import to close.
        function test_dragWhileAnotherGroupIsOpen() {
            const before = prepareRow()
            const stack = grid.undoMangerStack
            stack.autoCallRedoGroup = true
            stack.beginGroup("Import Images")
            startDrag(0)
            moveHotSpotTo(tileOf(delegateAt(0)), 150, 50)
            endDrag()
            const moved = [before[1], before[0], before[2], before[3]]
            compare(order(), moved)
            compare(stack.isCreatingGroup, true)
            stack.endGroup()
            stack.autoCallRedoGroup = false
            compare(stack.undoText, "Import Images")
            compare(order(), moved)
            stack.undo()
            compare(order(), before)
        }

        // Drags that are not tiles' carry no visual index and move nothing.
        function test_foreignDragsAreIgnored() {
            const before = prepareRow()
            const foreign = createTemporaryQmlObject(
                "import QtQuick 2.15; Rectangle { width: 10; height: 10; property bool dragging: false;"
                + " Drag.active: dragging }", root)
            foreign.x = grid.x + 150
            foreign.y = grid.y + 45
            foreign.dragging = true
            foreign.x = grid.x + 250
            foreign.x = grid.x + 350
            foreign.dragging = false
            compare(order(), before)
            compare(grid.undoMangerStack.isCreatingGroup, false)
        }
    }
}
