import QtQuick 2.15
import QtQuick.Controls 2.15

// No global menu service here: the menu bar is drawn inside the window.
MenuBar {
    id: root
    property var window: null

    // Each menu learns which title opens it (see CWMenu's Escape).
    Component.onCompleted: {
        for (let i = 0; i < count; ++i) {
            const menu = menuAt(i)
            if (menu && menu.privateBarItem !== undefined)
                menu.privateBarItem = itemAt(i)
        }
    }
}
