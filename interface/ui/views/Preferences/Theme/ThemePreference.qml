import QtQuick 2.15
import QtQuick.Controls 2.15

// The theme page: dark or light, and the high-contrast accent.
Item {
    id: root
    objectName: "themePreference"
    width: 464
    height: 445

    property alias themeList: themeList
    property alias highContrastBox: highContrastBox
    readonly property bool darkModeSelected: themeList.currentIndex === 0
    readonly property color privateTextColor: typeof qApp !== "undefined" && qApp && qApp.isdarkMode
                                              ? "white" : "black"

    function initFromSettings(settingsObj) {
        if (settingsObj.theme !== undefined && settingsObj.isDarkMode !== undefined)
            themeList.currentIndex = settingsObj.isDarkMode ? 0 : 1
        if (settingsObj.highContrast !== undefined) {
            highContrastBox.checked = settingsObj.highContrast
            console.log("setting high contrast to " + highContrastBox.checked)
        }
    }

    function apply(settingsObj) {
        if (settingsObj.theme !== undefined)
            settingsObj.isDarkMode = darkModeSelected
        if (settingsObj.highContrast !== undefined)
            settingsObj.highContrast = highContrastBox.checked
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Label {
            objectName: "themeHeading"
            text: qsTr("Theme")
            font.pixelSize: 16
            font.bold: true
            color: root.privateTextColor
        }

        ListView {
            id: themeList
            objectName: "themeList"
            width: parent.width
            height: 190
            orientation: ListView.Horizontal
            spacing: 10
            interactive: false
            currentIndex: 1
            model: ListModel {
                ListElement { name: qsTr("Dark Mode"); picture: "qrc:/images/images/matrial_dark.png" }
                ListElement { name: qsTr("Light Mode"); picture: "qrc:/images/images/matrial_light.png" }
            }
            delegate: Item {
                objectName: "themeChoice_" + index
                width: 212
                height: 190
                readonly property bool selected: ListView.isCurrentItem

                Column {
                    anchors.fill: parent
                    anchors.margins: 5
                    spacing: 4
                    Label {
                        text: name
                        font.pixelSize: 16
                        font.bold: true
                        color: root.privateTextColor
                    }
                    Image {
                        width: 202
                        height: 152
                        fillMode: Image.PreserveAspectFit
                        source: picture
                    }
                }
                Rectangle {
                    objectName: "selectionFrame"
                    anchors.fill: parent
                    color: "transparent"
                    border.color: "blue"
                    border.width: 5
                    visible: parent.selected
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: themeList.currentIndex = index
                }
            }
        }

        CheckBox {
            id: highContrastBox
            objectName: "highContrastCheckBox"
            text: qsTr("Enable High Contrast")
        }
    }
}
