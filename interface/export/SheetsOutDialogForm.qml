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
    height: paddingBox.visible ? Math.max(820, fields.implicitHeight) : Math.max(540, fields.implicitHeight)

    property alias formatBox: formatBox
    property alias bitdeptBox: bitdeptBox
    property alias startFrameBox: startFrameBox
    property alias endFrameBox: endFrameBox
    property alias paddingToggle: paddingToggle
    property alias paddingBox: paddingBox
    property alias atlasDataBox: atlasDataBox
    property alias layoutBox: layoutBox
    property alias spacingBox: spacingBox
    property alias borderBox: borderBox
    property alias extrudeBox: extrudeBox
    property alias maxSizeBox: maxSizeBox
    property alias rotateBox: rotateBox
    property alias dedupeBox: dedupeBox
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
        Label {
            text: qsTr("Layout")
            color: root.privateTextColor
        }
        // The document's cells, or every frame trimmed and packed tight.
        ComboBox {
            id: layoutBox
            objectName: "sheetLayout"
            Layout.fillWidth: true
            textRole: "text"
            model: [
                { "text": qsTr("Grid"), "layout": "grid" },
                { "text": qsTr("Packed"), "layout": "packed" }
            ]
        }
        GridLayout {
            columns: 2
            columnSpacing: 10
            rowSpacing: 2
            Label {
                text: qsTr("Spacing")
                color: root.privateTextColor
            }
            Label {
                text: qsTr("Border")
                color: root.privateTextColor
            }
            CWSpinBox {
                id: spacingBox
                objectName: "sheetSpacing"
                from: 0
                to: 4096
                Layout.preferredWidth: 180
            }
            CWSpinBox {
                id: borderBox
                objectName: "sheetBorder"
                from: 0
                to: 4096
                Layout.preferredWidth: 180
            }
            Label {
                text: qsTr("Extrude")
                color: root.privateTextColor
            }
            Label {
                text: qsTr("Max Size (0: any)")
                color: root.privateTextColor
            }
            CWSpinBox {
                id: extrudeBox
                objectName: "sheetExtrude"
                from: 0
                to: 4096
                Layout.preferredWidth: 180
            }
            CWSpinBox {
                id: maxSizeBox
                objectName: "sheetMaxSize"
                from: 0
                to: 16384
                Layout.preferredWidth: 180
            }
        }
        // Packed frames only; turned frames need data whose engines turn them back.
        RowLayout {
            spacing: 10
            CheckBox {
                id: rotateBox
                objectName: "sheetRotate"
                text: qsTr("Rotate")
                // Only data whose engines turn frames back: not Godot's (its
                // AtlasTexture cannot), Phaser's multi-atlas (Phaser 3 draws them
                // mirrored), libGDX's (it turns the other way), nor none.
                enabled: layoutBox.currentIndex === 1 && atlasDataBox.currentIndex >= 0
                         && CW.atlasDataTurnsFrames(atlasDataBox.model[atlasDataBox.currentIndex].format)
            }
            CheckBox {
                id: dedupeBox
                objectName: "sheetDedupe"
                text: qsTr("Dedupe")
                enabled: layoutBox.currentIndex === 1
            }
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
