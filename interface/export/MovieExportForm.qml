import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "ui/custom"

// The movie export options: the alpha filter, format, frame range and rate
// (for the frames without durations of their own), and whether the frames'
// own durations hold.
Item {
    id: root
    objectName: "movieExportForm"
    width: 350
    // Taller by the note when there is one: down to the last field's bottom.
    height: Math.max(286, privateLastField.y + privateLastField.height)

    property alias filerByTrasprancySupport: filerByTrasprancySupport
    property alias formatBox: formatBox
    property alias startFrameBox: startFrameBox
    property alias endFrameBox: endFrameBox
    property alias frameRate: frameRateBox
    property alias useFrameDurations: useFrameDurationsBox
    readonly property Item privateLastField: paddingNoteLabel.visible ? paddingNoteLabel
                                                                      : useFrameDurationsBox.visible ? useFrameDurationsBox
                                                                                                     : frameRateBox
    // Said under the fields when the chosen format pads odd frame sides.
    property string paddingNote: ""
    readonly property color privateTextColor: typeof qApp !== "undefined" && qApp && qApp.isdarkMode
                                              ? "white" : "black"

    ColumnLayout {
        id: fields
        width: parent.width
        spacing: 6

        Label {
            text: qsTr("Filter:")
            color: root.privateTextColor
        }
        CheckBox {
            id: filerByTrasprancySupport
            objectName: "supportsTranspancy"
            text: qsTr("Extensions That Support Alpha")
        }
        Label {
            text: qsTr("Export Format")
            color: root.privateTextColor
        }
        ComboBox {
            id: formatBox
            objectName: "frameSaveFormat"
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
                    objectName: "startFrame"
                    Layout.preferredWidth: 160
                }
            }
            ColumnLayout {
                Label {
                    text: qsTr("End Frame")
                    color: root.privateTextColor
                }
                CWSpinBox {
                    id: endFrameBox
                    objectName: "endFrame"
                    Layout.preferredWidth: 160
                }
            }
        }
        Label {
            text: qsTr("Frame Rate")
            color: root.privateTextColor
        }
        CWSpinBox {
            id: frameRateBox
            objectName: "frameRate"
            from: 1
            to: 100
            value: 1
            Layout.preferredWidth: 160
        }
        // Offered when frames have durations of their own (those of animations):
        // unchecked, every frame shows at the frame rate above.
        CheckBox {
            id: useFrameDurationsBox
            objectName: "useFrameDurations"
            visible: false
            text: qsTr("Use Frame Durations")
        }
        Label {
            id: paddingNoteLabel
            objectName: "paddingNote"
            Layout.fillWidth: true
            visible: root.paddingNote !== ""
            text: root.paddingNote
            wrapMode: Text.Wrap
            font.italic: true
            color: root.privateTextColor
        }
    }
}
