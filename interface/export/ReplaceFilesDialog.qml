import QtQuick 2.15
import QtQuick.Controls 2.15
import "../ui/component"
import "../ui/custom"
import ".."
import "../exportrecord.js" as ExportRecord

// Asks before a frames export replaces the files an earlier one left in the
// folder, naming the first few.
Dialog {
    id: replaceFilesDialog
    objectName: "replaceFilesDialog"
    title: qsTr("Export Frames")
    modal: true
    focus: true
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape

    property var privateRecord: null

    function ask(record, existing) {
        privateRecord = record
        const shown = existing.names.slice(0, 5).join(", ")
        replaceText.text = qsTr("Replace %n existing file(s)?", "", existing.count) + "\n"
                + (existing.names.length > 5 ? qsTr("%1 and %2 more").arg(shown).arg(existing.names.length - 5)
                                             : shown)
        open()
    }

    width: Math.min(480, root.width - 40)

    Label {
        id: replaceText
        objectName: "replaceFilesText"
        width: parent.width
        wrapMode: Text.Wrap
        color: root.isdarkMode ? "white" : "black"
    }

    footer: CWDialogButtonBox {
        Button {
            objectName: "replaceFilesButton"
            text: qsTr("Replace")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        Button {
            objectName: "keepFilesButton"
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }

    onAccepted: {
        const record = privateRecord
        privateRecord = null
        record[replaceExistingFilesKey] = true
        root.exportAsFile(record)
    }
    onRejected: privateRecord = null
}
