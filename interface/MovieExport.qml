import QtQuick 2.15
import QtQuick.Controls 2.15

// The movie export dialog's contents. `filterChanged` asks the dialog to
// fetch the format list again for the alpha filter's new state.
MovieExportForm {
    id: root
    objectName: "movieExport"

    readonly property int startFrame: startFrameBox.value
    readonly property int endFrame: endFrameBox.value
    readonly property bool hasError: false
    // The format list asks for formats that keep alpha (32) or for all (-1).
    readonly property int bitFilter: filerByTrasprancySupport.checked ? 32 : -1

    signal filterChanged()

    function setMinAndMaxFrame(minValue, maxValue) {
        startFrameBox.from = minValue
        startFrameBox.to = maxValue
        endFrameBox.from = minValue
        endFrameBox.to = maxValue
        startFrameBox.value = minValue
        endFrameBox.value = maxValue
    }

    function setFrameRate(fps) {
        frameRate.value = fps
    }

    Connections {
        target: root.filerByTrasprancySupport
        function onCheckedChanged() {
            root.filterChanged()
        }
    }
}
