import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../custom"

// The preferences view in a dialog: Apply writes the pages into the settings
// and closes, Cancel closes without writing, Restore Defaults asks first and
// stays open.
Dialog {
    id: root
    objectName: "preferenceDialog"
    title: qsTr("Preferences")
    modal: true
    focus: true
    anchors.centerIn: parent

    property alias preferencesView: preferencesView

    PreferencesView {
        id: preferencesView
    }

    footer: CWDialogButtonBox {
        objectName: "preferenceDialogButtons"
        Button {
            objectName: "preferenceDialogApply"
            text: qsTr("Apply")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        Button {
            objectName: "preferenceDialogCancel"
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "preferenceDialogReset"
            text: qsTr("Restore Defaults")
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: preferencesView.reset()
        }
    }

    onAccepted: preferencesView.apply()
}
