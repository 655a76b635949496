import QtQuick 2.15
import QtQuick.Controls 2.15
import QuickFuture 1.0
import "ui/custom"
import "projectrecords.js" as ProjectRecords

// Keeps the document as a project file: saving, opening, the recent list,
// whether there are changes that no project holds yet, and the question
// asked before such changes would be lost.
Item {
    id: root
    objectName: "projectKeeper"

    // The frame model, its undo history, the sheet dialog's padding box and
    // the settings store; set by the main window.
    property var frames: null
    property var undoStack: null
    property var sheetPadding: null
    property var settings: null
    property bool darkMode: false

    // The project's native path; empty while the document has never been saved.
    property string filePath: ""
    // Where the save dialog starts while there is no file path: the project a
    // restored recovery copy belonged to. Only ever a suggestion: that file
    // may be anything by now, and nothing is written there without asking.
    property string suggestedPath: ""
    property bool modified: false
    property bool busy: false
    // A document with nothing in it and no project behind it has nothing to lose.
    readonly property bool hasUnsavedWork: modified && (filePath !== "" || (frames !== null && frames.count > 0))
    readonly property string displayName: filePath === "" ? qsTr("Untitled") : privateBaseName(filePath)
    // What an export's save dialog suggests: the project's name without its
    // extension, or nothing for a document never saved as a project.
    readonly property string exportName: filePath === "" ? "" : privateBaseName(filePath).replace(/\.cellwright$/i, "")
    readonly property bool unsavedQuestionShown: unsavedChangesDialog.visible
    readonly property var recentProjects: settings && settings.recentProjects ? settings.recentProjects : []

    // The document as last saved, opened or cleared, as privateFingerprint gives it.
    property string privateSavedState: ""
    property bool privateRecoveryBusy: false
    property bool privateRecoveryStale: false
    property bool privateRecoveryWritten: false
    property bool privateRecoveryFailureTold: false
    property var privateRecoveryOffer: null
    // Runs once this run's own recovery copy has been written: true when it was.
    property var privateAfterRecoveryWritten: null
    readonly property bool recoveryQuestionShown: recoveryDialog.visible
    property bool privateCheckPending: false
    property bool privateLoading: false
    property var privatePendingAction: null

    function privateBaseName(path) {
        const parts = String(path).split("/")
        return parts[parts.length - 1]
    }

    // A change somewhere: whether the document still is what was saved or
    // opened is settled once the change is complete, so undoing back to the
    // saved state clears the mark, and a field that re-applies a value it
    // shows marks nothing.
    function markModified() {
        if (privateLoading)
            return
        if (!privateCheckPending) {
            privateCheckPending = true
            Qt.callLater(privateCheck)
        }
    }

    function privateCheck() {
        if (!privateCheckPending)
            return
        privateCheckPending = false
        modified = privateFingerprint() !== privateSavedState
        privateKeepForRecovery()
    }

    // Recovery ------------------------------------------------------------

    // A few seconds after a change, unsaved work is copied where the next
    // start finds it if this run never ends by itself; once nothing is
    // unsaved the copy goes.
    function privateKeepForRecovery() {
        if (hasUnsavedWork) {
            if (!recoveryTimer.running)
                recoveryTimer.start()
        } else {
            recoveryTimer.stop()
            if (privateRecoveryWritten && !privateRecoveryBusy) {
                CW.discardRecovery()
                privateRecoveryWritten = false
            }
        }
    }

    function privateWriteRecovery() {
        if (!hasUnsavedWork)
            return
        if (privateRecoveryBusy) {
            privateRecoveryStale = true
            return
        }
        privateRecoveryBusy = true
        const projectPath = filePath !== "" ? filePath : suggestedPath
        Future.onFinished(CW.saveRecovery(frames, privateSheetPaddingSize(), projectPath), function (result) {
            root.privateRecoveryBusy = false
            root.privateRecoveryWritten = true
            const afterWritten = root.privateAfterRecoveryWritten
            root.privateAfterRecoveryWritten = null
            if (afterWritten)
                afterWritten(result.error === "")
            if (result.error !== "" && !root.privateRecoveryFailureTold) {
                root.privateRecoveryFailureTold = true
                CW.emitError({
                    "title": qsTr("Recovery Copy"),
                    "description": qsTr("Unsaved changes could not be kept for recovery after a crash: %1").arg(result.error)
                })
            }
            if (root.privateRecoveryStale) {
                root.privateRecoveryStale = false
                recoveryTimer.restart()
            }
            // Saved or cleared meanwhile.
            root.privateKeepForRecovery()
        })
    }

    // At start-up: work a run that crashed or was killed left unsaved, one
    // copy at a time, newest first. Discarding one offers the next at once,
    // as the window is still empty; restoring one leaves the others for the
    // next start, as offering them now would mean replacing the work just
    // restored. Each answer touches its own copy alone.
    function offerRecovery() {
        const found = CW.recoveryLeftBehind()
        if (!found.url)
            return
        privateRecoveryOffer = found
        recoveryDialog.open()
    }

    // Everything a project keeps, in one text; frame ids change with every
    // insertion and are left out.
    // What a project keeps of the document now, in a few characters: the
    // frames and layout as the document sums them up, and the sheet padding.
    function privateFingerprint() {
        return frames.fingerprint() + "|" + (sheetPadding ? sheetPadding.paddingWidth : 0) + "x"
                + (sheetPadding ? sheetPadding.paddingHeight : 0)
    }

    // What the document now is counts as kept.
    function privateKeepCurrentState() {
        privateCheckPending = false
        privateSavedState = privateFingerprint()
        modified = false
        privateKeepForRecovery()
    }

    // Whether closing, opening or clearing would lose work no project holds.
    function hasWorkToLose() {
        privateCheck()
        return hasUnsavedWork
    }

    // Runs `action` once the user's changes are safe: at once when there are
    // none, otherwise after asking Save / Discard / Cancel.
    function whenChangesAreKept(action) {
        if (!hasWorkToLose()) {
            action()
            return
        }
        privatePendingAction = action
        unsavedChangesDialog.open()
    }

    // The document the window starts afresh with (Clear): no project behind it.
    function startAfresh() {
        filePath = ""
        suggestedPath = ""
        privateKeepCurrentState()
    }

    function save(andThen) {
        if (filePath === "")
            saveAs(false, andThen)
        else
            privateWrite(CW.nativePathToUrl(filePath), false, andThen)
    }

    function saveAs(embedAll, andThen) {
        const start = filePath !== "" ? filePath : suggestedPath
        const url = CW.projectFileToSave(start === "" ? "" : CW.nativePathToUrl(start))
        if (url.toString() === "") {
            if (andThen)
                andThen(false)
            return
        }
        privateWrite(url, embedAll, andThen)
    }

    function open() {
        whenChangesAreKept(function () {
            const url = CW.projectFileToOpen()
            if (url.toString() !== "")
                root.privateRead(url, null)
        })
    }

    // A project named on the command line, dropped on the window or picked
    // from the recent list.
    function openFile(url) {
        whenChangesAreKept(function () { root.privateRead(url, null) })
    }

    function privateSheetPaddingSize() {
        return Qt.size(sheetPadding ? sheetPadding.paddingWidth : 0, sheetPadding ? sheetPadding.paddingHeight : 0)
    }

    function privateWrite(url, embedAll, andThen) {
        busy = true
        const state = privateFingerprint()
        Future.onFinished(CW.saveProject(url, frames, privateSheetPaddingSize(), embedAll), function (result) {
            root.busy = false
            const records = ProjectRecords.afterSave(result)
            for (let i = 0; i < records.length; ++i)
                CW.emitError(records[i])
            if (result.error !== "") {
                if (andThen)
                    andThen(false)
                return
            }
            root.filePath = result.path
            root.suggestedPath = ""
            // Edits made while the file was written stay marked.
            root.privateSavedState = state
            root.privateCheckPending = true
            root.privateCheck()
            root.privateRemember(result.path)
            if (andThen)
                andThen(true)
        })
    }

    // `recovered`: a recovery copy, whose document is unsaved work of the
    // project at `recovered.projectPath` (or of none); it opens as a document
    // never saved, whose save dialog starts at that path.
    function privateRead(url, recovered) {
        busy = true
        Future.onFinished(CW.openProject(url), function (result) {
            root.busy = false
            if (result.error !== "") {
                CW.emitError(ProjectRecords.openFailed(result))
                return
            }
            const document = result.document
            root.privateLoading = true
            root.frames.loadDocumentForm(document)
            if (root.sheetPadding)
                root.sheetPadding.setPadding(document.sheetPadding.width, document.sheetPadding.height)
            root.undoStack.clear()
            root.privateLoading = false
            if (recovered) {
                root.filePath = ""
                root.suggestedPath = recovered.projectPath
                root.privateSavedState = ""
                root.privateCheckPending = true
                root.privateCheck()
                root.privateTakeOverRecovered(recovered.url)
            } else {
                root.filePath = result.path
                root.suggestedPath = ""
                root.privateKeepCurrentState()
                root.privateRemember(result.path)
            }
            // A restored copy is the program's own file: the user knows the work
            // by the project it belonged to, if any.
            const missing = ProjectRecords.picturesMissing(
                              result, recovered ? (recovered.projectPath || qsTr("the restored work")) : "")
            if (missing)
                CW.emitError(missing)
        })
    }

    // The restored copy goes once this run keeps the work in a copy of its
    // own, so that a crash meanwhile loses nothing; while it cannot, the old
    // copy stays and is offered again.
    function privateTakeOverRecovered(copyUrl) {
        if (!hasUnsavedWork) {
            CW.discardRecoveryLeftBehind(copyUrl)
            return
        }
        privateAfterRecoveryWritten = function (written) {
            if (written)
                CW.discardRecoveryLeftBehind(copyUrl)
        }
        recoveryTimer.stop()
        privateWriteRecovery()
    }

    function privateRemember(path) {
        if (!settings)
            return
        const list = [path]
        const before = recentProjects
        for (let i = 0; i < before.length && list.length < 8; ++i) {
            if (before[i] !== path)
                list.push(before[i])
        }
        settings.recentProjects = list
    }

    Connections {
        target: root.frames
        function onModelChanged() { root.markModified() }
        function onColumnsChanged() { root.markModified() }
        function onCellWidthChanged() { root.markModified() }
        function onCellHeightChanged() { root.markModified() }
        function onOverideLargestFrameSizeChanged() { root.markModified() }
        function onPowerOftwoChanged() { root.markModified() }
        function onWidthPaddingChanged() { root.markModified() }
        function onHeightPaddingChanged() { root.markModified() }
    }

    Connections {
        target: root.undoStack
        function onHistoryChanged() { root.markModified() }
    }

    Connections {
        target: root.sheetPadding
        function onPaddingWidthChanged() { root.markModified() }
        function onPaddingHeightChanged() { root.markModified() }
    }

    Dialog {
        id: unsavedChangesDialog
        objectName: "unsavedChangesDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        title: qsTr("Unsaved Changes")
        // As wide as its question, but never wider than the window: a long
        // project name wraps.
        width: Math.min(parent ? parent.width - 40 : 480,
                        Math.max(360, unsavedChangesText.implicitWidth + leftPadding + rightPadding))
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape

        Label {
            id: unsavedChangesText
            objectName: "unsavedChangesText"
            width: parent.width
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            text: qsTr("Save the changes to %1 first?").arg(root.displayName)
            color: root.darkMode ? "white" : "black"
        }

        footer: CWDialogButtonBox {
            Button {
                objectName: "unsavedSaveButton"
                text: qsTr("Save")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                objectName: "unsavedDiscardButton"
                text: qsTr("Discard")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            }
            Button {
                objectName: "unsavedCancelButton"
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }

        // What the answer asks for runs once the question has gone: a file
        // dialog opened while it is still closing would leave it modal.
        property var privateAnswer: null
        onAccepted: {
            const action = root.privatePendingAction
            privateAnswer = function () {
                root.save(function (saved) {
                    if (saved && action)
                        action()
                })
            }
        }
        onDiscarded: {
            privateAnswer = root.privatePendingAction
            close()
        }
        onClosed: {
            const answer = privateAnswer
            privateAnswer = null
            root.privatePendingAction = null
            if (answer)
                answer()
        }
    }

    Timer {
        id: recoveryTimer
        objectName: "recoveryTimer"
        interval: 3000
        onTriggered: root.privateWriteRecovery()
    }

    Dialog {
        id: recoveryDialog
        objectName: "recoveryDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        title: qsTr("Recover Unsaved Work")
        width: Math.min(parent ? parent.width - 40 : 480,
                        Math.max(360, recoveryText.implicitWidth + leftPadding + rightPadding))
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape

        Label {
            id: recoveryText
            objectName: "recoveryText"
            width: parent.width
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            text: root.privateRecoveryOffer
                  ? qsTr("Restore unsaved work from %1?").arg(root.privateRecoveryOffer.written) : ""
            color: root.darkMode ? "white" : "black"
        }

        footer: CWDialogButtonBox {
            Button {
                objectName: "recoveryRestoreButton"
                text: qsTr("Restore")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                objectName: "recoveryDiscardButton"
                text: qsTr("Discard")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            }
        }

        // Escape keeps the copy for the next start; only Discard removes it,
        // and then the next one is offered once this question has gone.
        property bool privateOfferNext: false
        onAccepted: {
            const offer = root.privateRecoveryOffer
            root.privateRecoveryOffer = null
            root.privateRead(offer.url, offer)
        }
        onDiscarded: {
            // A copy that could not be removed would only be offered again.
            privateOfferNext = CW.discardRecoveryLeftBehind(root.privateRecoveryOffer.url)
            root.privateRecoveryOffer = null
            close()
        }
        onClosed: {
            if (privateOfferNext) {
                privateOfferNext = false
                root.offerRecovery()
            }
        }
    }
}
