import QtQuick 2.15
import QtQuick.Controls 2.15

// An in-window menu as wide as its widest entry, key sequence included, so
// that no text runs into the keys beside it.
Menu {
    id: root

    // The menu bar's entry that opens this menu, set by the bar.
    property var privateBarItem: null
    // Set while a click on this menu's own title is closing it.
    property bool privateClosedByTitle: false

    function privateWidestEntry() {
        let widest = 0
        // Every entry counts: before the menu shows, none of them is visible yet.
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return widest
    }

    // A menu bar whose menu closed (Escape) while the mouse rested on that
    // menu's title stays in its open-on-hover mode with the title still
    // current: the next title the mouse reaches opens its menu, and the click
    // on it closes that menu again. A trigger of the title turns the mode off,
    // as a second click on an open menu's title does.
    function privateLeaveHoverMode() {
        const title = privateBarItem
        const closedByTitle = privateClosedByTitle
        privateClosedByTitle = false
        if (title && title.highlighted && !closedByTitle && !root.opened)
            title.triggered()
    }

    // Texts change while the menu is closed (Undo names the last command).
    onAboutToShow: width = Math.max(implicitWidth, privateWidestEntry() + leftPadding + rightPadding)
    onAboutToHide: Qt.callLater(privateLeaveHoverMode)

    // Heard before the menu bar hears the same trigger.
    Connections {
        target: root.privateBarItem
        function onTriggered() {
            if (root.opened)
                root.privateClosedByTitle = true
        }
    }
}
