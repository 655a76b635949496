import QtQuick 2.15
import QtTest 1.15
import Views 1.0

// The scene items as interface documents see them through the "Views" module.
Item {
    id: root
    width: 120
    height: 80

    Component {
        id: checkerComponent
        CheckerFill { width: 40; height: 20 }
    }

    Component {
        id: tileComponent
        Tile {}
    }

    TestCase {
        name: "Views"
        when: windowShown

        function test_checkerFillDrawsItsDefaults() {
            var fill = createTemporaryObject(checkerComponent, root)
            verify(fill)
            compare(fill.squareSize, 15)
            var image = grabImage(fill)
            // Top-left square primary ("gainsboro"), the one right of it secondary ("white").
            compare([image.red(2, 2), image.green(2, 2), image.blue(2, 2)], [220, 220, 220])
            compare([image.red(20, 2), image.green(20, 2), image.blue(20, 2)], [255, 255, 255])
            compare([image.red(5, 17), image.green(5, 17), image.blue(5, 17)], [255, 255, 255])
        }

        function test_tileTakesScriptRectangles_data() {
            return [
                { tag: "no trim", trim: Qt.rect(0, 0, 0, 0), hasTrim: false },
                { tag: "trimmed", trim: Qt.rect(10, 12, 20, 30), hasTrim: true },
                { tag: "trim as large as the frame", trim: Qt.rect(4, 4, 64, 64), hasTrim: false }
            ]
        }

        function test_tileTakesScriptRectangles(data) {
            var tile = createTemporaryObject(tileComponent, root,
                                             { imageRect: Qt.rect(0, 0, 64, 64), trimRect: data.trim })
            verify(tile)
            verify(tile.async)
            compare(tile.imageRect, Qt.rect(0, 0, 64, 64))
            compare(tile.trimRect, data.trim)
            compare(tile.hasTrim(), data.hasTrim)
        }
    }
}
