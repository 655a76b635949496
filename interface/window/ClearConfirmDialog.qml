import QtQuick 2.15
import QtQuick.Controls 2.15
import "../ui/custom"

// Asks before Clear empties the document, offering to save unsaved work first.
Dialog {
    id: clearConfirmDialog
    objectName: "clearConfirmDialog"
    title: qsTr("Clear")
    modal: true
    focus: true
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape
    // As wide as its texts, but never wider than the window: a long
    // project name wraps.
    width: Math.min(root.width - 40, Math.max(implicitFooterWidth, leftPadding + rightPadding
                                              + Math.max(clearConfirmText.implicitWidth, clearUnsavedText.implicitWidth)))

    Column {
        width: clearConfirmDialog.availableWidth
        spacing: 8
        Label {
            id: clearConfirmText
            objectName: "clearConfirmText"
            width: parent.width
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            text: qsTr("Clear all frames? This cannot be undone.")
            color: root.isdarkMode ? "white" : "black"
        }
        Label {
            id: clearUnsavedText
            objectName: "clearUnsavedText"
            width: parent.width
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            visible: clearSaveButton.visible
            text: qsTr("The changes to %1 are not saved.").arg(projectKeeper.displayName)
            color: root.isdarkMode ? "white" : "black"
        }
    }

    footer: CWDialogButtonBox {
        Button {
            id: clearSaveButton
            objectName: "clearSaveButton"
            text: qsTr("Save")
            visible: projectKeeper.hasUnsavedWork
            DialogButtonBox.buttonRole: DialogButtonBox.ApplyRole
            onClicked: {
                clearConfirmDialog.privateSaveFirst = true
                clearConfirmDialog.close()
            }
        }
        Button {
            objectName: "clearConfirmButton"
            text: qsTr("Clear")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        Button {
            objectName: "clearCancelButton"
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }

    onAccepted: root.clearDocument()
    // Saving asks for a file once this question has gone.
    property bool privateSaveFirst: false
    onClosed: {
        if (!privateSaveFirst)
            return
        privateSaveFirst = false
        projectKeeper.save(function (saved) {
            if (saved)
                root.clearDocument()
        })
    }
}
