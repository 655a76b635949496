import QtQuick 2.15
import QtQuick.Controls 2.15
import Views 1.0

// The animation preview: the current frame's cell on a checkerboard, and the
// controls that pick a frame, set the frame rate and play the frames in a loop.
// The document is the grid view's (`canvas`) frame model; clicks on grid frames
// show them here.
Item {
    id: root
    objectName: "playbackView"
    implicitWidth: 256
    implicitHeight: 308

    property var canvas: null
    property var mainRectangle: null
    property alias playbackControls: player
    property alias previewTile: tile
    property alias previwMouse: previewMouse
    property bool popoutButtonVisable: false

    readonly property var privateModel: canvas && canvas.viewModel ? canvas.viewModel : null
    readonly property int privateCount: privateModel ? privateModel.count : 0
    readonly property var privateSettings: typeof qApp !== "undefined" && qApp && qApp.settings ? qApp.settings : null
    // How long the frame shown lasts, in milliseconds, when it has a duration
    // of its own (frames of animations do); 0: one frame at the chosen rate.
    property int privateFrameDuration: 0

    signal popoutClicked()

    // Read from the model itself: the model announces a change from inside its
    // own count handler, before bindings on its count have been brought up to date.
    function privateFrameCount() {
        return root.privateModel ? root.privateModel.count : 0
    }

    function setFrame(frame) {
        if (frame >= 0 && frame < privateFrameCount() && !player.isPlaying) {
            player.frame = frame
            if (clickText.visible) {
                clickText.visible = false
                tile.updateVaulesFromModelChange()
            }
        }
    }

    function updateClickText() {
        if (privateFrameCount() > 0) {
            clickText.visible = false
            tile.updateVaulesFromModelChange()
        }
    }

    function syncFormPlayBackObj(other) {
        setFrame(other.previewTile.currentFrame)
        player.frame = other.playbackControls.frame
        player.fps = other.playbackControls.fps
        if (player.isPlaying !== other.playbackControls.isPlaying)
            player.play()
    }

    function privateUpdateFrameDuration() {
        privateFrameDuration = privateModel ? privateModel.durationAt(tile.currentFrame) : 0
    }

    function privateAdvance() {
        const next = tile.currentFrame + 1 < privateFrameCount() ? tile.currentFrame + 1 : 0
        // The slider shows the frame being played, not the one playing started from.
        player.frame = next
        tile.currentFrame = next
        if (privateFrameCount() > 0 && clickText.visible) {
            clickText.visible = false
            tile.updateVaulesFromModelChange()
        }
    }

    onPrivateCountChanged: {
        player.enabled = privateCount > 0
        player.totalFrames = Math.max(0, privateCount - 1)
    }

    Connections {
        target: root.canvas
        ignoreUnknownSignals: true
        function onFrameClick(index) {
            root.setFrame(index)
        }
    }

    Connections {
        target: root.privateModel
        ignoreUnknownSignals: true
        function onModelChanged() {
            if (!clickText.visible)
                tile.updateVaulesFromModelChange()
            if (root.privateFrameCount() === 0)
                clickText.visible = true
            root.privateUpdateFrameDuration()
        }
    }

    Connections {
        target: player
        function onFrameChanged() {
            const hintWasShown = clickText.visible
            if (root.privateFrameCount() > 0)
                clickText.visible = false
            if (tile.currentFrame !== player.frame)
                tile.currentFrame = player.frame
            else if (hintWasShown)
                tile.updateVaulesFromModelChange()
        }
        function onIsPlayingChanged() {
            if (player.isPlaying) {
                frameTimer.start()
            } else {
                frameTimer.stop()
                player.frame = tile.currentFrame
            }
        }
        function onFpsChanged() {
            if (root.privateSettings && player.fps !== root.privateSettings.previewFps) {
                root.privateSettings.previewFps = player.fps
                // The settings element stores changed properties after a delay;
                // the rate is written into the store itself, and the store to disk.
                root.privateSettings.setValue("previewFps", player.fps)
                root.privateSettings.sync()
            }
        }
    }

    Timer {
        id: frameTimer
        objectName: "frameTimer"
        // A new interval starts the timer again: each frame shows for its own time.
        interval: root.privateFrameDuration > 0 ? root.privateFrameDuration : Math.trunc(1000 / player.fps)
        repeat: true
        onTriggered: root.privateAdvance()
    }

    Item {
        id: previewArea
        objectName: "previewArea"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: root.height * 0.6
        clip: true

        CheckerFill {
            objectName: "previewChecker"
            anchors.fill: parent
            primaryColor: root.privateSettings ? root.privateSettings.primaryTileColor : "gainsboro"
            secondaryColor: root.privateSettings ? root.privateSettings.secondaryTileColor : "white"
        }

        TileView {
            id: tile
            anchors.centerIn: parent
            model: root.privateModel
            onCurrentFrameChanged: {
                updateVaulesFromModelChange()
                root.privateUpdateFrameDuration()
            }
        }

        Text {
            id: frameNumber
            objectName: "frameNumber"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 2
            text: tile.currentFrame
            color: "black"
        }

        Text {
            id: clickText
            objectName: "clickText"
            anchors.centerIn: parent
            width: parent.width - 30
            text: qsTr("Click A Frame \n To Activate Preview Window")
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: "black"
        }

        MouseArea {
            id: previewMouse
            objectName: "previewMouse"
            anchors.fill: parent
            onClicked: {
                if (clickText.visible)
                    root.setFrame(0)
                else
                    root.privateAdvance()
            }
        }

        Image {
            objectName: "popoutButton"
            anchors.right: parent.right
            anchors.top: parent.top
            width: 24
            height: 24
            sourceSize: Qt.size(24, 24)
            visible: root.popoutButtonVisable
            source: "qrc:/images/images/dark-popout.svg"

            MouseArea {
                anchors.fill: parent
                onClicked: root.popoutClicked()
            }
        }
    }

    Playback {
        id: player
        anchors.top: previewArea.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: Math.min(root.height * 0.4, 122)
    }
}
