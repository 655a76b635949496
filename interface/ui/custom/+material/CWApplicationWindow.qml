import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15

ApplicationWindow {
    property bool isdarkMode: false
    Material.theme: isdarkMode ? Material.Dark : Material.Light
}
