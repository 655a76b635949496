import QtQuick 2.15
import QtQuick.Controls 2.15
import "../custom"

// Shows the progress of work outside the user's immediate actions.
Dialog {
    id: root
    objectName: "progressDialog"
    title: qsTr("Progress")
    modal: true
    focus: true
    anchors.centerIn: parent
    width: view.width + 100
    height: view.height + 100
    closePolicy: Popup.NoAutoClose
    // Closing at once: a progress report arriving right after a close must
    // find the dialog hidden and open it again, not lose itself in a fade-out.
    exit: null

    property alias progressView: view
    // Called when the user cancels; Cancel is only offered while it is set.
    property var cancelFunction: null

    function finished(close) {
        okButton.enabled = true
        if (close === true)
            root.accept()
    }

    onRejected: {
        const cancel = root.cancelFunction
        root.cancelFunction = null
        if (typeof cancel === "function")
            cancel()
    }

    contentItem: Item {
        ProgressWithTextView {
            id: view
            anchors.centerIn: parent
        }
    }

    footer: CWDialogButtonBox {
        Button {
            objectName: "progressCancelButton"
            text: qsTr("Cancel")
            enabled: root.cancelFunction !== null
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            id: okButton
            objectName: "progressOKButton"
            text: qsTr("OK")
            enabled: false
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
