import QtQuick 2.15
import QtQuick.Controls 2.15

// Status line, progress bar and a scrolling details text.
Item {
    id: root
    objectName: "progressWithTextView"
    width: 600
    height: 200

    property real value: 0
    property bool indeterminate: false
    property string details: ""
    property string status: progressTitle.text
    property bool autoScroll: true

    property alias textScroll: textScroll
    property alias progressTitle: progressTitle
    property alias progressBar: progressBar
    property alias textArea: textArea
    property alias scrollBar: scrollBar

    onValueChanged: progressBar.value = value
    onIndeterminateChanged: progressBar.indeterminate = indeterminate
    onStatusChanged: progressTitle.text = status
    onDetailsChanged: {
        textArea.text = details
        if (autoScroll) {
            scrollToEnd()
            // The text's height is laid out after this handler; scroll again then.
            Qt.callLater(scrollToEnd)
        }
    }

    function scrollToEnd() {
        scrollBar.position = 1.0 - scrollBar.size
    }

    Label {
        id: progressTitle
        objectName: "progressTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        width: 300
        height: 16
        text: qsTr("Progress Title")
        color: qApp.isdarkMode ? "white" : "black"
        elide: Text.ElideRight
    }

    ProgressBar {
        id: progressBar
        objectName: "progressBar"
        anchors.top: progressTitle.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        from: 0
        to: 1
        value: 1
        indeterminate: false
    }

    Flickable {
        id: textScroll
        anchors.top: progressBar.bottom
        anchors.topMargin: 3
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds

        TextArea.flickable: TextArea {
            id: textArea
            objectName: "progressDetailsText"
            readOnly: true
            wrapMode: TextEdit.Wrap
            placeholderText: qsTr("Text Area")
            leftPadding: 6
            rightPadding: 6
            bottomPadding: 6
            topPadding: 4
        }

        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            objectName: "progressScrollBar"
            policy: ScrollBar.AsNeeded
        }
    }
}
