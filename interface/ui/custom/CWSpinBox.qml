import QtQuick 2.15
import QtQuick.Controls 2.15

// An editable spin box whose text is selected when it gets the focus, can be
// selected with the mouse, and which gives up the focus on Enter or Return so
// that keys go back to the canvas. The key itself goes on to what holds the
// box: in a dialog's form it accepts the dialog, with the typed value.
SpinBox {
    id: root
    editable: true

    property bool selectAllOnFocus: true

    // A number typed outside from..to, which the box itself puts back within
    // its range: whoever shows the box can say why.
    signal typedOutOfRange(int typed)

    Connections {
        target: root.contentItem
        ignoreUnknownSignals: true
        function onActiveFocusChanged() {
            if (root.selectAllOnFocus && root.contentItem.activeFocus && root.contentItem.selectAll)
                root.contentItem.selectAll()
            if (!root.contentItem.activeFocus)
                root.privateCheckTyped()
        }
    }

    Keys.onReturnPressed: {
        privateDropFocus()
        event.accepted = false
    }
    Keys.onEnterPressed: {
        privateDropFocus()
        event.accepted = false
    }

    // The typed text becomes the value before the focus goes, as it would on
    // leaving the field any other way.
    function privateCheckTyped() {
        if (!root.contentItem || root.contentItem.text === undefined)
            return
        const typed = parseInt(root.contentItem.text)
        if (!isNaN(typed) && (typed < root.from || typed > root.to))
            root.typedOutOfRange(typed)
    }

    function privateDropFocus() {
        privateCheckTyped()
        if (root.contentItem && root.contentItem.text !== undefined)
            root.value = root.valueFromText(root.contentItem.text, root.locale)
        root.focus = false
        if (root.contentItem)
            root.contentItem.focus = false
    }

    Component.onCompleted: {
        if (root.contentItem && root.contentItem.selectByMouse !== undefined)
            root.contentItem.selectByMouse = true
    }
}
