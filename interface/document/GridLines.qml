import QtQuick 2.15

// Dashed separators between `col` equal columns and `row` equal rows of the
// area it covers; the outer edges get no line. Each separator starts at its
// boundary and is `dashWidth` thick, made of whole dashes `dashlenght` long with
// gaps of 5 pixels.
Item {
    id: root
    objectName: "gridLines"

    property int row: 1
    property int col: 1
    property color lineColor: "black"
    property int dashlenght: 5
    property int dashWidth: 2

    readonly property int privateGap: 5
    readonly property int privatePeriod: dashlenght + privateGap
    // A dash of no length would make a line of endless dashes of nothing.
    readonly property int privateDashesDown: dashlenght > 0 ? Math.max(0, Math.floor(height / privatePeriod)) : 0
    readonly property int privateDashesAcross: dashlenght > 0 ? Math.max(0, Math.floor(width / privatePeriod)) : 0

    Repeater {
        objectName: "columnSeparators"
        model: Math.max(0, root.col - 1)

        Item {
            objectName: "columnSeparator_" + index
            x: (index + 1) * root.width / root.col
            width: root.dashWidth
            height: root.height

            Repeater {
                model: root.privateDashesDown
                Rectangle {
                    y: index * root.privatePeriod
                    width: root.dashWidth
                    height: root.dashlenght
                    color: root.lineColor
                }
            }
        }
    }

    Repeater {
        objectName: "rowSeparators"
        model: Math.max(0, root.row - 1)

        Item {
            objectName: "rowSeparator_" + index
            y: (index + 1) * root.height / root.row
            width: root.width
            height: root.dashWidth

            Repeater {
                model: root.privateDashesAcross
                Rectangle {
                    x: index * root.privatePeriod
                    width: root.dashlenght
                    height: root.dashWidth
                    color: root.lineColor
                }
            }
        }
    }
}
