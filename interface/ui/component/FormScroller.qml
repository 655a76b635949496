import QtQuick 2.15
import QtQuick.Controls 2.15

// Holds a dialog's form (its one child, whose size the user of this sets as
// contentWidth and contentHeight) and scrolls it when the window has less room
// than the form needs, with a scroll bar that shows there is more. Return or
// Enter pressed anywhere in the form accepts `dialog`, as in any desktop
// dialog: fields pass the key on, and an open list takes it first.
ScrollView {
    id: root
    objectName: "formScroller"

    property var dialog: null

    clip: true
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical.policy: contentHeight > height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff

    Keys.onReturnPressed: root.privateAccept(event)
    Keys.onEnterPressed: root.privateAccept(event)

    function privateAccept(event) {
        if (!dialog) {
            event.accepted = false
            return
        }
        dialog.accept()
    }
}
