import QtQuick 2.15
import QtQuick.Controls 2.15
import Views 1.0
import "ui/component"

// The slice dialog's contents: the Rows and Columns fields over the sheet,
// which is drawn on a checkerboard with the cell boundaries dashed over it.
Item {
    id: root
    objectName: "sliceAnimDialogForm"
    implicitWidth: 512
    implicitHeight: 384

    property alias pairField: pairField
    property alias rowField: pairField.leftField
    property alias columnField: pairField.rightField
    property alias image: image
    property alias gridLines: gridLines
    property alias checker: checker

    PairPropertie {
        id: pairField
        objectName: "slicePairField"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(256, Math.max(225, implicitWidth))
        height: Math.min(80, Math.max(60, implicitHeight))
        leftLabel.text: qsTr("Rows")
        rightLabel.text: qsTr("Columns")
        leftField.type: BasePropertie.Spin
        rightField.type: BasePropertie.Spin
        leftField.min: 1
        rightField.min: 1
        leftField.text: "1"
        rightField.text: "1"
    }

    Item {
        id: imageArea
        objectName: "sliceImageArea"
        anchors.top: pairField.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        // Behind and over exactly the painted part of the fitted picture.
        Item {
            id: paintedArea
            objectName: "slicePaintedArea"
            anchors.centerIn: parent
            width: image.paintedWidth
            height: image.paintedHeight

            CheckerFill {
                id: checker
                objectName: "sliceChecker"
                anchors.fill: parent
            }
        }

        Image {
            id: image
            objectName: "sliceImage"
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            source: "qrc:/images/templateImage.svg"
        }

        GridLines {
            id: gridLines
            objectName: "sliceGridLines"
            x: paintedArea.x
            y: paintedArea.y
            width: paintedArea.width
            height: paintedArea.height
            row: parseInt(root.rowField.text)
            col: parseInt(root.columnField.text)
        }
    }
}
