import QtQuick 2.15
import QtQuick.Controls 2.15
import "../ui/component"
import "../ui/custom"
import ".."
import "../exportrecord.js" as ExportRecord

// The frames export's options: the prefix, format, bit depth, number width,
// range and folder; accepting asks before replacing files of an earlier export.
Dialog {
    id: exportAsFileDialog
    // The form, for the window and its tests.
    readonly property alias form: filesOut
    objectName: "exportAsFileDialog"
    title: qsTr("Export Frames Options")
    modal: true
    focus: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape
    width: filesOut.width + 100
    // The title and the buttons take about 140 pixels: at 768 pixels high
    // the whole form shows without scrolling.
    height: Math.min(filesOut.height + 140, parent.height - 2 * root.dialogMargin)

    property var saveExt: null
    property var saveFormats: null
    property var bitdepthMap: null

    FormScroller {
        anchors.fill: parent
        dialog: exportAsFileDialog
        contentWidth: filesOut.width
        contentHeight: filesOut.height

        FilesOutDialog {
            id: filesOut
        }
    }

    footer: CWDialogButtonBox {
        Button {
            objectName: "exportButton"
            text: qsTr("Export")
            enabled: !filesOut.hasError
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        Button {
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }

    onAboutToShow: ExportRecord.loadSaveFormats(exportAsFileDialog, filesOut)
    onAccepted: {
        const record = ExportRecord.framesRecord(root.createJSONExportData(), exportAsFileDialog, filesOut)
        if (!record) {
            root.errorEmitted(ExportRecord.missingFormatError(filesOut))
            return
        }
        // Files of an earlier export in the folder: replaced only once the
        // user says so. Folders and links in the way are refused by the
        // export itself, so there is nothing to ask.
        const existing = CW.existingFrameFiles(record)
        if (existing.count === 0 || existing.notReplaceable.length > 0) {
            root.exportAsFile(record)
            return
        }
        replaceFilesDialog.ask(record, existing)
    }
}
