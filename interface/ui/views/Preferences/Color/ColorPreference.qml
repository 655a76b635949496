import QtQuick 2.15
import QtQuick.Controls 2.15
import Views 1.0
import "../../../component"

// The colour page: the two checkerboard colours and the selection highlight,
// each with a preview.
Item {
    id: root
    objectName: "colorPreference"
    width: 464
    height: 445

    property alias primaryTilePicker: primaryTilePicker
    property alias secondaryTilePicker: secondaryTilePicker
    property alias highlightPicker: highlightPicker
    readonly property color privateTextColor: typeof qApp !== "undefined" && qApp && qApp.isdarkMode
                                              ? "white" : "black"
    readonly property var privatePickers: ({
        "primaryTileColor": primaryTilePicker,
        "secondaryTileColor": secondaryTilePicker,
        "highlightColor": highlightPicker
    })

    function initFromSettings(settingsObj) {
        for (const key in privatePickers) {
            if (settingsObj[key] !== undefined)
                privatePickers[key].color = settingsObj[key]
        }
    }

    function apply(settingsObj) {
        for (const key in privatePickers) {
            if (settingsObj[key] !== undefined)
                settingsObj[key] = privatePickers[key].color
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 16

        Label {
            text: qsTr("Transparency Settings")
            font.pixelSize: 16
            font.bold: true
            color: root.privateTextColor
        }
        Row {
            spacing: 20
            Column {
                spacing: 8
                ColorPicker {
                    id: primaryTilePicker
                    objectName: "primaryTileColor"
                    width: 250
                    label: qsTr("Primary Grid Color")
                    bold: false
                    fontSize: 13
                }
                ColorPicker {
                    id: secondaryTilePicker
                    objectName: "secondaryTileColor"
                    width: 250
                    label: qsTr("Secondary Grid Color")
                    bold: false
                    fontSize: 13
                }
            }
            CheckerFill {
                objectName: "transparencyPreview"
                width: 100
                height: 100
                primaryColor: primaryTilePicker.color
                secondaryColor: secondaryTilePicker.color
            }
        }

        Label {
            text: qsTr("Highlight")
            font.pixelSize: 16
            font.bold: true
            color: root.privateTextColor
        }
        Row {
            spacing: 20
            ColorPicker {
                id: highlightPicker
                objectName: "primaryhighlightColor"
                width: 250
                label: qsTr("Highlight Color")
                bold: false
                fontSize: 13
            }
            Item {
                objectName: "highlightPreview"
                width: 100
                height: 100
                CheckerFill {
                    anchors.fill: parent
                    primaryColor: primaryTilePicker.color
                    secondaryColor: secondaryTilePicker.color
                }
                Image {
                    anchors.fill: parent
                    source: "qrc:/images/placeHolder.svg"
                    fillMode: Image.PreserveAspectFit
                }
                Rectangle {
                    objectName: "highlightOverlay"
                    anchors.fill: parent
                    color: highlightPicker.color
                    opacity: 0.3
                }
            }
        }
    }
}
