import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import QtTest 1.15
import Qt.labs.platform 1.1 as Platform
import "qrc:/"
import "qrc:/ui/custom"
import "qrc:/ui/views"
import "qrc:/ui/component"

// The properties panel over a real document and undo manager: the fields show
// the model's layout, edits go to the model's setters, and refused edits put
// the model's value back.
Item {
    id: root
    width: 300
    height: 520
    // The light theme, as the main window sets it when dark mode is off.
    Material.theme: Material.Light

    QtObject {
        id: qApp
        property var settings: preferences
        property bool isdarkMode: false
    }

    CWSettings {
        id: preferences
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    // What the panel needs of the frame grid: its document, its undo manager
    // and the keyboard focus it takes back after an edit.
    Component {
        id: gridComponent
        Item {
            id: grid
            width: 10
            height: 10
            focus: true
            property alias viewModel: frames
            property alias undoMangerStack: undoManager
            property real scaleFactor: 1.5

            UndoManager {
                id: undoManager
            }
            ImageTileModel {
                id: frames
                undoStack: undoManager
            }
        }
    }

    Component {
        id: panelComponent
        PropertiesView {
            width: 256
            height: 461
        }
    }

    TestCase {
        id: testCase
        name: "PropertiesView"
        when: windowShown

        property var grid: null
        property var frames: null
        property var panel: null

        function init() {
            grid = createTemporaryObject(gridComponent, root)
            frames = grid.viewModel
            panel = createTemporaryObject(panelComponent, root, { secondModel: frames, canvas: grid })
            verify(panel)
            waitForRendering(panel)
        }

        // Frames of a given size, as the grid's tiles report them once decoded.
        function addFrames(count, width, height) {
            const urls = []
            for (let i = 0; i < count; ++i)
                urls.push("file:///fixture/frame" + i + ".png")
            const first = frames.count
            frames.addImages(urls, -1)
            for (let i = first; i < frames.count; ++i)
                frames.updateImageSize(i, Qt.size(width, height))
            frames.undoStack.clear()
        }

        function row(index) {
            // The list lays its rows out when it is next polished.
            tryVerify(function () { return panel.propertyList.itemAtIndex(index) !== null }, 5000,
                      "row " + index)
            return panel.propertyList.itemAtIndex(index)
        }

        function field(index, side) {
            return side === "left" ? row(index).leftField : row(index).rightField
        }

        function page(index, side, name) {
            return findChild(field(index, side), name)
        }

        function test_parseLabel_data() {
            return [
                { tag: "canvas width", key: "cwSM:canvasSize.width", expected: 144 },
                { tag: "model property", key: "cwSM:columns", expected: 3 },
                { tag: "grid property", key: "cwCA:scaleFactor", expected: 1.5 },
                { tag: "plain text", key: "Label", expected: "Label" },
                { tag: "unknown prefix", key: "cwXX:columns", expected: "cwXX:columns" },
                { tag: "not a string", key: 7, expected: 7 },
                { tag: "path through nothing", key: "cwSM:noSuchProperty.width", expected: "" }
            ]
        }

        function test_parseLabel(data) {
            addFrames(6, 48, 32)
            frames.columns = 3
            if (data.tag === "path through nothing")
                ignoreWarning(/parseLabel Error: .*/)
            compare(panel.parseLabel(data.key), data.expected)
        }

        function test_rowsOfTheSidebar() {
            const expected = [
                ["Canvas Properties", "Rows", "Columns", false],
                ["Size", "Width", "Height", true],
                ["Frame Size", "Custom Size", "Keep Power of Two", true],
                ["", "Width", "Height", true]
            ]
            compare(panel.propertyList.count, 4)
            for (let i = 0; i < expected.length; ++i) {
                const [group, left, right, bold] = expected[i]
                compare(row(i).groupLabel.text, group)
                compare(row(i).groupLabel.visible, group !== "")
                compare(row(i).leftLabel.text, left)
                compare(row(i).rightLabel.text, right)
                compare(row(i).leftLabel.font.bold, bold)
            }
            // Pages: 0 text field, 1 label, 2 spin box, 3 check box.
            compare([field(0, "left").field.page, field(0, "right").field.page], [1, 2])
            compare([field(1, "left").field.page, field(1, "right").field.page], [1, 1])
            compare([field(2, "left").field.page, field(2, "right").field.page], [3, 3])
            compare([field(3, "left").field.page, field(3, "right").field.page], [1, 1])
            compare([row(2).leftEnabled, row(2).rightEnabled], [false, false])
        }

        function test_fieldsFollowTheModel() {
            addFrames(5, 48, 32)
            frames.columns = 2
            const shown = function () {
                return [page(0, "left", "textLabel").text, page(0, "right", "spinBox").value,
                        page(1, "left", "textLabel").text, page(1, "right", "textLabel").text,
                        page(3, "left", "textLabel").text, page(3, "right", "textLabel").text,
                        page(2, "left", "checkBox").checked, page(2, "right", "checkBox").checked]
            }
            compare(shown(), ["3", 2, "96", "96", "48", "32", false, false])
            frames.setColumns(5)
            frames.overideLargestFrameSize = true
            verify(frames.updateCellWidth(50))
            compare(shown(), ["1", 5, "250", "32", "50", "32", true, false])
        }

        function test_columnsRange_data() {
            return [
                { tag: "no frames", frames: 0, from: 0, to: 0, enabled: false },
                { tag: "one frame", frames: 1, from: 1, to: 1, enabled: false },
                { tag: "five frames", frames: 5, from: 1, to: 5, enabled: true }
            ]
        }

        function test_columnsRange(data) {
            addFrames(data.frames, 48, 32)
            const spin = page(0, "right", "spinBox")
            compare([spin.from, spin.to], [data.from, data.to])
            compare(row(0).rightEnabled, data.enabled)
            compare(spin.enabled, data.enabled)
        }

        function test_columnsEditIsUndoable() {
            addFrames(5, 48, 32)
            const spin = page(0, "right", "spinBox")
            compare(spin.value, 1)
            // Each handled edit hands the keys back to the canvas.
            for (const columns of [2, 3]) {
                spin.forceActiveFocus()
                keyClick(Qt.Key_Up)
                tryCompare(frames, "columns", columns)
                tryVerify(function () { return grid.activeFocus })
            }
            compare(frames.undoStack.undoText, "Set Columns To 3")
            compare(page(1, "left", "textLabel").text, String(3 * 48))
            frames.undoStack.undo()
            compare(frames.columns, 2)
            tryCompare(spin, "value", 2)
            frames.undoStack.undo()
            tryCompare(spin, "value", 1)
            compare(frames.columns, 1)
        }

        // The Columns field clamps to the shrunk range and applies the clamped
        // value as an edit of its own.
        function test_removingFramesBringsTheColumnsDown() {
            addFrames(6, 48, 32)
            frames.setColumns(6)
            frames.undoStack.clear()
            const spin = page(0, "right", "spinBox")
            compare(spin.value, 6)
            frames.deleteImages([4, 5])
            tryCompare(frames, "columns", 4)
            compare(spin.value, 4)
            compare(spin.to, 4)
            compare(frames.undoStack.undoText, "Set Columns To 4")
            // Undoing the clamp is not clamped again: the columns come back above
            // the range while the field keeps its value, and nothing new is recorded.
            frames.undoStack.undo()
            compare(frames.columns, 6)
            waitForRendering(panel)
            compare(frames.undoStack.undoText, "Remove")
            compare(frames.undoStack.redoText, "Set Columns To 4")
            compare(frames.columns, 6)
            // Undoing the removals widens the range back to six columns.
            frames.undoStack.undo()
            frames.undoStack.undo()
            compare(frames.count, 6)
            tryCompare(spin, "value", 6)
            compare(frames.columns, 6)
        }

        // Switching Keep Power of Two off, whoever does it, gives back the
        // columns that power of two had changed.
        function test_updateItemPutsForcedValuesBack() {
            addFrames(2, 48, 32)
            const label = page(3, "left", "textLabel")
            row(3).forceSetPropertie(PairPropertie.Left, "999")
            compare(label.text, "999")
            panel.updateItem(3)
            compare(label.text, "48")
            // The field still follows the model afterwards.
            frames.overideLargestFrameSize = true
            verify(frames.updateCellWidth(70))
            compare(label.text, "70")
        }

        function test_forceSetPropertieOnAnUnknownSide() {
            ignoreWarning("7 is not a vaild side when setting 12")
            row(0).forceSetPropertie(7, 12)
        }

        // Left in the run's temporary folder for a look by eye.
        function test_grab() {
            addFrames(6, 48, 32)
            frames.setColumns(3)
            waitForRendering(panel)
            const image = grabImage(panel)
            // The Rows label reads 2 in black on the white panel.
            compare(image.width, 256)
            const folder = String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.TempLocation))
            image.save(folder.replace("file://", "") + "/propertiesview.png")
        }
    }
}
