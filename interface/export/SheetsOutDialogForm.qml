import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "ui/custom"
import "ui/component"

// The sheet export options: format, bit depth, frame range, the data file
// for game engines and, on demand, the padding box.
Item {
    id: root
    objectName: "sheetsOutDialogForm"
    width: 400
    // Room for the padding box's groups when it shows.
    height: paddingBox.visible ? Math.max(620, fields.implicitHeight) : 340

    property alias formatBox: formatBox
    property alias bitdeptBox: bitdeptBox
    property alias startFrameBox: startFrameBox
    property alias endFrameBox: endFrameBox
    property alias paddingToggle: paddingToggle
    property alias paddingBox: paddingBox
    property alias atlasDataBox: atlasDataBox
    readonly property color privateTextColor: typeof qApp !== "undefined" && qApp && qApp.isdarkMode
                                              ? "white" : "black"

    ColumnLayout {
        id: fields
        width: parent.width
        spacing: 6

        ComboBox {
            id: formatBox
            objectName: "frameSaveFormat"
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("Bit Depth")
            color: root.privateTextColor
        }
        ComboBox {
            id: bitdeptBox
            objectName: "frameSaveBitDepth"
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 10
            ColumnLayout {
                Label {
                    text: qsTr("Start Frame")
                    color: root.privateTextColor
                }
                CWSpinBox {
                    id: startFrameBox
                    objectName: "SOstartFrame"
                    Layout.preferredWidth: 180
                }
            }
            ColumnLayout {
                Label {
                    text: qsTr("End Frame")
                    color: root.privateTextColor
                }
                CWSpinBox {
                    id: endFrameBox
                    objectName: "SOendFrame"
                    Layout.preferredWidth: 180
                }
            }
        }
        Label {
            text: qsTr("Atlas Data")
            color: root.privateTextColor
        }
        // Where each frame lies in the sheet, in a file beside it that game
        // engines load with the sheet.
        ComboBox {
            id: atlasDataBox
            objectName: "sheetAtlasData"
            Layout.fillWidth: true
            textRole: "text"
            model: [
                { "text": qsTr("None"), "format": "none" },
                { "text": qsTr("JSON Hash (Phaser, PixiJS)"), "format": "hash" },
                { "text": qsTr("JSON Array (Phaser, PixiJS)"), "format": "array" },
                { "text": qsTr("Godot SpriteFrames (.tres)"), "format": "godot" },
                { "text": qsTr("Sparrow XML (Starling, Flixel)"), "format": "sparrow" },
                { "text": qsTr("libGDX Atlas (libGDX, Spine)"), "format": "libgdx" },
                { "text": qsTr("Phaser 3 Multi-Atlas"), "format": "phaser-multi" }
            ]
        }
        Button {
            id: paddingToggle
            objectName: "paddingToggle"
            text: paddingBox.visible ? qsTr("Hide Advance Padding") : qsTr("Show Advance Padding")
        }
        PaddingComponent {
            id: paddingBox
            visible: false
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        Item {
            visible: !paddingBox.visible
            Layout.fillHeight: true
        }
    }
}
