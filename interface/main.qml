import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3 as Dialogs
import QtQuick.Window 2.15
import "ui/component"
import "ui/custom"
import "ui/dialogs"
import "ui/views/Preferences"
import "window"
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
    // The export dialogs' forms, by the names scripts and tests know them.
    readonly property alias filesOut: exportAsFileDialog.form
    readonly property alias sheetsOut: exportAsSheetDialog.form
    readonly property alias movieOut: exportAsMovieDialog.form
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
            cwMenuBar.removeMenu(cwMenuBar.windowsMenu)
        if (Qt.platform.os === "linux")
            root.menuBar = cwMenuBar
        // Once every part of the window has completed: a project read before
        // then (its reading may already be over when asked) would reach a
        // document whose parts are still being put together.
        Qt.callLater(privateOpenStartupFiles)
    }

    function privateOpenStartupFiles() {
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

    MainMenuBar {
        id: cwMenuBar
        objectName: "menuBar"
        window: root
    }

    // The tool bar's buttons are named like the window's actions they
    // trigger, so it stays in the window's own context: its bindings must
    // find the window's actions, not its own properties of the same names.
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

    FramesExportDialog {
        id: exportAsFileDialog
    }

    SheetExportDialog {
        id: exportAsSheetDialog
    }

    MovieExportDialog {
        id: exportAsMovieDialog
    }

    ReplaceFilesDialog {
        id: replaceFilesDialog
    }

    ExportToast {
        id: exportToast
    }

    ClearConfirmDialog {
        id: clearConfirmDialog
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
