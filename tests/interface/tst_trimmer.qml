import QtQuick 2.15
import QtTest 1.15

// Scripts trim frames as the grid does: frame items from CW.imageModelItem
// handed to the published trimmer, rectangles back.
TestCase {
    id: root
    name: "Trimmer"
    when: windowShown

    readonly property string framePath: CW.getMainTempDirectory() + "/trimmer-frame.png"

    // A 32 x 32 frame with content from (4, 2) to (27, 30) on transparency.
    Canvas {
        id: frame
        width: 32
        height: 32
        onPaint: {
            const context = getContext("2d")
            context.clearRect(0, 0, width, height)
            context.fillStyle = "#c03020"
            context.fillRect(4, 2, 24, 29)
        }
    }

    function initTestCase() {
        verify(CW.getMainTempDirectory() !== "")
        tryVerify(function() { return frame.available })
        frame.requestPaint()
        tryVerify(function() { return frame.save(root.framePath) })
    }

    function compareRect(actual, x, y, width, height) {
        compare(actual.x, x)
        compare(actual.y, y)
        compare(actual.width, width)
        compare(actual.height, height)
    }

    function test_frameItemsGiveRectangles_data() {
        return [
            { tag: "plain path", source: function() { return root.framePath } },
            { tag: "file URL", source: function() { return "file://" + root.framePath } }
        ]
    }

    function test_frameItemsGiveRectangles(data) {
        const item = CW.imageModelItem(Qt.rect(0, 0, 32, 32), data.source())
        const perFrame = trimmer.extractRects([item])
        compare(perFrame.length, 1)
        compareRect(perFrame[0], 4, 2, 24, 29)

        const alike = trimmer.extractRectsPreserveLocation([item, item])
        compare(alike.length, 2)
        compareRect(alike[0], 4, 2, 24, 29)
        compareRect(alike[1], 4, 2, 24, 29)
    }

    function test_valuesThatAreNotFrameItemsGiveNothing() {
        compare(trimmer.extractRects([Qt.rect(0, 0, 32, 32), root.framePath, 3]).length, 0)
        compare(trimmer.extractRectsPreserveLocation([]).length, 0)
    }
}
