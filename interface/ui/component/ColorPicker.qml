import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3

// A named colour with a swatch button that opens a colour dialog; accepting the
// dialog takes its colour.
Row {
    id: root
    objectName: "colorPicker"
    width: 200
    height: 50

    property color color: "black"
    property bool alphaSupport: true
    property alias currentColor: colorDialog.color
    readonly property bool dialogVisable: colorDialog.visible
    property alias label: nameLabel.text
    property alias bold: nameLabel.font.bold
    property alias fontSize: nameLabel.font.pointSize

    function accept() {
        colorDialog.accept()
    }

    function reject() {
        colorDialog.reject()
    }

    Label {
        id: nameLabel
        objectName: "colorPickerLabel"
        width: root.width - colorControl.width
        height: root.height
        text: qsTr("Color Picker Name")
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: typeof qApp !== "undefined" && qApp && qApp.isdarkMode ? "white" : "black"
    }

    Button {
        id: colorControl
        objectName: "colorControl"
        width: 50
        height: 50
        padding: 0
        background: Rectangle {
            id: buttonColor
            objectName: "buttonColor"
            color: root.color
            border.width: 1
            border.color: "black"
        }
        onClicked: {
            enabled = false
            colorDialog.color = root.color
            colorDialog.open()
        }
    }

    ColorDialog {
        id: colorDialog
        objectName: "colorDialog"
        title: qsTr("Please Choose a Color")
        showAlphaChannel: root.alphaSupport
        modality: Qt.WindowModal
        onAccepted: {
            root.color = colorDialog.color
            colorControl.enabled = true
        }
        onRejected: colorControl.enabled = true
    }
}
