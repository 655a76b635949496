import QtQuick 2.15
import QtQuick.Controls 2.15
import "../ui/custom"

// What an export wrote, shown for a few seconds; it needs no click.
Rectangle {
    id: exportToast
    objectName: "exportToast"
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(toastText.implicitWidth + 32, root.width - 40)
    height: toastText.implicitHeight + 20
    radius: 6
    color: "#3A4055"
    opacity: 0
    visible: opacity > 0
    z: 10

    property alias text: toastText.text

    function show(message) {
        text = message
        opacity = 0.95
        toastTimer.restart()
    }

    Behavior on opacity {
        NumberAnimation { duration: 250 }
    }

    Text {
        id: toastText
        objectName: "exportToastText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 72)
        wrapMode: Text.Wrap
        color: "#FFFFFF"
        font.pixelSize: 14
    }

    Timer {
        id: toastTimer
        interval: 4000
        onTriggered: exportToast.opacity = 0
    }
}
