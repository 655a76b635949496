import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15

// A square tool bar button: an icon on a rounded plate above its caption.
Item {
    id: root
    width: 64
    height: 64

    property string text: ""
    property url imageSource: ""
    property string toolTipText: ""
    property bool dark: false
    property color lightBackground: "#f6f6f6"
    property color darkBackground: "#696969"
    property color textColor: mouse.pressed ? (dark ? Qt.darker("#FFFFFF", 1.5) : Qt.lighter("#000000", 1.5))
                                            : (dark ? "#FFFFFF" : "#000000")
    property color backgroundColor: mouse.pressed ? (dark ? Qt.lighter(lightBackground, 1.5) : Qt.darker(darkBackground, 1.5))
                                                  : (dark ? darkBackground : lightBackground)
    property real buttonRadius: 10
    // The icons are drawn blue, which is too dark on the dark theme's grey
    // plates; there they take this light colour instead.
    property color darkIconColor: "#e8f0fe"
    readonly property alias pressed: mouse.pressed

    signal clicked()

    opacity: mouse.pressed ? 0.5 : 1

    Rectangle {
        id: plate
        objectName: "toolBarButtonPlate"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: caption.top
        radius: root.buttonRadius
        color: root.backgroundColor
        opacity: root.enabled ? 1 : 0.3

        Image {
            objectName: "toolBarButtonIcon"
            anchors.fill: parent
            anchors.margins: 5
            source: root.imageSource
            sourceSize: Qt.size(width, height)
            fillMode: Image.PreserveAspectFit
            layer.enabled: root.dark
            layer.effect: ColorOverlay {
                color: root.darkIconColor
            }
        }
    }

    Text {
        id: caption
        objectName: "toolBarButtonCaption"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 5
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: root.text
        color: root.textColor
        font.pixelSize: Math.max(1, 9 * root.width / 64)
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 4
        opacity: root.enabled ? 1 : 0.3
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }

    ToolTip.visible: root.toolTipText.length > 0 && mouse.containsMouse
    ToolTip.delay: 1000
    ToolTip.text: root.toolTipText
}
