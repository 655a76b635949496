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

    // The choice of the frames' own durations, offered and taken when some frame has one.
    function setFrameDurations(some) {
        useFrameDurations.visible = some
        useFrameDurations.checked = some
    }

    // Encoders that need even sides get frames padded by a pixel at the right
    // or bottom; the dialog says so before the export, not after.
    function updatePaddingNote(ext, cellSize) {
        const width = Math.ceil(cellSize.width)
        const height = Math.ceil(cellSize.height)
        if (!ext || !CW.movieFormatPadsOddSides(ext) || (width % 2 === 0 && height % 2 === 0)) {
            paddingNote = ""
            return
        }
        paddingNote = qsTr("%1 needs even sides: frames of %2 x %3 are padded to %4 x %5 at the right and bottom.")
                .arg(String(ext).toUpperCase()).arg(width).arg(height)
                .arg(width + width % 2).arg(height + height % 2)
    }

    Connections {
        target: root.filerByTrasprancySupport
        function onCheckedChanged() {
            root.filterChanged()
        }
    }
}
