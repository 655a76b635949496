import QtQuick 2.15
import QtQuick.Controls 2.15

// No global menu service here: the menu bar is drawn inside the window.
MenuBar {
    property var window: null
}
