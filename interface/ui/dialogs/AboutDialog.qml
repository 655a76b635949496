import QtQuick 2.15
import QtQuick.Controls 2.15
import "../custom"

Dialog {
    id: root
    objectName: "aboutDialog"
    modal: true
    focus: true
    anchors.centerIn: parent

    readonly property color textColor: qApp.isdarkMode ? "white" : "black"

    contentItem: Item {
        implicitWidth: 700
        implicitHeight: 200

        Row {
            anchors.fill: parent
            spacing: 20

            Item {
                width: 148
                height: 128
                Image {
                    x: 20
                    width: 128
                    height: 128
                    fillMode: Image.PreserveAspectFit
                    source: "qrc:/images/images/appIcon_128.png"
                }
            }

            Column {
                width: parent.width - 168
                spacing: 12

                Label {
                    objectName: "aboutNameLabel"
                    font.pixelSize: 24
                    font.bold: true
                    color: root.textColor
                    text: Qt.application.name + " " + Qt.application.version + "(" + buildVersion + ")"
                }
                Label {
                    id: notice
                    objectName: "aboutNoticeLabel"
                    width: parent.width
                    font.pixelSize: 15
                    wrapMode: Text.WordWrap
                    textFormat: Text.StyledText
                    color: root.textColor
                    linkColor: qApp.isdarkMode ? "#8ab4f8" : "#1a0dab"
                    text: qsTr("Powered by the Qt open-source libraries under the "
                               + "<a href=\"https://www.gnu.org/licenses/lgpl-3.0.html\">GNU LGPL version 3</a> "
                               + "and by the FFmpeg library under the "
                               + "<a href=\"https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html\">GNU LGPL version 2.1</a>."
                               + "<br><a href=\"%1\">Help documents</a>").arg(qApp.helpUrl)
                    onLinkActivated: Qt.openUrlExternally(link)

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.NoButton
                        cursorShape: notice.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                }
            }
        }
    }

    footer: CWDialogButtonBox {
        Button {
            objectName: "closeAbout"
            text: qsTr("Close")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
