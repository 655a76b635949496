import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls.Material 2.15

Window {
    Material.theme: qApp.isdarkMode ? Material.Dark : Material.Light
}
