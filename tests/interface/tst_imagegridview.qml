import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/"
import "qrc:/ui/custom"

// The frame grid in a real window over real picture files, driven by mouse
// and keys: selection, clipboard, editing with undo, trimming, zoom, the
// canvas and the drag-reorder hookup of the tiles.
Item {
    id: root
    width: 640
    height: 480

    readonly property string folder: CW.getMainTempDirectory()

    function fixtureUrl(name) {
        return "file://" + folder + "/grid-" + name + ".png"
    }

    // Stands in for the main window's members the grid reads.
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
        onPaint: {
            var context2d = getContext("2d")
            context2d.clearRect(0, 0, width, height)
            for (var i = 0; i < fills.length; ++i) {
                var fill = fills[i]
                context2d.fillStyle = fill.color
                context2d.fillRect(fill.x, fill.y, fill.width, fill.height)
            }
        }
    }

    // Solid 40 x 40 frames for the grid, and two with transparent borders for trimming.
    Picture { fileName: "red"; width: 40; height: 40; fills: [{ x: 0, y: 0, width: 40, height: 40, color: "#ff0000" }] }
    Picture { fileName: "green"; width: 40; height: 40; fills: [{ x: 0, y: 0, width: 40, height: 40, color: "#00ff00" }] }
    Picture { fileName: "blue"; width: 40; height: 40; fills: [{ x: 0, y: 0, width: 40, height: 40, color: "#0000ff" }] }
    Picture { fileName: "tall"; width: 40; height: 40; fills: [{ x: 10, y: 5, width: 20, height: 30, color: "#c03020" }] }
    Picture { fileName: "wide"; width: 40; height: 40; fills: [{ x: 5, y: 10, width: 30, height: 20, color: "#2030c0" }] }

    Component {
        id: gridComponent
        ImageGridView {
            width: root.width
            height: root.height
        }
    }

    SignalSpy {
        id: selectionSpy
        signalName: "selectedItemsChanged"
    }

    SignalSpy {
        id: frameClickSpy
        signalName: "frameClick"
    }

    SignalSpy {
        id: errorSpy
        target: CW
        signalName: "postError"
    }

    TestCase {
        id: testCase
        name: "ImageGridView"
        when: windowShown

        property var grid: null

        function initTestCase() {
            verify(root.folder !== "")
            for (let i = 0; i < root.children.length; ++i) {
                if (root.children[i].fileName)
                    savePicture(root.children[i])
            }
        }

        function savePicture(picture) {
            tryVerify(function () { return picture.available }, 5000, picture.fileName)
            picture.requestPaint()
            const path = root.fixtureUrl(picture.fileName).substring("file://".length)
            tryVerify(function () { return picture.save(path) }, 5000, picture.fileName)
        }

        function init() {
            qApp.isdarkMode = false
            grid = createTemporaryObject(gridComponent, root)
            verify(grid)
            selectionSpy.target = grid
            selectionSpy.clear()
            frameClickSpy.target = grid
            frameClickSpy.clear()
        }

        function cleanup() {
            if (grid && grid.contextMenu.visible)
                grid.contextMenu.close()
        }

        // `count` frames cycling through red, green, blue, in `columns` columns,
        // with no history; waits until every tile has its picture.
        function addFrames(count, columns) {
            const names = ["red", "green", "blue"]
            const urls = []
            for (let i = 0; i < count; ++i)
                urls.push(root.fixtureUrl(names[i % 3]))
            grid.viewModel.addImages(urls, -1)
            grid.viewModel.columns = columns
            grid.undoMangerStack.clear()
            tryVerify(function () {
                for (let i = 0; i < grid.viewModel.count; ++i) {
                    if (grid.viewModel.get(i).imageSize.width !== 40)
                        return false
                }
                return true
            }, 5000, "every tile reports its picture size")
            waitForCellsInPlace()
            return order()
        }

        // Cells slide to new places; wait until each rests in its own cell.
        function waitForCellsInPlace() {
            tryVerify(function () {
                const columns = grid.columns
                for (let i = 0; i < grid.repeaterGrid.count; ++i) {
                    const cell = delegateAt(i)
                    if (cell.x !== (i % columns) * cell.width || cell.y !== Math.floor(i / columns) * cell.height)
                        return false
                }
                return true
            }, 5000, "cells in place")
        }

        function order() {
            const ids = []
            for (let i = 0; i < grid.viewModel.count; ++i)
                ids.push(grid.viewModel.get(i).objID)
            return ids
        }

        function delegateAt(index) {
            return grid.repeaterGrid.itemAt(index)
        }

        function tilesShowTheirPictures() {
            for (let i = 0; i < grid.viewModel.count; ++i) {
                const tile = delegateAt(i) ? findChild(delegateAt(i), "tileImage") : null
                if (!tile || tile.loading || tile.width <= 1)
                    return false
            }
            return true
        }

        // Centre of cell `index`, in the grid view's coordinates.
        function cellCentre(index) {
            const cell = delegateAt(index)
            return cell.mapToItem(grid, cell.width / 2, cell.height / 2)
        }

        function clickCell(index, button, modifiers) {
            const point = cellCentre(index)
            mouseClick(grid, point.x, point.y, button === undefined ? Qt.LeftButton : button,
                       modifiers === undefined ? Qt.NoModifier : modifiers)
        }

        // Visual indexes of the selection, in the order frames joined it.
        function selection() {
            return grid.getObjectsToCopy().map(function (entry) { return entry.index })
        }

        function highlighted() {
            const indexes = []
            for (let i = 0; i < grid.repeaterGrid.count; ++i) {
                if (delegateAt(i).isHighlighted)
                    indexes.push(i)
            }
            return indexes
        }

        function test_selectionByMouse_data() {
            const ctrl = Qt.ControlModifier
            const shift = Qt.ShiftModifier
            const right = Qt.RightButton
            return [
                { tag: "click selects one", clicks: [[1]], selected: [1], anchor: 1 },
                { tag: "click elsewhere moves the selection", clicks: [[1], [2]], selected: [2], anchor: 2 },
                { tag: "click on the selected frame empties it", clicks: [[1], [1]], selected: [], anchor: 1 },
                { tag: "ctrl adds", clicks: [[4, ctrl], [1, ctrl]], selected: [4, 1], anchor: 1 },
                { tag: "ctrl toggles off", clicks: [[4, ctrl], [1, ctrl], [4, ctrl]], selected: [1], anchor: 1 },
                { tag: "shift selects the range ascending", clicks: [[3], [1, shift]], selected: [1, 2, 3], anchor: 3 },
                { tag: "shift keeps its anchor", clicks: [[3], [1, shift], [5, shift]], selected: [3, 4, 5], anchor: 3 },
                { tag: "shift without an anchor", clicks: [[2, shift]], selected: [], anchor: -1 },
                { tag: "empty space clears", clicks: [[1], [2, ctrl], [-1]], selected: [], anchor: 2 },
                { tag: "right click on an unselected frame", clicks: [[1], [2, ctrl], [4, 0, right]], selected: [4], anchor: 4 },
                { tag: "right click on a selected frame keeps all", clicks: [[1], [2, ctrl], [2, 0, right]], selected: [1, 2], anchor: 2 }
            ]
        }

        function test_selectionByMouse(data) {
            addFrames(6, 3)
            let frameClicks = 0
            let changes = 0
            for (const [index, modifiers, button] of data.clicks) {
                if (index < 0) {
                    // Outside the canvas, over the view's background.
                    mouseClick(grid, 5, 5)
                } else {
                    clickCell(index, button, modifiers)
                    ++changes
                    if (!modifiers && button !== Qt.RightButton)
                        ++frameClicks
                }
                if (grid.contextMenu.visible)
                    grid.contextMenu.close()
            }
            compare(selection(), data.selected)
            compare(highlighted(), data.selected.slice().sort())
            compare(grid.selectedItemCount, data.selected.length)
            compare(grid.isSelectedItems, data.selected.length > 0)
            compare(grid.lastClicked ? grid.lastClicked.visualIndex : -1, data.anchor)
            compare(selectionSpy.count, changes)
            compare(frameClickSpy.count, frameClicks)
            // The context menu takes the focus while it is open.
            if (data.clicks[data.clicks.length - 1][2] !== Qt.RightButton)
                verify(grid.activeFocus)
        }

        function test_selectAllKeepsTheOrderOfEarlierSelections() {
            addFrames(4, 4)
            clickCell(2)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            compare(selection(), [2, 0, 1, 3])
            compare(highlighted(), [0, 1, 2, 3])
        }

        function test_commandsFollowTheDocument() {
            const commands = [grid.selectAllAction, grid.trimFramesKeepCenteredAction, grid.zoomInAction,
                              grid.zoomOutAction]
            for (const command of commands)
                compare(command.enabled, false, command.text + " without frames")
            compare(grid.pasteAction.enabled, false)
            addFrames(3, 3)
            for (const command of commands)
                compare(command.enabled, true, command.text + " with frames")
            const selectionCommands = [grid.copyAction, grid.cutAction, grid.deleteSelectedItemsAction]
            for (const command of selectionCommands)
                compare(command.enabled, false)
            clickCell(0)
            for (const command of selectionCommands)
                compare(command.enabled, true)
            compare(grid.sliceAction.enabled, true)
            clickCell(1, Qt.LeftButton, Qt.ControlModifier)
            compare(grid.sliceAction.enabled, false)
            compare(grid.deleteSelectedItemsAction.text, "Delete Selected Frame(s) ")
            compare(grid.undoAction.text, "Undo ")
            compare(grid.undoAction.enabled, false)
            grid.resetScroll(10)
            compare(grid.zoomInAction.enabled, false)
            grid.resetScroll(0)
            compare(grid.zoomOutAction.enabled, false)
        }

        function records() {
            return JSON.parse(CW.getClipboardText())
        }

        // Frames 4 then 1 join the selection: the clipboard lists 4 first, and
        // the paste lands after frame 1, the last to join.
        function test_copyAndPasteFollowTheSelectionOrder() {
            const before = addFrames(6, 3)
            clickCell(4, Qt.LeftButton, Qt.ControlModifier)
            clickCell(1, Qt.LeftButton, Qt.ControlModifier)
            keyClick(Qt.Key_C, Qt.ControlModifier)
            verify(grid.hasCopy)
            const copied = records()
            compare(copied.length, 2)
            compare(copied.map(function (r) { return r.objID }), [before[4], before[1]])
            compare(copied[0].imageFrame, root.fixtureUrl("green"))
            compare(copied[1].imageFrame, root.fixtureUrl("green"))
            for (const field of ["name", "colorCode", "frameRect", "imageSize", "imageSheetClippingRect",
                                 "imageClippingRect", "imageTrimRect", "addRect"])
                verify(copied[0][field] !== undefined, field)
            compare([copied[0].frameRect.x, copied[0].frameRect.y, copied[0].frameRect.width,
                     copied[0].frameRect.height], [0, 0, 40, 40])
            compare([copied[0].imageSize.width, copied[0].imageSize.height], [40, 40])
            compare(grid.undoMangerStack.undoAllowed, false)

            keyClick(Qt.Key_V, Qt.ControlModifier)
            const after = order()
            compare(after.length, 8)
            compare(after.slice(0, 2), before.slice(0, 2))
            compare(after.slice(4), before.slice(2))
            for (const id of after.slice(2, 4))
                verify(before.indexOf(id) < 0, "pasted frames get fresh ids")
            compare(grid.viewModel.get(2).imageFrame, root.fixtureUrl("green"))
            compare(grid.undoMangerStack.undoText, "Paste")

            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(order(), before)
            compare(grid.selectedItemCount, 0)
            keyClick(Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier)
            compare(grid.viewModel.count, 8)
            compare(grid.viewModel.get(3).imageFrame, root.fixtureUrl("green"))
        }

        function test_cutIsOneStepAndPastesAtTheStart() {
            const before = addFrames(4, 4)
            clickCell(3, Qt.LeftButton, Qt.ControlModifier)
            clickCell(1, Qt.LeftButton, Qt.ControlModifier)
            keyClick(Qt.Key_X, Qt.ControlModifier)
            compare(records().map(function (r) { return r.objID }), [before[3], before[1]])
            compare(order(), [before[0], before[2]])
            compare(grid.selectedItemCount, 0)
            compare(grid.undoMangerStack.undoText, "Remove")

            // Nothing selected: the paste goes to the start of the document.
            grid.pasteAction.trigger()
            compare(grid.viewModel.count, 4)
            compare([grid.viewModel.get(0).imageFrame, grid.viewModel.get(1).imageFrame],
                    [root.fixtureUrl("red"), root.fixtureUrl("green")])
            compare(order().slice(2), [before[0], before[2]])

            grid.undoAction.trigger()
            compare(order(), [before[0], before[2]])
            grid.undoAction.trigger()
            compare(order(), before)
            compare(grid.undoMangerStack.undoAllowed, false)
        }

        function test_deleteIsOneStep_data() {
            return [
                { tag: "Delete key", press: function () { keyClick(Qt.Key_Delete) } },
                { tag: "Backspace key", press: function () { keyClick(Qt.Key_Backspace) } },
                { tag: "onDeleteKey", press: function () { verify(testCase.grid.onDeleteKey()) } },
                { tag: "context menu", press: function () {
                    testCase.clickCell(2, Qt.RightButton)
                    const item = testCase.findChild(testCase.grid.contextMenu.contentItem, "deleteFramesMenuItem")
                    tryCompare(testCase.grid.contextMenu, "opened", true)
                    testCase.mouseClick(item)
                } }
            ]
        }

        function test_deleteIsOneStep(data) {
            const before = addFrames(4, 4)
            clickCell(0)
            clickCell(2, Qt.LeftButton, Qt.ControlModifier)
            data.press()
            compare(order(), [before[1], before[3]])
            compare(grid.selectedItemCount, 0)
            compare(grid.onDeleteKey(), false)
            compare(grid.undoAction.text, "Undo Remove")
            grid.undoAction.trigger()
            compare(order(), before)
            compare(grid.undoMangerStack.undoAllowed, false)
        }

        function test_pasteOfTextThatIsNotFramesInsertsNothing_data() {
            return [
                { tag: "not JSON", text: "frames, please" },
                { tag: "empty", text: "" },
                { tag: "JSON but no list", text: "{\"imageFrame\": \"file:///x.png\"}" }
            ]
        }

        function test_pasteOfTextThatIsNotFramesInsertsNothing(data) {
            const before = addFrames(2, 2)
            clickCell(0)
            grid.copyAction.trigger()
            CW.setClipboardText(data.text)
            grid.pasteAction.trigger()
            compare(order(), before)
            compare(grid.undoMangerStack.undoAllowed, false)
            compare(grid.undoMangerStack.isCreatingGroup, false)
        }

        // Only records that look like frames are pasted, as one step, and the
        // rest are counted in one error record.
        function test_pasteKeepsOnlyFrames() {
            const before = addFrames(1, 1)
            clickCell(0)
            grid.copyAction.trigger()
            const good = JSON.parse(CW.getClipboardText())[0]
            const bad = function (change) {
                const record = JSON.parse(JSON.stringify(good))
                change(record)
                return record
            }
            const records = [
                good,
                bad(function (r) { r.imageFrame = "http://example.com/walk.png" }),
                bad(function (r) { r.imageFrame = "smb://server/share/walk.png" }),
                bad(function (r) { r.imageFrame = "javascript:alert(1)" }),
                bad(function (r) { r.frameRect.width = 1e308 }),
                bad(function (r) { r.frameRect = { x: 0, y: 0, width: -5, height: 10 } }),
                bad(function (r) { r.imageTrimRect = "a rectangle" }),
                bad(function (r) { r.imageSize = { width: 100000, height: 100000 } }),
                good
            ]
            CW.setClipboardText(JSON.stringify(records))
            errorSpy.clear()
            grid.deselectAllItems()
            grid.pasteAction.trigger()
            compare(grid.viewModel.count, 3)
            compare(errorSpy.count, 1)
            compare(errorSpy.signalArguments[0][0].title, "Paste Frames")
            compare(errorSpy.signalArguments[0][0].description, "7 of the 9 copied records were not frames and were left out.")
            compare(grid.undoMangerStack.undoText, "Paste")
            grid.undoAction.trigger()
            compare(order(), before)

            // Nothing that looks like a frame: no step at all.
            CW.setClipboardText(JSON.stringify(records.slice(1, 4)))
            grid.pasteAction.trigger()
            compare(order(), before)
            compare(grid.undoMangerStack.redoText, "Paste")
        }

        // A paste into a document that is nearly full takes the frames that
        // fit, and one record tells of them and of the records that were no frames.
        function test_pasteIntoAFullDocument_data() {
            return [
                { tag: "room for two", records: 4, bad: 0, pasted: 2,
                  description: "The document is full: it holds at most 3 frames, and 2 more were left out." },
                { tag: "room for two, with a record that is no frame", records: 4, bad: 1, pasted: 2,
                  description: "1 of the 3 copied records was not a frame and was left out.\n"
                               + "The document is full: it holds at most 3 frames, and 2 more were left out." },
                { tag: "room for all", records: 2, bad: 0, pasted: 2, description: "" }
            ]
        }

        function test_pasteIntoAFullDocument(data) {
            const before = addFrames(1, 1)
            grid.viewModel.mostFrames = 3
            clickCell(0)
            grid.copyAction.trigger()
            const good = JSON.parse(CW.getClipboardText())[0]
            const records = []
            for (let i = 0; i < data.bad; ++i)
                records.push({ "imageFrame": "http://example.com/walk.png" })
            for (let i = 0; i < data.records; ++i)
                records.push(good)
            CW.setClipboardText(JSON.stringify(records))
            errorSpy.clear()
            grid.deselectAllItems()
            grid.pasteAction.trigger()
            compare(grid.viewModel.count, 1 + data.pasted)
            compare(errorSpy.count, data.description === "" ? 0 : 1)
            if (data.description !== "") {
                compare(errorSpy.signalArguments[0][0].title, "Paste Frames")
                compare(errorSpy.signalArguments[0][0].description, data.description)
            }
            compare(grid.undoMangerStack.undoText, "Paste")
            grid.undoAction.trigger()
            compare(order(), before)
        }

        function test_pasteOfManyRecordsIsOneStep() {
            const before = addFrames(1, 1)
            clickCell(0)
            grid.copyAction.trigger()
            const good = JSON.parse(CW.getClipboardText())[0]
            const records = []
            for (let i = 0; i < 20000; ++i)
                records.push(good)
            CW.setClipboardText(JSON.stringify(records))
            grid.deselectAllItems()
            grid.pasteAction.trigger()
            compare(grid.viewModel.count, 20001)
            grid.undoAction.trigger()
            compare(order(), before)
        }

        // Double-click opens the frame's folder, and only an existing local one.
        function test_doubleClickOpensOnlyLocalFolders_data() {
            return [
                { tag: "picture in a folder", source: function () { return root.fixtureUrl("red") }, opens: true },
                { tag: "web address", source: function () { return "http://example.com/a/walk.png" }, opens: false },
                { tag: "missing folder", source: function () { return "file:///no/such/folder/walk.png" }, opens: false }
            ]
        }

        function test_doubleClickOpensOnlyLocalFolders(data) {
            addFrames(1, 1)
            const record = JSON.parse(JSON.stringify(grid.viewModel.get(0)))
            record.imageFrame = data.source()
            grid.viewModel.insertModelObjects([record], 0)
            // The cells take their new places when the view is next laid out.
            tryVerify(function () {
                const first = grid.repeaterGrid.itemAt(0)
                const second = grid.repeaterGrid.itemAt(1)
                return first && second && second.y >= first.y + first.height
            })
            qmlTestHelper.clearOpenedUrls()
            const point = cellCentre(0)
            mouseDoubleClickSequence(grid, point.x, point.y)
            const expected = data.opens ? [data.source().substring(0, data.source().lastIndexOf("/"))] : []
            compare(qmlTestHelper.openedUrls, expected)
        }

        function compareRect(actual, expected, what) {
            compare([actual.x, actual.y, actual.width, actual.height], expected, what)
        }

        // The 40 x 40 pictures hold (10, 5, 20, 30) and (5, 10, 30, 20). Trim
        // comes once every tile has measured its picture, or at once, while the
        // frames still wait for their tiles: the pictures are then measured by
        // the trim itself, and the tiles' reports that follow change nothing.
        function test_trimIsOneStep_data() {
            const trims = [
                { tag: "aligned, by the command", run: function () { keyClick(Qt.Key_T, Qt.ControlModifier) },
                  rects: [[5, 5, 30, 30], [5, 5, 30, 30]] },
                { tag: "each frame on its own", run: function () { testCase.grid.trimFrames(true) },
                  rects: [[10, 5, 20, 30], [5, 10, 30, 20]] }
            ]
            const rows = []
            for (let i = 0; i < trims.length; ++i) {
                for (const measured of [true, false]) {
                    rows.push({ tag: trims[i].tag + (measured ? "" : ", before the pictures are measured"),
                                run: trims[i].run, rects: trims[i].rects, measured: measured })
                }
            }
            return rows
        }

        function test_trimIsOneStep(data) {
            grid.viewModel.addImages([root.fixtureUrl("tall"), root.fixtureUrl("wide")], -1)
            grid.viewModel.columns = 2
            for (let i = 0; i < 2; ++i) {
                if (data.measured)
                    tryVerify(function () { return !grid.viewModel.waitsForImageSize(i) }, 5000, "measured " + i)
                else
                    verify(grid.viewModel.waitsForImageSize(i), "still waits " + i)
            }
            grid.undoMangerStack.clear()
            grid.viewModel.overideLargestFrameSize = true
            data.run()
            for (let i = 0; i < 2; ++i) {
                compareRect(grid.viewModel.get(i).imageTrimRect, data.rects[i], "trim " + i)
                compareRect(grid.viewModel.get(i).frameRect, data.rects[i], "frame " + i)
            }
            // A tile reports its picture's size to the document before it shows the picture.
            tryVerify(tilesShowTheirPictures, 5000, "the tiles show their pictures")
            for (let i = 0; i < 2; ++i) {
                const size = grid.viewModel.get(i).imageSize
                compare([size.width, size.height], [40, 40], "size " + i)
                compareRect(grid.viewModel.get(i).imageTrimRect, data.rects[i], "trim kept " + i)
                compareRect(grid.viewModel.get(i).frameRect, data.rects[i], "frame kept " + i)
            }
            compare(grid.viewModel.overideLargestFrameSize, false)
            compare(grid.viewModel.powerOftwo, false)
            compare(grid.undoAction.text, "Undo Trim Frames")
            grid.undoAction.trigger()
            for (let i = 0; i < 2; ++i)
                compareRect(grid.viewModel.get(i).imageTrimRect, [0, 0, 40, 40], "undone " + i)
            compare(grid.undoMangerStack.undoAllowed, false)
            compare(grid.viewModel.overideLargestFrameSize, false)
            grid.redoAction.trigger()
            compareRect(grid.viewModel.get(1).imageTrimRect, data.rects[1], "redone")
        }

        function test_zoomIsClamped_data() {
            return [
                { tag: "zero", factor: 0, expected: 0.01 },
                { tag: "the minimum", factor: 0.01, expected: 0.01 },
                { tag: "half", factor: 0.5, expected: 0.5 },
                { tag: "the maximum", factor: 10, expected: 10 },
                { tag: "above the maximum", factor: 25, expected: 10 }
            ]
        }

        function test_zoomIsClamped(data) {
            addFrames(2, 2)
            grid.resetScroll(data.factor)
            compare(grid.scaleFactor, data.expected)
            compare(grid.view.state, "scaling")
            compare(delegateAt(0).width, Math.floor(40 * data.expected))
            compare(grid.canvasBackground.squareSize, Math.max(1, Math.floor(42 * data.expected)))
            tryCompare(grid.view, "state", "", 3000)
        }

        function test_zoomByKeysAndWheel_data() {
            return [
                { tag: "plus", act: function () { testCase.keyClick("+") }, expected: 1.1 },
                { tag: "equals", act: function () { testCase.keyClick("=") }, expected: 1.1 },
                { tag: "minus", act: function () { testCase.keyClick("-") }, expected: 0.9 },
                { tag: "zoom-in shortcut", act: function () { testCase.keyClick(Qt.Key_Plus, Qt.ControlModifier) },
                  expected: 1.1 },
                { tag: "wheel with Alt", act: function () {
                    testCase.mouseWheel(testCase.grid, 20, 20, 0, 240, Qt.NoButton, Qt.AltModifier) },
                  expected: 1.1 },
                { tag: "wheel without Alt", act: function () {
                    testCase.mouseWheel(testCase.grid, 20, 20, 0, 240) }, expected: 1 }
            ]
        }

        function test_zoomByKeysAndWheel(data) {
            addFrames(1, 1)
            data.act()
            fuzzyCompare(grid.scaleFactor, data.expected, 1e-9)
        }

        function test_previewIndexOutlinesOneFrame() {
            addFrames(3, 3)
            grid.currentPreviewIndex = 1
            compare([delegateAt(0).isOutlined, delegateAt(1).isOutlined, delegateAt(2).isOutlined],
                    [false, true, false])
            grid.currentPreviewIndex = 2
            compare([delegateAt(1).isOutlined, delegateAt(2).isOutlined], [false, true])
            compare(grid.view.currentPreviewItem, delegateAt(2))
            grid.currentPreviewIndex = 7
            compare(delegateAt(2).isOutlined, true)
        }

        function test_contextMenuEntries() {
            mouseClick(grid, 5, 5, Qt.RightButton)
            compare(grid.contextMenu.visible, false, "no menu over an empty document")
            addFrames(2, 2)
            clickCell(1, Qt.RightButton)
            tryCompare(grid.contextMenu, "opened", true)
            compare(selection(), [1])
            const texts = []
            for (let i = 0; i < grid.contextMenu.count; ++i) {
                const item = grid.contextMenu.itemAt(i)
                texts.push(item.text === undefined ? "-" : item.text)
            }
            compare(texts, ["Delete Frame(s)", "Slice Frame", "Trim Extra Alpha", "-", "Cut", "Copy", "Paste",
                            "-", "Undo ", "Redo ", "-", "Select All"])
            grid.contextMenu.close()
            mouseClick(grid, 5, 5, Qt.RightButton)
            tryCompare(grid.contextMenu, "opened", true)
            compare(selection(), [1], "a right click over empty space keeps the selection")
        }

        // The tile's drag reorders through the grid; the file drop area above
        // the tiles lets the drag through.
        function test_dragReordersAsOneStep() {
            const before = addFrames(4, 4)
            const tile = findChild(delegateAt(0), "tileImage")
            let pointer = cellCentre(0)
            mousePress(grid, pointer.x, pointer.y)
            const target = cellCentre(2)
            for (let i = 0; i < 100; ++i) {
                const hot = tile.mapToItem(grid, tile.width / 2, tile.height / 2)
                if (Math.abs(hot.x - target.x) < 1 && i > 3)
                    break
                pointer.x += Math.max(-5, Math.min(5, target.x - hot.x)) || 5
                mouseMove(grid, pointer.x, pointer.y, -1, Qt.LeftButton)
                wait(0)
            }
            mouseRelease(grid, pointer.x, pointer.y)
            compare(order(), [before[1], before[2], before[0], before[3]])
            compare(grid.undoMangerStack.undoText, "Move")
            grid.undoAction.trigger()
            compare(order(), before)
        }

        function test_canvas_data() {
            return [
                { tag: "light", dark: false, background: "lightgray", frame: "black" },
                { tag: "dark", dark: true, background: "#1f1f1f", frame: "white" }
            ]
        }

        function test_canvas(data) {
            qApp.isdarkMode = data.dark
            const frame = findChild(grid, "canvasFrame")
            compare(frame.visible, false)
            addFrames(5, 3)
            verify(Qt.colorEqual(grid.color, data.background))
            verify(Qt.colorEqual(frame.color, data.frame))
            verify(frame.visible)
            compare([frame.width, frame.height], [130, 90])
            compare([frame.x, frame.y], [(root.width - 130) / 2, (root.height - 90) / 2])
            compare([grid.contentWidth, grid.contentHeight], [120, 80])
            const first = delegateAt(0).mapToItem(grid, 0, 0)
            compare([first.x, first.y], [frame.x + 5, frame.y + 5])
            compare([grid.columns, grid.rows, grid.cellWidth, grid.cellHeight], [3, 2, 40, 40])

            const image = grabImage(root)
            // Inside the first cell: red; over the empty sixth cell: the checkerboard.
            const redAt = delegateAt(0).mapToItem(root, 20, 20)
            compare([image.red(redAt.x, redAt.y), image.green(redAt.x, redAt.y)], [255, 0])
            const emptyAt = cellCentre(4)
            const checkerAt = grid.mapToItem(root, emptyAt.x + 40, emptyAt.y)
            verify(Qt.colorEqual(image.pixel(checkerAt.x, checkerAt.y), preferences.primaryTileColor)
                   || Qt.colorEqual(image.pixel(checkerAt.x, checkerAt.y), preferences.secondaryTileColor))
            if (!data.dark)
                image.save(CW.getUserHomePath() + "/imagegridview-grab.png")
        }

        // Every cell shows its number at its top-left corner, white with a dark
        // outline over its picture; a move renumbers the cells, not the frames.
        function test_cellsShowTheirNumbers() {
            addFrames(5, 3)
            const numbers = findChild(grid, "tileNumbers")
            verify(numbers)
            verify(Qt.colorEqual(numbers.color, "white"))
            verify(Qt.colorEqual(numbers.outlineColor, "black"))
            compare([0, 1, 4, 5].map(function (index) { return numbers.numberTextAt(index) }), ["0", "1", "4", ""])
            let image = grabImage(root)
            for (const index of [0, 4]) {
                const corner = delegateAt(index).mapToItem(numbers, 0, 0)
                const place = numbers.numberRectAt(index)
                compare([place.x - corner.x, place.y - corner.y], [3, 1])
                verify(place.width > 0 && place.height > 0)
                // Over a red, green or blue picture, the number draws white and black pixels.
                let white = 0
                let dark = 0
                for (let y = Math.floor(place.y); y < place.y + place.height; ++y) {
                    for (let x = Math.floor(place.x) - 1; x < place.x + place.width + 1; ++x) {
                        const at = numbers.mapToItem(root, x, y)
                        const [r, g, b] = [image.red(at.x, at.y), image.green(at.x, at.y), image.blue(at.x, at.y)]
                        if (r > 240 && g > 240 && b > 240)
                            ++white
                        else if (r < 20 && g < 20 && b < 20)
                            ++dark
                    }
                }
                verify(white > 4 && dark > 4, "number " + index + ": " + white + " white, " + dark + " dark pixels")
            }

            const moved = delegateAt(0)
            grid.viewModel.move(0, 2, 1)
            compare(moved.visualIndex, 2)
            const place = numbers.numberRectAt(2)
            // The cell slides to its new place, under the number of that place.
            tryVerify(function () {
                const corner = moved.mapToItem(numbers, 0, 0)
                return place.x - corner.x === 3 && place.y - corner.y === 1
            }, 5000, "the moved frame's cell under the number 2")
            compare(numbers.numberTextAt(2), "2")
        }

        function test_resetToDefaultsEmptiesTheDocument() {
            addFrames(3, 3)
            clickCell(1)
            grid.deleteSelectedItemsAction.trigger()
            clickCell(0)
            grid.resetToDefaults()
            compare(grid.viewModel.count, 0)
            compare(grid.selectedItemCount, 0)
            compare(grid.undoMangerStack.undoAllowed, false)
        }
    }
}
