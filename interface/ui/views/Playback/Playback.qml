import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../custom"

// The playback controls: a frame slider, a frame-rate spin box and a
// play/pause button. `enabled` says whether the document has frames to play;
// it is the player's own flag, not the item's enabled state.
Item {
    id: root
    objectName: "playbackControls"
    implicitWidth: 400
    implicitHeight: 109

    enum ButtonState {
        PlayReleased,
        PlayPressed,
        PausedReleased,
        PausedPressed
    }

    // True while the button offers "play", that is while playback is paused.
    property bool isPlay: true
    readonly property bool isPlaying: !isPlay
    property int frame: 0
    property int fps: 32
    property int totalFrames: 0
    property bool enabled: false
    property int buttonState: Playback.PlayReleased
    property int defaultFps: typeof qApp !== "undefined" && qApp && qApp.settings ? qApp.settings.previewFps : 32
    property color normalTextColor: typeof qApp !== "undefined" && qApp && qApp.isdarkMode ? "white" : "black"
    readonly property color privateInactiveColor: "#9e9c9c"

    property alias frameSlider: slider
    property alias fpsSpinBox: fpsSpin
    property alias playButton: playButton

    function play() {
        isPlay = !isPlay
        if (buttonState === Playback.PlayReleased)
            buttonState = Playback.PausedReleased
        else if (buttonState === Playback.PausedReleased)
            buttonState = Playback.PlayReleased
        state = isPlaying ? "playing" : enabled ? "enabled" : ""
        fpsSpin.focus = false
    }

    function resetToDefaults() {
        if (isPlaying)
            play()
        frame = 0
        fps = defaultFps
    }

    function privateButtonImage() {
        if (!root.enabled)
            return root.isPlay ? "qrc:/images/images/playDeselectAlt.svg" : "qrc:/images/images/pauseDeselectAlt.svg"
        switch (root.buttonState) {
        case Playback.PlayPressed:
            return "qrc:/images/images/playPressed.svg"
        case Playback.PausedReleased:
            return "qrc:/images/images/pauseBaseAlt.svg"
        case Playback.PausedPressed:
            return "qrc:/images/images/pausePressed.svg"
        default:
            return "qrc:/images/images/playBaseAlt.svg"
        }
    }

    // Slider and frame, spin box and rate follow each other; a value the
    // control's range cannot hold comes back clamped.
    onFrameChanged: {
        if (slider.value !== frame)
            slider.value = frame
        if (Math.round(slider.value) !== frame)
            frame = Math.round(slider.value)
    }
    onFpsChanged: {
        if (fpsSpin.value !== fps)
            fpsSpin.value = fps
        if (fpsSpin.value !== fps)
            fps = fpsSpin.value
    }
    onEnabledChanged: state = enabled ? "enabled" : ""

    Component.onCompleted: resetToDefaults()

    states: [
        State {
            name: "enabled"
            PropertyChanges { target: slider; enabled: true }
            PropertyChanges { target: fpsSpin; enabled: true }
            PropertyChanges { target: playButton; enabled: true }
            PropertyChanges { target: sliderValueText; color: "#000000" }
            PropertyChanges { target: frameLabel; color: root.normalTextColor }
            PropertyChanges { target: startLabel; color: root.normalTextColor }
            PropertyChanges { target: endLabel; color: root.normalTextColor }
            PropertyChanges { target: fpsLabel; color: root.normalTextColor }
        },
        State {
            name: "playing"
            PropertyChanges { target: slider; enabled: false }
            PropertyChanges { target: fpsSpin; enabled: true }
            PropertyChanges { target: playButton; enabled: true }
            PropertyChanges { target: fpsLabel; color: root.normalTextColor }
        }
    ]

    Column {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 0

        Item {
            id: sliderArea
            width: parent.width
            height: 52

            Label {
                id: frameLabel
                objectName: "frameLabel"
                anchors.left: parent.left
                anchors.top: parent.top
                text: qsTr("Frame")
                font.pixelSize: 12
                color: root.privateInactiveColor
            }

            Slider {
                id: slider
                objectName: "frameSlider"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                from: 0
                to: root.totalFrames
                stepSize: 1
                snapMode: Slider.SnapAlways
                live: true
                enabled: false
                onValueChanged: {
                    if (root.frame !== Math.round(value))
                        root.frame = Math.round(value)
                }

                handle: Rectangle {
                    objectName: "sliderHandle"
                    x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: 26
                    height: 26
                    radius: 13
                    color: slider.pressed ? "#f0f0f0" : "#f6f6f6"
                    border.color: "#bdbebf"

                    Text {
                        id: sliderValueText
                        objectName: "sliderValueText"
                        anchors.centerIn: parent
                        text: Math.round(slider.value)
                        font.pixelSize: 12
                        color: root.privateInactiveColor
                    }
                }
            }

            Label {
                id: startLabel
                objectName: "startLabel"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                text: "0"
                font.pixelSize: 12
                color: root.privateInactiveColor
            }

            Label {
                id: endLabel
                objectName: "endLabel"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                text: root.totalFrames
                font.pixelSize: 12
                color: root.privateInactiveColor
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10

            Column {
                Label {
                    id: fpsLabel
                    objectName: "fpsLabel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("FPS")
                    font.pixelSize: 12
                    color: root.privateInactiveColor
                }

                CWSpinBox {
                    id: fpsSpin
                    objectName: "fpsSpinBox"
                    from: 1
                    to: 100
                    value: 32
                    scale: 0.8
                    enabled: false
                    onValueChanged: {
                        if (root.fps !== value)
                            root.fps = value
                        focus = false
                    }
                }
            }

            Image {
                id: playButton
                objectName: "playButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 33
                height: 40
                scale: 0.8
                enabled: false
                sourceSize: Qt.size(33, 40)
                source: root.privateButtonImage()

                MouseArea {
                    id: playMouse
                    objectName: "playMouseArea"
                    anchors.fill: parent
                    onPressed: root.buttonState = root.isPlay ? Playback.PlayPressed : Playback.PausedPressed
                    onReleased: root.buttonState = root.isPlay ? Playback.PlayReleased : Playback.PausedReleased
                    onClicked: {
                        fpsSpin.focus = false
                        root.play()
                    }
                }
            }
        }
    }
}
