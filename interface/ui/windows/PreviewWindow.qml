import QtQuick 2.15
import QtQuick.Window 2.15
import "../custom"
import "../views/Playback"

// The pop-out preview: the playback view in a top-level window of its own.
// It is only ever shown and hidden, never destroyed.
CWWindow {
    id: root
    objectName: "previewWindow"
    title: qsTr("preview window")
    width: 512
    height: 512
    minimumWidth: 512
    minimumHeight: 512
    visible: false
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint | Qt.WindowMinMaxButtonsHint
           | Qt.WindowFullscreenButtonHint | Qt.WindowCloseButtonHint
    color: qApp.isdarkMode ? "#383838" : "white"

    property alias previewView: view
    property var canvas: null
    property var mainRectangle: null
    readonly property bool isActive: activeFocusItem !== null

    onWidthChanged: view.previewTile.refresh()
    onHeightChanged: view.previewTile.refresh()

    PlaybackView {
        id: view
        objectName: "windowPlaybackView"
        anchors.fill: parent
        canvas: root.canvas
        mainRectangle: root.mainRectangle
        focus: true

        Keys.onPressed: function (event) {
            if (event.key === Qt.Key_Space) {
                view.playbackControls.play()
                event.accepted = true
            }
        }
    }

    Shortcut {
        objectName: "closePreviewShortcut"
        sequence: "Ctrl+W"
        onActivated: root.hide()
    }
}
