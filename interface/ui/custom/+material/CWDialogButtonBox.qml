import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15

DialogButtonBox {
    Material.accent: qApp.settings.highContrast ? (qApp.isdarkMode ? "white" : "black")
                                                : Material.Pink
}
