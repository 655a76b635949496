import QtQuick 2.15
import QtQuick.Controls 2.15

// An in-window menu item that shows its key sequence beside its text.
//
// The sequence is held by the item's own Shortcut object, which never takes the
// key: the command the item stands for owns it. Two live grabs of one key make
// it ambiguous and then neither fires.
MenuItem {
    id: root

    property var shortcut: undefined
    readonly property string shortcutText: keys.nativeText

    // A hidden item leaves no gap in the menu.
    height: visible ? implicitHeight : 0

    Shortcut {
        id: keys
        enabled: false
        sequence: root.shortcut === undefined || root.shortcut === null ? "" : root.shortcut
    }

    contentItem: Item {
        readonly property real indicatorPadding: root.checkable && root.indicator ? root.indicator.width + root.spacing : 0

        implicitWidth: indicatorPadding + label.implicitWidth + (keysLabel.text.length > 0 ? keysLabel.implicitWidth + 32 : 0)
        implicitHeight: Math.max(label.implicitHeight, keysLabel.implicitHeight)

        Label {
            id: label
            anchors.left: parent.left
            anchors.leftMargin: parent.indicatorPadding
            anchors.verticalCenter: parent.verticalCenter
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
