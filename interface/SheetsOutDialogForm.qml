import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "ui/custom"
import "ui/component"

// The sheet export options: format, bit depth, frame range and, on demand,
// the padding box.
Item {
    id: root
    objectName: "sheetsOutDialogForm"
    width: 400
    height: paddingBox.visible ? 550 : 260

    property alias formatBox: formatBox
    property alias bitdeptBox: bitdeptBox
    property alias startFrameBox: startFrameBox
    property alias endFrameBox: endFrameBox
    property alias paddingToggle: paddingToggle
    property alias paddingBox: paddingBox
    readonly property color privateTextColor: typeof qApp !== "undefined" && qApp && qApp.isdarkMode
                                              ? "white" : "black"

    ColumnLayout {
        anchors.fill: parent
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
