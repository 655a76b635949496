import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "ui/views"
import "ui/views/Playback"
import "ui/windows"

// The main window's body: the sidebar with the player above the properties
// panel, the scrollable canvas with the frame grid, and the pop-out preview
// window whose player takes over from the sidebar's while it is shown.
Rectangle {
    id: root
    color: qApp.sBackgroundColor

    property int canvasPadding: 50
    property alias mainView: imageGridView
    property int previewFPS: previewWindow.visible ? previewWindow.previewView.playbackControls.fps
                                                   : playbackView.playbackControls.fps
    property alias zoomToFitAction: zoomToFit
    property alias previewWindowActive: previewWindow.isActive
    property alias previewWindowVisable: previewWindow.visible
    property alias sidebarVisible: sidebar.visible
    property alias previewWindow: previewWindow
    property alias sidebarPlayback: playbackView
    property alias canvasArea: canvasArea

    signal previewWindowOpen()
    signal previewWindowClosed()

    readonly property bool privateHasFrames: imageGridView.viewModel.count > 0

    function resetToDefaults() {
        playbackView.playbackControls.resetToDefaults()
        playbackView.previewTile.setDefaultRect()
        previewWindow.previewView.previewTile.setDefaultRect()
    }

    function toggleSidebar() {
        sidebar.visible = !sidebar.visible
        playbackView.updateClickText()
    }

    function popOutPreviewWindow() {
        if (!previewWindow.visible)
            previewWindow.show()
        previewWindow.raise()
        previewWindow.requestActivate()
        root.previewWindowOpen()
    }

    function zoomToFit() {
        const canvas = imageGridView.viewModel.canvasSize
        const across = canvas.width > 0 ? (canvasArea.width - canvasPadding) / canvas.width : 1
        const down = canvas.height > 0 ? (canvasArea.height - canvasPadding) / canvas.height : 1
        imageGridView.resetScroll(Math.min(across, down))
    }

    // The player being hidden is paused first, so that its slider stands on the
    // frame it shows and the player taking over starts from that frame; the
    // newly shown player then plays if the other one did.
    function privateHandOver(from, to) {
        const wasPlaying = from.playbackControls.isPlaying
        if (wasPlaying)
            from.playbackControls.play()
        to.syncFormPlayBackObj(from)
        if (wasPlaying && !to.playbackControls.isPlaying)
            to.playbackControls.play()
    }

    Component.onCompleted: {
        previewWindow.previewView.syncFormPlayBackObj(playbackView)
        privateCoupleFrameSizeRow()
        privateCoupleCellSizeRow()
    }

    // The panel's switches have nothing to act on in an empty document.
    function privateCoupleFrameSizeRow() {
        const rows = propertiesView.model
        if (rows.count < 4)
            return
        rows.setProperty(2, "leftFieldEndable", privateHasFrames)
        rows.setProperty(2, "rightFieldEndable", privateHasFrames)
    }

    // The cell size is the user's to type while Custom Size is on; otherwise
    // the fields show what the layout made of it.
    function privateCoupleCellSizeRow() {
        const frames = imageGridView.viewModel
        const rows = propertiesView.model
        if (rows.count < 4)
            return
        const editable = frames.overideLargestFrameSize
        if (rows.get(3).leftFieldReadOnly !== !editable) {
            rows.setProperty(3, "leftFieldReadOnly", !editable)
            rows.setProperty(3, "rightFieldReadOnly", !editable)
        }
        if (!editable || frames.powerOftwo)
            propertiesView.updateItem(3)
    }

    // The panel makes its rows when it is completed, which may be after this view.
    Connections {
        target: propertiesView.model
        function onCountChanged() {
            root.privateCoupleFrameSizeRow()
            root.privateCoupleCellSizeRow()
        }
    }

    Connections {
        target: imageGridView
        function onViewModelCount() {
            root.privateCoupleFrameSizeRow()
        }
        function onViewModelUpdated() {
            root.privateCoupleCellSizeRow()
        }
    }

    Action {
        id: zoomToFit
        objectName: "zoomToFitAction"
        text: qsTr("Zoom to Fit")
        shortcut: "Ctrl+0"
        enabled: root.privateHasFrames
        onTriggered: root.zoomToFit()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            id: sidebar
            objectName: "sidebar"
            Layout.preferredWidth: 256
            Layout.minimumWidth: 256
            Layout.maximumWidth: 256
            Layout.fillHeight: true
            spacing: 0

            PlaybackView {
                id: playbackView
                objectName: "sidebarPlaybackView"
                Layout.preferredHeight: 308
                Layout.minimumHeight: 240
                Layout.preferredWidth: 256
                Layout.minimumWidth: 256
                Layout.maximumWidth: 256
                visible: !previewWindow.visible
                canvas: imageGridView
                mainRectangle: root
                popoutButtonVisable: true
                onPopoutClicked: root.popOutPreviewWindow()
            }

            Rectangle {
                objectName: "propertiesPlate"
                Layout.leftMargin: 3
                Layout.rightMargin: 10
                Layout.bottomMargin: 5
                Layout.preferredHeight: 461
                Layout.fillHeight: true
                Layout.fillWidth: true
                radius: 5
                color: qApp.sBackgroundColor

                Frame {
                    anchors.fill: parent
                    padding: 0
                    background: null

                    PropertiesView {
                        id: propertiesView
                        anchors.fill: parent
                        secondModel: imageGridView.viewModel
                        canvas: imageGridView
                    }
                }
            }
        }

        Rectangle {
            id: canvasArea
            objectName: "canvasArea"
            Layout.preferredWidth: root.width * 0.75
            Layout.minimumWidth: 512
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: imageGridView.color

            Flickable {
                id: scrollArea
                objectName: "canvasScrollArea"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                contentWidth: imageGridView.width
                contentHeight: imageGridView.height

                ScrollBar.vertical: ScrollBar {
                    id: verticalBar
                    objectName: "verticalScrollBar"
                    stepSize: 0.1
                    active: horizontalBar.active
                }
                ScrollBar.horizontal: ScrollBar {
                    id: horizontalBar
                    objectName: "horizontalScrollBar"
                    stepSize: 0.1
                    active: verticalBar.active
                }

                ImageGridView {
                    id: imageGridView
                    readonly property real privateZoomedWidth: viewModel.canvasSize.width * scaleFactor
                    readonly property real privateZoomedHeight: viewModel.canvasSize.height * scaleFactor
                    width: (scrollArea.width > privateZoomedWidth + root.canvasPadding ? scrollArea.width
                                                                                      : privateZoomedWidth)
                           + root.canvasPadding
                    height: (scrollArea.height > privateZoomedHeight + root.canvasPadding ? scrollArea.height
                                                                                         : privateZoomedHeight)
                            + root.canvasPadding
                    visibleArea: Qt.rect(scrollArea.contentX - view.x, scrollArea.contentY - view.y,
                                         scrollArea.width, scrollArea.height)
                    currentPreviewIndex: previewWindow.visible ? previewWindow.previewView.previewTile.currentFrame
                                                               : playbackView.previewTile.currentFrame
                }

                Keys.onPressed: function (event) {
                    switch (event.key) {
                    case Qt.Key_Up:
                        verticalBar.decrease()
                        break
                    case Qt.Key_Down:
                        verticalBar.increase()
                        break
                    case Qt.Key_Left:
                        horizontalBar.decrease()
                        break
                    case Qt.Key_Right:
                        horizontalBar.increase()
                        break
                    default:
                        return
                    }
                    event.accepted = true
                }
            }

            Text {
                id: emptyHint
                objectName: "emptyHint"
                anchors.centerIn: parent
                width: parent.width
                visible: !root.privateHasFrames
                text: qsTr("Drop Files Here to Begin")
                font.bold: true
                font.pixelSize: 40
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: qApp.isdarkMode ? "white" : "black"
            }

            Rectangle {
                id: zoomOverlay
                objectName: "zoomOverlay"
                anchors.centerIn: parent
                width: zoomText.implicitWidth + 30
                height: zoomText.implicitHeight + 20
                radius: 5
                color: "#3A4055"
                visible: false

                Text {
                    id: zoomText
                    objectName: "zoomOverlayText"
                    anchors.centerIn: parent
                    text: qsTr("Zoom: ") + Math.floor(imageGridView.scaleFactor * 100) + "%"
                    color: "#FFFFFF"
                    font.bold: true
                    font.pixelSize: 30
                }
            }

            Timer {
                id: zoomOverlayTimer
                objectName: "zoomOverlayTimer"
                interval: 1000
                onTriggered: zoomOverlay.visible = false
            }

            Connections {
                target: imageGridView
                function onScaleFactorChanged() {
                    zoomOverlay.visible = true
                    zoomOverlayTimer.restart()
                }
            }
        }
    }

    Keys.onPressed: function (event) {
        if (event.key === Qt.Key_Space) {
            playbackView.playbackControls.play()
            event.accepted = true
        } else if (event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) {
            event.accepted = imageGridView.onDeleteKey()
        }
    }

    PreviewWindow {
        id: previewWindow
        canvas: imageGridView
        mainRectangle: root

        onVisibleChanged: {
            if (visible) {
                root.privateHandOver(playbackView, previewWindow.previewView)
            } else {
                root.privateHandOver(previewWindow.previewView, playbackView)
                root.previewWindowClosed()
            }
        }
    }
}
