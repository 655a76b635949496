import QtQuick 2.15
import QtQuick.Controls 2.15
import "../ui/custom"

// The main window's menus. Every entry triggers one of the window's actions
// (its ids: resetNewAction, importAction, ...), so a command reads and
// behaves the same from a menu, a tool bar button and its shortcut.
CWMenuBar {
    id: cwMenuBar

    // The menus the window and its tests reach from outside.
    readonly property alias recentProjectsMenu: recentProjectsMenu
    readonly property alias windowsMenu: windowsMenu

    CWMenu {
        objectName: "fileMenu"
        title: qsTr("File")

        CWMenuItem {
            objectName: "clearMenu"
            text: resetNewAction.text
            shortcut: resetNewAction.shortcut
            enabled: resetNewAction.enabled
            onTriggered: resetNewAction.trigger()
        }
        CWMenuItem {
            objectName: "importMenu"
            text: importAction.text
            shortcut: importAction.shortcut
            enabled: importAction.enabled
            onTriggered: importAction.trigger()
        }
        CWMenuSeparator {}
        CWMenuItem {
            objectName: "openProjectMenu"
            text: openProjectAction.text
            shortcut: openProjectAction.shortcut
            enabled: openProjectAction.enabled
            onTriggered: openProjectAction.trigger()
        }
        CWMenu {
            id: recentProjectsMenu
            objectName: "recentProjectsMenu"
            title: qsTr("Open Recent")
            enabled: projectKeeper.recentProjects.length > 0 && openProjectAction.enabled

            Instantiator {
                model: projectKeeper.recentProjects
                delegate: CWMenuItem {
                    objectName: "recentProject_" + index
                    text: modelData
                    onTriggered: projectKeeper.openFile(CW.nativePathToUrl(modelData))
                }
                onObjectAdded: function (index, object) { recentProjectsMenu.insertItem(index, object) }
                onObjectRemoved: function (index, object) { recentProjectsMenu.removeItem(object) }
            }
        }
        CWMenuItem {
            objectName: "saveProjectMenu"
            text: saveProjectAction.text
            shortcut: saveProjectAction.shortcut
            enabled: saveProjectAction.enabled
            onTriggered: saveProjectAction.trigger()
        }
        CWMenuItem {
            objectName: "saveProjectAsMenu"
            text: saveProjectAsAction.text
            shortcut: saveProjectAsAction.shortcut
            enabled: saveProjectAsAction.enabled
            onTriggered: saveProjectAsAction.trigger()
        }
        CWMenuItem {
            objectName: "saveProjectInsideMenu"
            text: saveProjectInsideAction.text
            enabled: saveProjectInsideAction.enabled
            onTriggered: saveProjectInsideAction.trigger()
        }
        CWMenuSeparator {}
        CWMenuItem {
            objectName: "exportAsFileMenu"
            text: exportAsFiles.text
            shortcut: exportAsFiles.shortcut
            enabled: exportAsFiles.enabled
            onTriggered: exportAsFiles.trigger()
        }
        CWMenuItem {
            objectName: "exportAsSheetMenu"
            text: exportAsSheetAction.text
            shortcut: exportAsSheetAction.shortcut
            enabled: exportAsSheetAction.enabled
            onTriggered: exportAsSheetAction.trigger()
        }
        CWMenuItem {
            objectName: "exportAsMovieMenu"
            text: exportAsMovieAction.text
            shortcut: exportAsMovieAction.shortcut
            enabled: exportAsMovieAction.enabled
            onTriggered: exportAsMovieAction.trigger()
        }
        CWMenuSeparator {}
        CWMenuItem {
            objectName: "settingsMenu"
            text: settingsAction.text
            enabled: settingsAction.enabled
            onTriggered: settingsAction.trigger()
        }
        CWMenuSeparator {}
        CWMenuItem {
            objectName: "exitMenu"
            text: exitAction.text
            shortcut: exitAction.shortcut
            enabled: exitAction.enabled
            onTriggered: exitAction.trigger()
        }
    }

    CWMenu {
        objectName: "editMenu"
        title: qsTr("Edit")

        CWMenuItem {
            objectName: "undoMenu"
            text: documentView.undoAction.text
            shortcut: documentView.undoAction.shortcut
            enabled: documentView.undoAction.enabled
            onTriggered: documentView.undoAction.trigger()
        }
        CWMenuItem {
            objectName: "redoMenu"
            text: documentView.redoAction.text
            shortcut: documentView.redoAction.shortcut
            enabled: documentView.redoAction.enabled
            onTriggered: documentView.redoAction.trigger()
        }
        CWMenuSeparator {}
        CWMenuItem {
            objectName: "cutMenu"
            text: documentView.cutAction.text
            shortcut: "Ctrl+X"
            enabled: documentView.cutAction.enabled
            onTriggered: documentView.cutAction.trigger()
        }
        CWMenuItem {
            objectName: "copyMenu"
            text: documentView.copyAction.text
            shortcut: "Ctrl+C"
            enabled: documentView.copyAction.enabled
            onTriggered: documentView.copyAction.trigger()
        }
        CWMenuItem {
            objectName: "pasteMenu"
            text: documentView.pasteAction.text
            shortcut: "Ctrl+V"
            enabled: documentView.pasteAction.enabled
            onTriggered: documentView.pasteAction.trigger()
        }
        CWMenuSeparator {}
        CWMenuItem {
            objectName: "selectAllMenu"
            text: documentView.selectAllAction.text
            shortcut: "Ctrl+A"
            enabled: documentView.selectAllAction.enabled
            onTriggered: documentView.selectAllAction.trigger()
        }
        CWMenuSeparator {}
        CWMenuItem {
            objectName: "sliceMenu"
            text: documentView.sliceAction.text
            shortcut: "Ctrl+K"
            enabled: documentView.sliceAction.enabled
            onTriggered: documentView.sliceAction.trigger()
        }
        CWMenuItem {
            objectName: "trimMenu"
            text: documentView.trimFramesKeepCenteredAction.text
            shortcut: "Ctrl+T"
            enabled: documentView.trimFramesKeepCenteredAction.enabled
            onTriggered: documentView.trimFramesKeepCenteredAction.trigger()
        }
    }

    CWMenu {
        objectName: "viewMenu"
        title: qsTr("View")

        CWMenuItem {
            objectName: "zoomInMenu"
            text: documentView.zoomInAction.text
            shortcut: documentView.zoomInAction.shortcut
            enabled: documentView.zoomInAction.enabled
            onTriggered: documentView.zoomInAction.trigger()
        }
        CWMenuItem {
            objectName: "zoomOutMenu"
            text: documentView.zoomOutAction.text
            shortcut: documentView.zoomOutAction.shortcut
            enabled: documentView.zoomOutAction.enabled
            onTriggered: documentView.zoomOutAction.trigger()
        }
        CWMenuItem {
            objectName: "zoomToFitMenu"
            text: rootView.zoomToFitAction.text
            shortcut: rootView.zoomToFitAction.shortcut
            enabled: rootView.zoomToFitAction.enabled
            onTriggered: rootView.zoomToFitAction.trigger()
        }
        CWMenuItem {
            objectName: "showHideSidebarMenu"
            text: showHideProSideBarAction.text
            onTriggered: showHideProSideBarAction.trigger()
        }
        CWMenuItem {
            objectName: "smoothZoomMenu"
            text: qsTr("Smooth Zoom")
            checkable: true
            checked: mainSettings.smoothZoom
            onTriggered: mainSettings.smoothZoom = !mainSettings.smoothZoom
        }
    }

    CWMenu {
        id: windowsMenu
        objectName: "windowsMenu"
        title: qsTr("Window")

        CWMenuItem {
            id: previewWindowMenu
            objectName: "previewWindowMenu"
            text: popOutPreviewWindowAction.text
            shortcut: popOutPreviewWindowAction.shortcut
            checkable: true
            checked: popOutPreviewWindowAction.checked
            onTriggered: {
                popOutPreviewWindowAction.trigger()
                // A click toggles the item by itself; the command says what it shows.
                checked = Qt.binding(function () { return popOutPreviewWindowAction.checked })
            }
        }
        CWMenuItem {
            id: appWindowMenu
            objectName: "appWindowMenu"
            text: bringAppWindowFrontAction.text
            shortcut: bringAppWindowFrontAction.shortcut
            checkable: true
            checked: bringAppWindowFrontAction.checked
            onTriggered: {
                bringAppWindowFrontAction.trigger()
                checked = Qt.binding(function () { return bringAppWindowFrontAction.checked })
            }
        }
    }

    CWMenu {
        objectName: "helpMenu"
        title: qsTr("Help")

        CWMenuItem {
            objectName: "helpMenuItem"
            text: qsTr("Online Help")
            onTriggered: root.openHelp()
        }
        CWPlatformMenuItem {
            objectName: "checkForUpdatesMenu"
            text: checkForUpdates.text
            enabled: checkForUpdates.enabled
            visible: Qt.platform.os !== "linux" || checkForUpdates.enabled
            onTriggered: checkForUpdates.trigger()
        }
        CWMenuSeparator {
            visible: Qt.platform.os !== "osx"
        }
        CWPlatformMenuItem {
            objectName: "aboutMenu"
            text: aboutAction.text
            onTriggered: aboutAction.trigger()
        }
    }
}

