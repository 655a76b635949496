import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3 as Dialogs
import QtQuick.Window 2.15
import "ui/component"
import "ui/custom"
import "ui/dialogs"
import "ui/views/Preferences"
import "exportrecord.js" as ExportRecord

// The main window: the application's commands, menus and tool bar around the
// main view, the dialogs, and the hub between native services and the interface.
CWApplicationWindow {
    id: root
    objectName: "appWindow"
    // The project's name and a mark for unsaved changes, once there is either.
    title: (projectKeeper.filePath === "" && !projectKeeper.hasUnsavedWork
            ? "" : projectKeeper.displayName + (projectKeeper.modified ? " *" : "") + " - ")
           + Qt.application.name + " Beta"
    width: 1024
    height: 768
    minimumWidth: 512
    minimumHeight: 600
    visible: true
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint | Qt.WindowMinMaxButtonsHint
           | Qt.WindowFullscreenButtonHint | Qt.WindowCloseButtonHint

    isdarkMode: mainSettings.isDarkMode

    // The help page ships beside the executable and opens in the desktop's browser.
    property string helpUrl: CW.getResourcesUrl("help/index.html").toString()
    property alias documentView: rootView.mainView
    property color sBackgroundColor: isdarkMode ? "#383838" : "white"
    property var qApp: root
    property alias settings: mainSettings
    // The least room kept between a dialog and the window's edges.
    readonly property int dialogMargin: 12
    property alias mainView: rootView

    readonly property bool privateDocumentDialogShown: exportAsFileDialog.visible || exportAsSheetDialog.visible
                                                       || exportAsMovieDialog.visible || sliceDialog.visible
                                                       || clearConfirmDialog.visible
                                                       || projectKeeper.unsavedQuestionShown
                                                       || projectKeeper.recoveryQuestionShown
    readonly property bool privateHasCells: documentView.rows * documentView.columns !== 0
    readonly property bool privateFfmpegFound: typeof ffmpegFound !== "undefined" && ffmpegFound === true

    signal exportAsFile(var dataToSave)
    signal exportAsMovie(var movieDataToSave)
    signal exportAsSheet(var sheetDataToSave)
    signal errorEmitted(var error)
    signal logInfoEmitted(var info)
    signal progressValue(var value)
    signal progressDetails(var detials)
    signal progressStatus(var status)
    signal progressFinished()
    signal imageWasImported(var url)
    signal exportFinished(var summary)

    function openHelp() {
        CW.openHelpPage(root.helpUrl)
    }

    // What the import dialog does with the files the user chose.
    function importChosenFiles(urls, folder) {
        documentView.importUrls(urls, -1)
        CW.setLastImportPath(CW.urlToNativePath(folder))
    }

    function showImportDialog() {
        const folder = CW.nativePathToUrl(CW.getLastImportPath())
        importDialog.folder = folder
        importDialog.open()
        // The widget dialog starts in the working folder when it opens; once
        // shown it takes the folder it is given.
        importDialog.folder = folder
    }

    function clearDocument() {
        documentView.resetToDefaults()
        rootView.resetToDefaults()
        sheetsOut.reset()
        projectKeeper.startAfresh()
    }

    // The part of every export record that comes from the document.
    function createJSONExportData() {
        return ExportRecord.createJSONExportData(documentView.viewModel)
    }

    function updateWindowChecks() {
        const previewShown = rootView.previewWindowVisable
        const previewActive = previewShown && rootView.previewWindowActive
        bringAppWindowFrontAction.checked = !previewActive
        popOutPreviewWindowAction.checked = previewActive
    }

    Component.onCompleted: {
        if (!rootView.previewWindowActive)
            bringAppWindowFrontAction.checked = true
        if (Qt.platform.os === "windows")
            cwMenuBar.removeMenu(windowsMenu)
        if (Qt.platform.os === "linux")
            root.menuBar = cwMenuBar
        if (typeof startupProjectFile !== "undefined" && startupProjectFile !== "")
            projectKeeper.openFile(startupProjectFile)
        else if (typeof startupPictureFiles !== "undefined" && startupPictureFiles.length > 0)
            documentView.importUrls(startupPictureFiles, -1)
        projectKeeper.offerRecovery()
    }

    onImageWasImported: documentView.importedUrl(url)

    // Unsaved changes are asked about first; once answered, the close goes on.
    property bool privateCloseApproved: false
    onClosing: function (close) {
        if (privateCloseApproved || !projectKeeper.hasWorkToLose())
            return
        close.accepted = false
        projectKeeper.whenChangesAreKept(function () {
            root.privateCloseApproved = true
            root.close()
        })
    }

    onErrorEmitted: {
        const title = error && error.title ? error.title : qsTr("No Title")
        const suggestion = error && error.suggestion ? error.suggestion : " "
        const description = error && error.description !== undefined ? error.description : ""
        errorDialog.errorTitle = title
        errorDialog.errorText = description + "\n" + suggestion
        console.log("Error Posted:" + title + " , " + suggestion + " , " + description)
        // Through the property, not show(): a record posted during start-up,
        // before this window is mapped, must still open the dialog afterwards.
        errorDialog.visible = true
        // Above the main window even where no window manager keeps dialogs on top.
        Qt.callLater(errorDialog.raise)
    }

    onLogInfoEmitted: console.log(JSON.stringify(info))

    onExportFinished: function (summary) {
        let message
        if (summary.kind === "frames")
            message = qsTr("Saved %n frame(s) in %1", "", summary.count).arg(summary.path)
        else if (summary.kind === "sheet")
            message = qsTr("Saved the sheet %1").arg(summary.path)
        else
            message = qsTr("Saved the movie %1").arg(summary.path)
        exportToast.show(message)
    }

    onProgressDetails: {
        if (!progressDialog.visible) {
            progressDialog.progressView.details = ""
            progressDialog.open()
        }
        progressDialog.progressView.appendDetails(detials)
    }

    onProgressStatus: {
        if (!progressDialog.visible)
            progressDialog.open()
        progressDialog.progressView.progressTitle.text = status
    }

    onProgressValue: {
        if (!progressDialog.visible)
            progressDialog.open()
        progressDialog.progressView.value = value
    }

    onProgressFinished: {
        if (progressDialog.progressView.indeterminate) {
            progressDialog.progressView.indeterminate = false
            progressDialog.progressView.value = 1
        }
        progressDialog.finished()
    }

    Connections {
        target: documentView
        function onProjectDropped(project) { projectKeeper.openFile(project) }
    }

    Connections {
        target: rootView
        function onPreviewWindowActiveChanged() { root.updateWindowChecks() }
        function onPreviewWindowOpen() { root.updateWindowChecks() }
        function onPreviewWindowClosed() { root.updateWindowChecks() }
    }

    // Commands -------------------------------------------------------------

    Action {
        id: settingsAction
        objectName: "settingsAction"
        text: qsTr("Preferences")
        onTriggered: preferenceDialog.visible = true
    }

    Action {
        id: aboutAction
        objectName: "aboutAction"
        text: qsTr("About ") + Qt.application.name
        onTriggered: aboutDialog.visible = true
    }

    Action {
        id: checkForUpdates
        objectName: "checkForUpdatesAction"
        text: qsTr("Check For Updates")
        enabled: CW.canUpdate
        onTriggered: {
            if (CW.checkForUpdate() === 1)
                Qt.quit()
        }
    }

    Action {
        id: exitAction
        objectName: "exitAction"
        text: qsTr("Exit")
        shortcut: StandardKey.Quit
        // Through the window's close, which asks about unsaved changes.
        onTriggered: root.close()
    }

    Action {
        id: exportAsFiles
        objectName: "exportAsFileAction"
        text: qsTr("Export Frames")
        shortcut: "Ctrl+E"
        enabled: root.privateHasCells
        onTriggered: {
            filesOut.setMinAndMaxFrame(0, documentView.viewModel.count - 1)
            exportAsFileDialog.visible = true
        }
    }

    Action {
        id: exportAsMovieAction
        objectName: "exportAsMovieAction"
        text: qsTr("Export as Movie")
        shortcut: "Ctrl+Shift+M"
        enabled: documentView.rows * documentView.columns > 0 && root.privateFfmpegFound
        onTriggered: exportAsMovieDialog.visible = true
    }

    Action {
        id: exportAsSheetAction
        objectName: "exportAsSheetAction"
        text: qsTr("Export as Sheet")
        shortcut: "Ctrl+Shift+E"
        enabled: root.privateHasCells
        onTriggered: exportAsSheetDialog.visible = true
    }

    Action {
        id: openProjectAction
        objectName: "openProjectAction"
        text: qsTr("Open Project...")
        shortcut: "Ctrl+O"
        enabled: !projectKeeper.busy && !root.privateDocumentDialogShown
        onTriggered: projectKeeper.open()
    }

    Action {
        id: saveProjectAction
        objectName: "saveProjectAction"
        text: qsTr("Save Project")
        shortcut: "Ctrl+S"
        enabled: !projectKeeper.busy && !root.privateDocumentDialogShown
        onTriggered: projectKeeper.save(null)
    }

    Action {
        id: saveProjectAsAction
        objectName: "saveProjectAsAction"
        text: qsTr("Save Project As...")
        shortcut: "Ctrl+Shift+S"
        enabled: !projectKeeper.busy && !root.privateDocumentDialogShown
        onTriggered: projectKeeper.saveAs(false, null)
    }

    Action {
        id: saveProjectInsideAction
        objectName: "saveProjectInsideAction"
        text: qsTr("Save with all frames inside...")
        enabled: !projectKeeper.busy && !root.privateDocumentDialogShown
        onTriggered: projectKeeper.saveAs(true, null)
    }

    Action {
        id: importAction
        objectName: "importAction"
        text: qsTr("Import")
        shortcut: "Ctrl+I"
        onTriggered: root.showImportDialog()
    }

    Action {
        id: resetNewAction
        objectName: "resetNewAction"
        text: qsTr("Clear")
        shortcut: "Ctrl+Shift+C"
        enabled: root.privateHasCells && !root.privateDocumentDialogShown
        // One key away from Copy, and it cannot be undone: it asks first,
        // offering to save when the changes are in no project yet.
        onTriggered: {
            projectKeeper.hasWorkToLose()
            clearConfirmDialog.open()
        }
    }

    Action {
        id: showHideProSideBarAction
        objectName: "showHideProSideBarAction"
        text: (rootView.sidebarVisible ? qsTr("Hide") : qsTr("Show")) + qsTr(" Sidebar")
        onTriggered: rootView.toggleSidebar()
    }

    Action {
        id: popOutPreviewWindowAction
        objectName: "popOutPreviewWindowAction"
        text: qsTr("preview")
        shortcut: "Ctrl+Shift+P"
        checkable: true
        onTriggered: {
            rootView.popOutPreviewWindow()
            root.updateWindowChecks()
        }
    }

    Action {
        id: bringAppWindowFrontAction
        objectName: "bringAppWindowFrontAction"
        text: qsTr("Cellwright")
        shortcut: "Ctrl+F"
        checkable: true
        onTriggered: {
            root.raise()
            root.requestActivate()
            checked = true
        }
    }

    // Menus ----------------------------------------------------------------

    CWMenuBar {
        id: cwMenuBar
        objectName: "menuBar"
        window: root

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

    header: ToolBar {
        objectName: "toolBar"
        implicitHeight: toolBarRow.implicitHeight + 5
        background: Rectangle {
            color: root.isdarkMode ? "#3a3a3a" : "#e1e1e1"
        }

        CWToolBar {
            id: toolBarRow
            anchors.fill: parent
            dark: root.isdarkMode

            clearAction: function () { resetNewAction.trigger() }
            importAction: function () { importAction.trigger() }
            exportAsFilesAction: function () { exportAsFiles.trigger() }
            exportAsSheetAction: function () { exportAsSheetAction.trigger() }
            exportAsMovieAction: function () { exportAsMovieAction.trigger() }
            sliceAction: function () { documentView.sliceAction.trigger() }
            trimAction: function () { documentView.trimFramesKeepCenteredAction.trigger() }
            undoAction: function () { documentView.undoAction.trigger() }
            redoAction: function () { documentView.redoAction.trigger() }
            zoomInAction: function () { documentView.zoomInAction.trigger() }
            zoomOutAction: function () { documentView.zoomOutAction.trigger() }
            helpAction: function () { root.openHelp() }

            clearEnabled: resetNewAction.enabled
            importEnabled: importAction.enabled
            exportAsFileEnabled: exportAsFiles.enabled
            exportAsSheetEnabled: exportAsSheetAction.enabled
            exportAsMovieEnabled: exportAsMovieAction.enabled
            sliceEnabled: documentView.sliceAction.enabled
            trimEnabled: documentView.trimFramesKeepCenteredAction.enabled
            undoEnabled: documentView.undoAction.enabled
            redoEnabled: documentView.redoAction.enabled
            zoomInEnabled: documentView.zoomInAction.enabled
            zoomOutEnabled: documentView.zoomOutAction.enabled
            helpEnabled: true
        }
    }

    MainView {
        id: rootView
        objectName: "rootView"
        anchors.fill: parent
        focus: true
    }

    Dialogs.FileDialog {
        id: importDialog
        objectName: "importFileDialog"
        title: qsTr("Choose Files to Import")
        nameFilters: CW.getImportDialogFilter()
        selectMultiple: true
        onAccepted: root.importChosenFiles(fileUrls, folder)
    }

    PreferenceDialog {
        id: preferenceDialog
    }

    SliceAnimDialog {
        id: sliceDialog
    }

    Dialog {
        id: exportAsFileDialog
        objectName: "exportAsFileDialog"
        title: qsTr("Export Frames Options")
        modal: true
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        closePolicy: Popup.CloseOnEscape
        width: filesOut.width + 100
        // The title and the buttons take about 140 pixels: at 768 pixels high
        // the whole form shows without scrolling.
        height: Math.min(filesOut.height + 140, parent.height - 2 * root.dialogMargin)

        property var saveExt: null
        property var saveFormats: null
        property var bitdepthMap: null

        FormScroller {
            anchors.fill: parent
            dialog: exportAsFileDialog
            contentWidth: filesOut.width
            contentHeight: filesOut.height

            FilesOutDialog {
                id: filesOut
            }
        }

        footer: CWDialogButtonBox {
            Button {
                objectName: "exportButton"
                text: qsTr("Export")
                enabled: !filesOut.hasError
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }

        onAboutToShow: ExportRecord.loadSaveFormats(exportAsFileDialog, filesOut)
        onAccepted: {
            const record = ExportRecord.framesRecord(root.createJSONExportData(), exportAsFileDialog, filesOut)
            if (!record) {
                root.errorEmitted(ExportRecord.missingFormatError(filesOut))
                return
            }
            // Files of an earlier export in the folder: replaced only once the
            // user says so. Folders and links in the way are refused by the
            // export itself, so there is nothing to ask.
            const existing = CW.existingFrameFiles(record)
            if (existing.count === 0 || existing.notReplaceable.length > 0) {
                root.exportAsFile(record)
                return
            }
            replaceFilesDialog.ask(record, existing)
        }
    }

    Dialog {
        id: exportAsSheetDialog
        objectName: "exportAsSheetDialog"
        title: qsTr("Export Sheet Options")
        modal: true
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: sheetsOut.width + 100
        height: Math.min(sheetsOut.height + 120, parent.height - 2 * root.dialogMargin)

        property var saveExt: null
        property var saveFormats: null
        property var bitdepthMap: null
        property string testFileName: "null"
        // Frame durations in the atlas data follow the preview's frame rate.
        property int previewFPS: rootView.previewFPS

        FormScroller {
            anchors.fill: parent
            dialog: exportAsSheetDialog
            contentWidth: sheetsOut.width
            contentHeight: sheetsOut.height

            SheetsOutDialog {
                id: sheetsOut
            }
        }

        footer: CWDialogButtonBox {
            Button {
                objectName: "sheetExportButton"
                text: qsTr("Export")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }

        onAboutToShow: {
            ExportRecord.loadSaveFormats(exportAsSheetDialog, sheetsOut)
            sheetsOut.setMinAndMaxFrame(0, documentView.viewModel.count - 1)
            sheetsOut.canvasSize = documentView.viewModel.canvasSize
        }
        onAccepted: {
            const record = ExportRecord.sheetRecord(root.createJSONExportData(), exportAsSheetDialog, sheetsOut)
            if (record) {
                record[suggestedNameKey] = projectKeeper.exportName
                root.exportAsSheet(record)
            }
            else
                root.errorEmitted(ExportRecord.missingFormatError(sheetsOut))
        }
    }

    Dialog {
        id: exportAsMovieDialog
        objectName: "exportAsMovieDialog"
        title: qsTr("Export Movie Options")
        modal: true
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        closePolicy: Popup.CloseOnEscape
        width: movieOut.width + 100
        height: Math.min(movieOut.height + 150, parent.height - 2 * root.dialogMargin)

        property var saveExt: null
        property var saveFormats: null
        property string testFileName: "null"
        property int previewFPS: rootView.previewFPS

        FormScroller {
            anchors.fill: parent
            dialog: exportAsMovieDialog
            contentWidth: movieOut.width
            contentHeight: movieOut.height

            MovieExport {
                id: movieOut
                onFilterChanged: ExportRecord.loadMovieFormats(exportAsMovieDialog, movieOut)
            }
        }

        Connections {
            target: movieOut.formatBox
            function onCurrentIndexChanged() {
                exportAsMovieDialog.privateUpdatePaddingNote()
            }
        }

        function privateUpdatePaddingNote() {
            const ext = saveExt ? saveExt[movieOut.formatBox.currentIndex] : ""
            const frames = documentView.viewModel
            movieOut.updatePaddingNote(ext, Qt.size(frames.cellWidth, frames.cellHeight))
        }

        footer: CWDialogButtonBox {
            Button {
                objectName: "movieExportButton"
                text: qsTr("Export")
                enabled: !movieOut.hasError
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }

        onAboutToShow: {
            ExportRecord.loadMovieFormats(exportAsMovieDialog, movieOut)
            movieOut.setMinAndMaxFrame(0, documentView.viewModel.count - 1)
            movieOut.setFrameRate(previewFPS)
            privateUpdatePaddingNote()
        }
        onAccepted: {
            const record = ExportRecord.movieRecord(root.createJSONExportData(), exportAsMovieDialog, movieOut)
            record[suggestedNameKey] = projectKeeper.exportName
            // ffmpeg tells no fraction done: the bar runs until it ends.
            progressDialog.title = qsTr("Exporting Movie: ")
            progressDialog.cancelFunction = null
            progressDialog.progressView.indeterminate = true
            progressDialog.progressView.value = 0
            progressDialog.progressView.details = ""
            root.exportAsMovie(record)
        }
    }

    Dialog {
        id: replaceFilesDialog
        objectName: "replaceFilesDialog"
        title: qsTr("Export Frames")
        modal: true
        focus: true
        anchors.centerIn: parent
        closePolicy: Popup.CloseOnEscape

        property var privateRecord: null

        function ask(record, existing) {
            privateRecord = record
            const shown = existing.names.slice(0, 5).join(", ")
            replaceText.text = qsTr("Replace %n existing file(s)?", "", existing.count) + "\n"
                    + (existing.names.length > 5 ? qsTr("%1 and %2 more").arg(shown).arg(existing.names.length - 5)
                                                 : shown)
            open()
        }

        width: Math.min(480, root.width - 40)

        Label {
            id: replaceText
            objectName: "replaceFilesText"
            width: parent.width
            wrapMode: Text.Wrap
            color: root.isdarkMode ? "white" : "black"
        }

        footer: CWDialogButtonBox {
            Button {
                objectName: "replaceFilesButton"
                text: qsTr("Replace")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                objectName: "keepFilesButton"
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }

        onAccepted: {
            const record = privateRecord
            privateRecord = null
            record[replaceExistingFilesKey] = true
            root.exportAsFile(record)
        }
        onRejected: privateRecord = null
    }

    // What an export wrote, shown for a few seconds; it needs no click.
    Rectangle {
        id: exportToast
        objectName: "exportToast"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(toastText.implicitWidth + 32, root.width - 40)
        height: toastText.implicitHeight + 20
        radius: 6
        color: "#3A4055"
        opacity: 0
        visible: opacity > 0
        z: 10

        property alias text: toastText.text

        function show(message) {
            text = message
            opacity = 0.95
            toastTimer.restart()
        }

        Behavior on opacity {
            NumberAnimation { duration: 250 }
        }

        Text {
            id: toastText
            objectName: "exportToastText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 72)
            wrapMode: Text.Wrap
            color: "#FFFFFF"
            font.pixelSize: 14
        }

        Timer {
            id: toastTimer
            interval: 4000
            onTriggered: exportToast.opacity = 0
        }
    }

    Dialog {
        id: clearConfirmDialog
        objectName: "clearConfirmDialog"
        title: qsTr("Clear")
        modal: true
        focus: true
        anchors.centerIn: parent
        closePolicy: Popup.CloseOnEscape
        // As wide as its texts, but never wider than the window: a long
        // project name wraps.
        width: Math.min(root.width - 40, Math.max(implicitFooterWidth, leftPadding + rightPadding
                                                  + Math.max(clearConfirmText.implicitWidth, clearUnsavedText.implicitWidth)))

        Column {
            width: clearConfirmDialog.availableWidth
            spacing: 8
            Label {
                id: clearConfirmText
                objectName: "clearConfirmText"
                width: parent.width
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                text: qsTr("Clear all frames? This cannot be undone.")
                color: root.isdarkMode ? "white" : "black"
            }
            Label {
                id: clearUnsavedText
                objectName: "clearUnsavedText"
                width: parent.width
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                visible: clearSaveButton.visible
                text: qsTr("The changes to %1 are not saved.").arg(projectKeeper.displayName)
                color: root.isdarkMode ? "white" : "black"
            }
        }

        footer: CWDialogButtonBox {
            Button {
                id: clearSaveButton
                objectName: "clearSaveButton"
                text: qsTr("Save")
                visible: projectKeeper.hasUnsavedWork
                DialogButtonBox.buttonRole: DialogButtonBox.ApplyRole
                onClicked: {
                    clearConfirmDialog.privateSaveFirst = true
                    clearConfirmDialog.close()
                }
            }
            Button {
                objectName: "clearConfirmButton"
                text: qsTr("Clear")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                objectName: "clearCancelButton"
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }

        onAccepted: root.clearDocument()
        // Saving asks for a file once this question has gone.
        property bool privateSaveFirst: false
        onClosed: {
            if (!privateSaveFirst)
                return
            privateSaveFirst = false
            projectKeeper.save(function (saved) {
                if (saved)
                    root.clearDocument()
            })
        }
    }

    ProgressDialog {
        id: progressDialog
    }

    ErrorDialog {
        id: errorDialog
        helpMethod: function() { root.openHelp() }
    }

    AboutDialog {
        id: aboutDialog
        title: aboutAction.text
    }

    CWSettings {
        id: mainSettings
    }

    ProjectKeeper {
        id: projectKeeper
        frames: documentView.viewModel
        undoStack: documentView.viewModel.undoStack
        sheetPadding: sheetsOut.paddingBox
        settings: mainSettings
        darkMode: root.isdarkMode
    }
}
