import QtQuick 2.15
import QtQuick.Controls 2.15
import "../ui/component"
import "../ui/custom"
import ".."
import "../exportrecord.js" as ExportRecord

// The sheet export's options: format, bit depth, range, atlas data and the
// sheet's padding.
Dialog {
    id: exportAsSheetDialog
    // The form, for the window and its tests.
    readonly property alias form: sheetsOut
    objectName: "exportAsSheetDialog"
    title: qsTr("Export Sheet Options")
    modal: true
    focus: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: sheetsOut.width + 100
    height: Math.min(sheetsOut.height + 120, parent.height - 2 * root.dialogMargin)

    property var saveExt: null
    property var saveFormats: null
    property var bitdepthMap: null
    property string testFileName: "null"
    // Frame durations in the atlas data follow the preview's frame rate.
    property int previewFPS: rootView.previewFPS

    FormScroller {
        anchors.fill: parent
        dialog: exportAsSheetDialog
        contentWidth: sheetsOut.width
        contentHeight: sheetsOut.height

        SheetsOutDialog {
            id: sheetsOut
        }
    }

    footer: CWDialogButtonBox {
        Button {
            objectName: "sheetExportButton"
            text: qsTr("Export")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        Button {
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }

    onAboutToShow: {
        ExportRecord.loadSaveFormats(exportAsSheetDialog, sheetsOut)
        sheetsOut.setMinAndMaxFrame(0, documentView.viewModel.count - 1)
        sheetsOut.canvasSize = documentView.viewModel.canvasSize
    }
    onAccepted: {
        const record = ExportRecord.sheetRecord(root.createJSONExportData(), exportAsSheetDialog, sheetsOut)
        if (record) {
            record[suggestedNameKey] = projectKeeper.exportName
            root.exportAsSheet(record)
        }
        else
            root.errorEmitted(ExportRecord.missingFormatError(sheetsOut))
    }
}
