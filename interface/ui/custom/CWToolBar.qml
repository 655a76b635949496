import QtQuick 2.15

// The row of tool bar buttons. Each button calls its function property with
// itself; a button whose function is unset does nothing.
Item {
    id: root
    objectName: "cwToolBar"
    implicitWidth: row.implicitWidth
    implicitHeight: buttonSize + 10

    property int buttonSize: 64
    property bool dark: false

    property var clearAction: null
    property var importAction: null
    property var exportAsFilesAction: null
    property var exportAsSheetAction: null
    property var exportAsMovieAction: null
    property var sliceAction: null
    property var trimAction: null
    property var undoAction: null
    property var redoAction: null
    property var zoomInAction: null
    property var zoomOutAction: null
    property var helpAction: null

    property bool clearEnabled: true
    property bool importEnabled: true
    property bool exportAsFileEnabled: true
    property bool exportAsSheetEnabled: true
    property bool exportAsMovieEnabled: true
    property bool sliceEnabled: true
    property bool trimEnabled: true
    property bool zoomInEnabled: true
    property bool zoomOutEnabled: true
    property bool undoEnabled: true
    property bool redoEnabled: true
    property bool helpEnabled: true

    readonly property var privateButtons: [
        { name: "clearButton", text: qsTr("Clear"), tip: qsTr("Clears the canvas"),
          icon: "qrc:/images/clear.svg", call: "clearAction", enabledBy: "clearEnabled" },
        { name: "importButton", text: qsTr("Import Files"), tip: qsTr("Bring images into the canvas"),
          icon: "qrc:/images/import.svg", call: "importAction", enabledBy: "importEnabled" },
        { name: "exportFramesButton", text: qsTr("Export Frames"), tip: qsTr("Saves the frames as individual files"),
          icon: "qrc:/images/exportFiles.svg", call: "exportAsFilesAction", enabledBy: "exportAsFileEnabled" },
        { name: "exportSheetButton", text: qsTr("Export As Sheet"), tip: qsTr("Saves frames as a sprite sheet"),
          icon: "qrc:/images/exportSheet.svg", call: "exportAsSheetAction", enabledBy: "exportAsSheetEnabled" },
        { name: "exportMovieButton", text: qsTr("Export as Movie"), tip: qsTr("Saves the frames as a movie"),
          icon: "qrc:/images/exportMovie.svg", call: "exportAsMovieAction", enabledBy: "exportAsMovieEnabled" },
        { name: "sliceButton", text: qsTr("Slice Frame"), tip: qsTr("Slice sprite sheet into individual frames"),
          icon: "qrc:/images/sliceFrames.svg", call: "sliceAction", enabledBy: "sliceEnabled" },
        { name: "trimButton", text: qsTr("Trim Extra Alpha"), tip: qsTr("Removes extra transparency from all frames"),
          icon: "qrc:/images/trimAlpha.svg", call: "trimAction", enabledBy: "trimEnabled" },
        { name: "undoButton", text: qsTr("Undo"), tip: qsTr("Undoes last action"),
          icon: "qrc:/images/undo.svg", call: "undoAction", enabledBy: "undoEnabled" },
        { name: "redoButton", text: qsTr("Redo"), tip: qsTr("Redoes last action"),
          icon: "qrc:/images/redo.svg", call: "redoAction", enabledBy: "redoEnabled" },
        { name: "zoomInButton", text: qsTr("Zoom In"), tip: qsTr("Zooms in on frames"),
          icon: "qrc:/images/zoomIn.svg", call: "zoomInAction", enabledBy: "zoomInEnabled" },
        { name: "zoomOutButton", text: qsTr("Zoom Out"), tip: qsTr("Zooms out on frames"),
          icon: "qrc:/images/zoomOut.svg", call: "zoomOutAction", enabledBy: "zoomOutEnabled" },
        { name: "helpButton", text: qsTr("Help"), tip: qsTr("Online help docs"),
          icon: "qrc:/images/help.svg", call: "helpAction", enabledBy: "helpEnabled" }
    ]

    Row {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 5
        spacing: 20

        Repeater {
            model: root.privateButtons

            CustomToolBarButton {
                id: button
                objectName: modelData.name
                width: root.buttonSize
                height: root.buttonSize
                text: modelData.text
                toolTipText: modelData.tip
                imageSource: modelData.icon
                dark: root.dark
                enabled: root[modelData.enabledBy]
                onClicked: {
                    const action = root[modelData.call]
                    if (typeof action === "function")
                        action(button)
                }
            }
        }
    }
}
