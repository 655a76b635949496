import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "ui/custom"

// The frames export options: file name prefix, format, bit depth, width of
// the file numbers, frame range and the folder to write into.
Item {
    id: root
    objectName: "filesOutDialogForm"
    width: 352
    height: 480

    // The names of the first and last files, as the dialog's owner words them.
    property string fileNames: ""

    property alias framePrefixField: framePrefixField
    property alias numberWidthBox: numberWidthBox
    property alias formatBox: formatBox
    property alias bitdeptBox: bitdeptBox
    property alias startFrameBox: startFrameBox
    property alias endFrameBox: endFrameBox
    property alias folderLabel: folderLabel
    property alias browseButton: browseButton
    readonly property color privateTextColor: typeof qApp !== "undefined" && qApp && qApp.isdarkMode
                                              ? "white" : "black"

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        Label {
            text: qsTr("File Name Prefix")
            color: root.privateTextColor
        }
        TextField {
            id: framePrefixField
            objectName: "framePrefix"
            text: qsTr("Frame")
            selectByMouse: true
            Layout.fillWidth: true
        }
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
        Label {
            text: qsTr("Number Width")
            color: root.privateTextColor
        }
        // Each entry shows frames 7 and 10 as they would be numbered; numbers
        // with more digits than chosen are written whole.
        ComboBox {
            id: numberWidthBox
            objectName: "frameNumberWidth"
            textRole: "text"
            valueRole: "width"
            model: [
                { "text": qsTr("No padding (7, 10)"), "width": 0 },
                { "text": qsTr("2 digits (07, 10)"), "width": 2 },
                { "text": qsTr("3 digits (007, 010)"), "width": 3 },
                { "text": qsTr("4 digits (0007, 0010)"), "width": 4 },
                { "text": qsTr("5 digits (00007, 00010)"), "width": 5 },
                { "text": qsTr("6 digits (000007, 000010)"), "width": 6 }
            ]
            Layout.fillWidth: true
        }
        Label {
            objectName: "frameFileNames"
            text: root.fileNames
            color: root.privateTextColor
            elide: Text.ElideMiddle
            Layout.fillWidth: true
            Layout.bottomMargin: 6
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
            text: qsTr("File Path")
            color: root.privateTextColor
        }
        Label {
            id: folderLabel
            objectName: "filePath"
            text: qsTr("Click Browse to select where to export")
            color: root.privateTextColor
            elide: Text.ElideMiddle
            Layout.fillWidth: true
        }
        Button {
            id: browseButton
            objectName: "browseButton"
            text: qsTr("Browse")
        }
        Item {
            Layout.fillHeight: true
        }
    }

    states: [
        State {
            name: "file path error state"
            PropertyChanges {
                target: folderLabel
                color: "#ff0000"
                font.bold: true
                font.pixelSize: 13
                text: qsTr("Can not export to this folder. Verify Permissions")
            }
            PropertyChanges {
                target: browseButton
                enabled: true
            }
        }
    ]
}
