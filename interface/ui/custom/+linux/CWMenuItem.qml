import QtQuick 2.15
import QtQuick.Controls 2.15

// An in-window menu item that shows its key sequence beside its text. The
// item only shows the sequence: the command it stands for owns the key, as two
// live grabs of one key make it ambiguous and then neither fires.
MenuItem {
    id: root

    property var shortcut: undefined
    readonly property string shortcutText: root.shortcut === undefined || root.shortcut === null
                                           ? "" : CW.keySequenceText(root.shortcut)
    // Room between the text and the key sequence.
    readonly property int privateGap: 32

    // A hidden item leaves no gap in the menu.
    height: visible ? implicitHeight : 0

    contentItem: Item {
        readonly property real indicatorPadding: root.checkable && root.indicator ? root.indicator.width + root.spacing : 0

        implicitWidth: indicatorPadding + label.implicitWidth
                       + (keysLabel.text.length > 0 ? keysLabel.implicitWidth + root.privateGap : 0)
        implicitHeight: Math.max(label.implicitHeight, keysLabel.implicitHeight)

        Label {
            id: label
            objectName: "menuItemLabel"
            anchors.left: parent.left
            anchors.leftMargin: parent.indicatorPadding
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - parent.indicatorPadding
                   - (keysLabel.text.length > 0 ? keysLabel.implicitWidth + root.privateGap : 0)
            text: root.text
            font: root.font
            opacity: root.enabled ? 1 : 0.4
            elide: Text.ElideRight
        }

        Label {
            id: keysLabel
            objectName: "menuItemShortcutLabel"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.shortcutText
            font: root.font
            opacity: root.enabled ? 0.6 : 0.3
        }
    }
}
