import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Dialogs 1.3

// The preference pages: their names on the left, the chosen page on the right.
// Each page is loaded once, shows the values of `settingsObj` and writes them
// back on apply().
Item {
    id: root
    objectName: "preferencesView"
    implicitWidth: 600
    implicitHeight: 350
    width: implicitWidth
    height: implicitHeight

    // The main window's settings element.
    property var settingsObj: typeof qApp !== "undefined" && qApp ? qApp.settings : null
    property alias pageList: pageList
    property alias pageStack: pageStack
    property alias resetConfirmation: resetConfirmation
    readonly property bool privateDark: typeof qApp !== "undefined" && qApp && qApp.isdarkMode

    function privateLoadedPages() {
        const pages = []
        for (let i = 0; i < pageRepeater.count; ++i) {
            const loader = pageRepeater.itemAt(i)
            if (loader && loader.status === Loader.Ready && loader.item)
                pages.push(loader.item)
        }
        return pages
    }

    function privateInitPage(page) {
        if (settingsObj && page && typeof page.initFromSettings === "function")
            page.initFromSettings(settingsObj)
    }

    function apply() {
        if (!settingsObj)
            return
        const pages = privateLoadedPages()
        for (const page of pages) {
            if (typeof page.apply === "function")
                page.apply(settingsObj)
        }
        if (pages.length > 0)
            settingsObj.sync()
    }

    function refresh() {
        for (const page of privateLoadedPages())
            privateInitPage(page)
    }

    function reset() {
        resetConfirmation.open()
    }

    function privateConfirmedReset() {
        if (settingsObj)
            settingsObj.resetToDefault()
        refresh()
    }

    ListModel {
        id: pages
        ListElement { name: qsTr("Theme"); source: "qrc:/ui/views/Preferences/Theme/ThemePreference" }
        ListElement { name: qsTr("Color"); source: "qrc:/ui/views/Preferences/Color/ColorPreference" }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.preferredWidth: 100
            Layout.fillHeight: true
            color: root.privateDark ? "#434445" : "#e1e1e1"

            ListView {
                id: pageList
                objectName: "preferencePageList"
                anchors.fill: parent
                model: pages
                currentIndex: 0
                highlightMoveDuration: 0
                highlight: Rectangle {
                    color: root.privateDark ? "#696969" : "#aaaaaa"
                }
                delegate: Item {
                    objectName: "preferencePageName_" + index
                    width: pageList.width
                    height: 36
                    Label {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        verticalAlignment: Text.AlignVCenter
                        text: name
                        color: root.privateDark ? "white" : "black"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: pageList.currentIndex = index
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: root.privateDark ? "#383838" : "#f6f6f6"
            clip: true

            StackLayout {
                id: pageStack
                objectName: "preferencePageStack"
                anchors.fill: parent
                currentIndex: pageList.currentIndex

                Repeater {
                    id: pageRepeater
                    model: pages
                    Loader {
                        objectName: "preferencePageLoader_" + index
                        source: model.source
                        onLoaded: root.privateInitPage(item)
                    }
                }
            }
        }
    }

    MessageDialog {
        id: resetConfirmation
        objectName: "resetConfirmation"
        title: qsTr("Restore Defaults")
        icon: StandardIcon.Warning
        standardButtons: StandardButton.Ok | StandardButton.Cancel
        text: qsTr("Restore Defaults\nAll settings will be restored to default.\nWould you like to continue?")
        onAccepted: root.privateConfirmedReset()
    }
}
