import QtQuick 2.15
import QtQuick.Controls 2.15
import Views 1.0

// Status line, progress bar and the details: a log of lines behind a
// "Details" expander. Lines are kept in a native log, so adding one costs the
// same however long the log already is, and only the lines in view are drawn.
Item {
    id: root
    objectName: "progressWithTextView"
    width: 600
    height: detailsShown ? 260 : statusColumn.height + 8

    property real value: 0
    property bool indeterminate: false
    // The whole log; assigning it replaces the log.
    property alias details: log.text
    property string status: progressTitle.text
    property bool autoScroll: true
    property bool detailsShown: false
    // The most lines the log keeps; older ones give way to newer.
    property int maximumLines: 20000

    property alias textScroll: detailsList
    property alias progressTitle: progressTitle
    property alias progressBar: progressBar
    property alias textArea: detailsList
    property alias scrollBar: scrollBar
    property alias detailsToggle: detailsToggle
    readonly property int lineCount: log.count

    onValueChanged: progressBar.value = value
    onIndeterminateChanged: progressBar.indeterminate = indeterminate
    onStatusChanged: progressTitle.text = status
    onDetailsChanged: {
        if (autoScroll)
            Qt.callLater(scrollToEnd)
    }

    // Adds text to the end of the details; what callers use instead of
    // assigning the old details plus the new text.
    function appendDetails(text) {
        log.append(String(text))
    }

    function scrollToEnd() {
        detailsList.positionViewAtEnd()
    }

    ProgressLog {
        id: log
        maximumLines: root.maximumLines
    }

    Column {
        id: statusColumn
        width: parent.width
        spacing: 4

        Label {
            id: progressTitle
            objectName: "progressTitle"
            width: parent.width
            text: qsTr("Progress Title")
            color: qApp.isdarkMode ? "white" : "black"
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }

        ProgressBar {
            id: progressBar
            objectName: "progressBar"
            width: parent.width
            from: 0
            to: 1
            value: 1
            indeterminate: false
        }

        ToolButton {
            id: detailsToggle
            objectName: "progressDetailsToggle"
            text: (root.detailsShown ? "\u25BE " : "\u25B8 ") + qsTr("Details")
            flat: true
            leftPadding: 0
            onClicked: root.detailsShown = !root.detailsShown
        }
    }

    Rectangle {
        anchors.top: statusColumn.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: root.detailsShown
        color: qApp.isdarkMode ? "#2b2b2b" : "#f4f4f4"
        border.color: qApp.isdarkMode ? "#555555" : "#cccccc"

        ListView {
            id: detailsList
            objectName: "progressDetailsText"
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            anchors.topMargin: 4
            anchors.bottomMargin: 6
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: log
            delegate: Text {
                width: detailsList.width - scrollBar.width
                text: model.line
                wrapMode: Text.WrapAnywhere
                color: qApp.isdarkMode ? "white" : "black"
                font.pixelSize: 12
            }

            ScrollBar.vertical: ScrollBar {
                id: scrollBar
                objectName: "progressScrollBar"
                policy: ScrollBar.AsNeeded
            }
        }
    }
}
