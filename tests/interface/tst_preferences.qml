import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import QtQuick.Dialogs 1.3
import Qt.labs.settings 1.1
import "qrc:/ui/custom"
import "qrc:/ui/views/Preferences"

// The preferences dialog over the real settings element: its two pages, Apply,
// Cancel, Restore Defaults, and what reaches the settings store.
Item {
    id: root
    width: 800
    height: 600

    QtObject {
        id: qApp
        property bool isdarkMode: preferences.isDarkMode
        property var settings: preferences
    }

    CWSettings {
        id: preferences
    }

    // A second reader of the same store group: it reads what was written when it is made.
    Component {
        id: storeComponent
        Settings {
            category: settingsKey
            property bool isDarkMode: false
            property bool highContrast: false
            property color highlightColor: "blue"
        }
    }

    PreferenceDialog {
        id: preferenceDialog
    }

    TestCase {
        id: testCase
        name: "Preferences"
        when: windowShown

        readonly property var view: preferenceDialog.preferencesView

        function page(index) {
            const loader = findChild(view, "preferencePageLoader_" + index)
            verify(loader)
            tryCompare(loader, "status", Loader.Ready)
            return loader.item
        }

        // A colour value of a colour name, to compare colour properties with.
        function named(name) {
            return Qt.tint(name, "transparent")
        }

        function themePage() { return page(0) }
        function colorPage() { return page(1) }

        function init() {
            preferences.resetToDefault()
            preferences.lastFilePath = ""
            view.refresh()
            view.pageList.currentIndex = 0
        }

        function cleanup() {
            if (view.resetConfirmation.visible)
                view.resetConfirmation.reject()
            if (preferenceDialog.visible)
                preferenceDialog.close()
            tryCompare(preferenceDialog, "visible", false)
        }

        function openDialog() {
            preferenceDialog.open()
            tryCompare(preferenceDialog, "opened", true)
        }

        function clickButton(name) {
            const target = findChild(preferenceDialog.footer, name)
            verify(target, name)
            verify(target.visible && target.enabled, name)
            mouseClick(target)
        }

        // Changes on both pages that differ from every default.
        function changeEverything() {
            mouseClick(findChild(themePage(), "themeChoice_0"))
            themePage().highContrastBox.checked = true
            colorPage().primaryTilePicker.color = "red"
            colorPage().secondaryTilePicker.color = "yellow"
            colorPage().highlightPicker.color = "green"
        }

        function test_pages() {
            const list = view.pageList
            compare(view.width, 600)
            compare(view.height, 350)
            compare(list.count, 2)
            compare(findChild(list, "preferencePageName_0").children[0].text, "Theme")
            compare(findChild(list, "preferencePageName_1").children[0].text, "Color")
            compare(themePage().objectName, "themePreference")
            compare(colorPage().objectName, "colorPreference")
            openDialog()
            compare(view.pageStack.currentIndex, 0)
            mouseClick(findChild(list, "preferencePageName_1"))
            compare(view.pageStack.currentIndex, 1)
            mouseClick(findChild(list, "preferencePageName_0"))
            compare(view.pageStack.currentIndex, 0)
        }

        // A first run shows the defaults and the light theme.
        function test_pagesShowTheSettings() {
            compare(themePage().darkModeSelected, false)
            compare(themePage().highContrastBox.checked, false)
            compare(colorPage().primaryTilePicker.color, named("gainsboro"))
            compare(colorPage().secondaryTilePicker.color, named("white"))
            compare(colorPage().highlightPicker.color, named("blue"))
            preferences.isDarkMode = true
            preferences.highlightColor = "orange"
            view.refresh()
            compare(themePage().darkModeSelected, true)
            compare(colorPage().highlightPicker.color, named("orange"))
        }

        function test_themeChoiceFrame() {
            openDialog()
            const dark = findChild(themePage(), "themeChoice_0")
            const light = findChild(themePage(), "themeChoice_1")
            compare([findChild(dark, "selectionFrame").visible, findChild(light, "selectionFrame").visible], [false, true])
            mouseClick(dark)
            compare([findChild(dark, "selectionFrame").visible, findChild(light, "selectionFrame").visible], [true, false])
            compare(findChild(dark, "selectionFrame").border.width, 5)
        }

        function test_applyAndCancel_data() {
            return [
                { tag: "Apply writes and closes", button: "preferenceDialogApply", written: true },
                { tag: "Cancel writes nothing", button: "preferenceDialogCancel", written: false }
            ]
        }

        function test_applyAndCancel(data) {
            openDialog()
            changeEverything()
            clickButton(data.button)
            tryCompare(preferenceDialog, "visible", false)
            compare(preferences.isDarkMode, data.written)
            compare(preferences.highContrast, data.written)
            compare(preferences.primaryTileColor, named(data.written ? "red" : "gainsboro"))
            compare(preferences.secondaryTileColor, named(data.written ? "yellow" : "white"))
            compare(preferences.highlightColor, named(data.written ? "green" : "blue"))
            // The theme text is never the page's to change.
            compare(preferences.theme, defaultStyle)
            // The store: the settings element writes changed values after a short delay.
            tryVerify(function () {
                const store = createTemporaryObject(storeComponent, root)
                return store.isDarkMode === data.written && store.highContrast === data.written
                        && Qt.colorEqual(store.highlightColor, data.written ? "green" : "blue")
            }, 5000, "the store holds what the dialog left")
            compare(qApp.isdarkMode, data.written)
        }

        function test_restoreDefaults_data() {
            return [
                { tag: "confirmed", confirm: true },
                { tag: "cancelled", confirm: false }
            ]
        }

        function test_restoreDefaults(data) {
            openDialog()
            changeEverything()
            clickButton("preferenceDialogApply")
            tryCompare(preferenceDialog, "visible", false)
            preferences.previewFps = 12
            preferences.lastFilePath = "/kept/export"
            preferences.lastImportFilePath = "/kept/import"
            openDialog()

            clickButton("preferenceDialogReset")
            const box = view.resetConfirmation
            tryCompare(box, "visible", true)
            compare(box.text, "Restore Defaults\nAll settings will be restored to default.\nWould you like to continue?")
            compare(box.icon, StandardIcon.Warning)
            compare(box.standardButtons, StandardButton.Ok | StandardButton.Cancel)
            if (data.confirm)
                box.click(StandardButton.Ok)
            else
                box.click(StandardButton.Cancel)
            tryCompare(box, "visible", false)
            verify(preferenceDialog.visible, "Restore Defaults leaves the dialog open")

            compare(preferences.isDarkMode, !data.confirm)
            compare(preferences.highContrast, !data.confirm)
            compare(preferences.primaryTileColor, named(data.confirm ? "gainsboro" : "red"))
            compare(preferences.highlightColor, named(data.confirm ? "blue" : "green"))
            compare(preferences.previewFps, data.confirm ? 32 : 12)
            compare(preferences.lastFilePath, "/kept/export")
            compare(preferences.lastImportFilePath, "/kept/import")
            // The pages show what the settings now hold.
            compare(themePage().darkModeSelected, !data.confirm)
            compare(themePage().highContrastBox.checked, !data.confirm)
            compare(colorPage().primaryTilePicker.color, named(data.confirm ? "gainsboro" : "red"))
            compare(colorPage().secondaryTilePicker.color, named(data.confirm ? "white" : "yellow"))
            compare(colorPage().highlightPicker.color, named(data.confirm ? "blue" : "green"))
        }

        function test_grabs_data() {
            return [{ tag: "theme", page: 0 }, { tag: "color", page: 1 }]
        }

        function test_grabs(data) {
            openDialog()
            view.pageList.currentIndex = data.page
            waitForRendering(view)
            grabImage(root).save(CW.getUserHomePath() + "/preferences-" + data.tag + "-grab.png")
        }
    }
}
