import QtQuick 2.15
import QtQuick.Controls 2.15
import "../ui/component"
import "../ui/custom"
import ".."
import "../exportrecord.js" as ExportRecord

// The movie export's options: format, range and frame rate, and a note when
// the format pads odd sides.
Dialog {
    id: exportAsMovieDialog
    // The form, for the window and its tests.
    readonly property alias form: movieOut
    objectName: "exportAsMovieDialog"
    title: qsTr("Export Movie Options")
    modal: true
    focus: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape
    width: movieOut.width + 100
    height: Math.min(movieOut.height + 150, parent.height - 2 * root.dialogMargin)

    property var saveExt: null
    property var saveFormats: null
    property string testFileName: "null"
    property int previewFPS: rootView.previewFPS

    FormScroller {
        anchors.fill: parent
        dialog: exportAsMovieDialog
        contentWidth: movieOut.width
        contentHeight: movieOut.height

        MovieExport {
            id: movieOut
            onFilterChanged: ExportRecord.loadMovieFormats(exportAsMovieDialog, movieOut)
        }
    }

    Connections {
        target: movieOut.formatBox
        function onCurrentIndexChanged() {
            exportAsMovieDialog.privateUpdatePaddingNote()
        }
    }

    function privateUpdatePaddingNote() {
        const ext = saveExt ? saveExt[movieOut.formatBox.currentIndex] : ""
        const frames = documentView.viewModel
        movieOut.updatePaddingNote(ext, Qt.size(frames.cellWidth, frames.cellHeight))
    }

    footer: CWDialogButtonBox {
        Button {
            objectName: "movieExportButton"
            text: qsTr("Export")
            enabled: !movieOut.hasError
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        Button {
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }

    onAboutToShow: {
        ExportRecord.loadMovieFormats(exportAsMovieDialog, movieOut)
        movieOut.setMinAndMaxFrame(0, documentView.viewModel.count - 1)
        movieOut.setFrameRate(previewFPS)
        movieOut.setFrameDurations(documentView.viewModel.hasFrameDurations())
        privateUpdatePaddingNote()
    }
    onAccepted: {
        const record = ExportRecord.movieRecord(root.createJSONExportData(), exportAsMovieDialog, movieOut)
        record[suggestedNameKey] = projectKeeper.exportName
        // ffmpeg tells no fraction done: the bar runs until it ends.
        progressDialog.title = qsTr("Exporting Movie: ")
        progressDialog.cancelFunction = null
        progressDialog.progressView.indeterminate = true
        progressDialog.progressView.value = 0
        progressDialog.progressView.details = ""
        root.exportAsMovie(record)
    }
}
