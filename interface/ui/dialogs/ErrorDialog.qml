import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import "../custom"

// Shows one error record; a newer record replaces the shown one.
CWWindow {
    id: root
    objectName: "errorDialog"
    title: qsTr("An Error Has Occured")
    modality: Qt.ApplicationModal
    width: 660
    height: 260
    minimumWidth: 660
    maximumWidth: 660
    minimumHeight: 260
    maximumHeight: 260

    property string errorTitle: qsTr("No Title")
    property string errorText: qsTr("No Details")
    property var helpMethod

    Rectangle {
        anchors.fill: parent
        color: qApp.isdarkMode ? "black" : "white"

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Item {
                Layout.preferredWidth: 640
                Layout.preferredHeight: 200
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                Layout.topMargin: 5

                Label {
                    id: heading
                    objectName: "errorTitleLabel"
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 24
                    font.bold: true
                    elide: Text.ElideRight
                    color: qApp.isdarkMode ? "white" : "black"
                    text: root.errorTitle
                }
                // A long description scrolls instead of being cut off.
                Flickable {
                    id: textScroll
                    objectName: "errorTextScroll"
                    anchors.top: heading.bottom
                    anchors.topMargin: 8
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    contentWidth: width
                    contentHeight: description.implicitHeight
                    interactive: contentHeight > height

                    Label {
                        id: description
                        objectName: "errorTextLabel"
                        width: textScroll.width - (scrollBar.visible ? scrollBar.width : 0)
                        horizontalAlignment: lineCount > 1 ? Text.AlignLeft : Text.AlignHCenter
                        wrapMode: Text.Wrap
                        color: qApp.isdarkMode ? "white" : "black"
                        text: root.errorText
                    }

                    ScrollBar.vertical: ScrollBar {
                        id: scrollBar
                        policy: textScroll.contentHeight > textScroll.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    }
                }
            }

            CWDialogButtonBox {
                Layout.fillWidth: true
                Button {
                    objectName: "closeErrorDialog"
                    text: qsTr("Close")
                    DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                }
                Button {
                    objectName: "helpErrorDialog"
                    text: qsTr("Help")
                    DialogButtonBox.buttonRole: DialogButtonBox.HelpRole
                }
                Button {
                    objectName: "copyErrorDialog"
                    text: qsTr("Copy")
                    DialogButtonBox.buttonRole: DialogButtonBox.ApplyRole
                }
                onAccepted: root.close()
                onHelpRequested: {
                    if (typeof root.helpMethod === "function")
                        root.helpMethod(this)
                }
                onApplied: CW.setClipboardText(root.errorTitle + "\n" + root.errorText)
            }
        }
    }
}
