import QtQuick 2.15
import QtQuick.Controls 2.15

// A hidden separator leaves no gap in the menu.
MenuSeparator {
    height: visible ? implicitHeight : 0
}
