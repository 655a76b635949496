import QtQuick 2.15
import QtQuick.Controls 2.15

// The frame grid's commands, with their shortcuts and enabling rules, and its
// context menu. `view` is the grid view they act on; an item of the grid's
// window, so that the shortcuts are the window's.
Item {
    id: root
    objectName: "gridCommands"

    property var view: null

    property alias undoAction: undoAction
    property alias redoAction: redoAction
    property alias cutAction: cutAction
    property alias copyAction: copyAction
    property alias pasteAction: pasteAction
    property alias selectAllAction: selectAllAction
    property alias sliceAction: sliceAction
    property alias trimFramesKeepCenteredAction: trimFramesKeepCenteredAction
    property alias deleteSelectedItemsAction: deleteSelectedItemsAction
    property alias zoomInAction: zoomIn
    property alias zoomOutAction: zoomOut
    property alias contextMenu: contextMenu

    Action {
        id: zoomIn
        objectName: "zoomInAction"
        text: qsTr("Zoom In")
        shortcut: StandardKey.ZoomIn
        enabled: view.scaleFactor < view.maxScaleFactor && view.privateHasFrames
        onTriggered: view.resetScroll(view.scaleFactor + 0.1)
    }

    Action {
        id: zoomOut
        objectName: "zoomOutAction"
        text: qsTr("Zoom Out")
        shortcut: StandardKey.ZoomOut
        enabled: view.scaleFactor > view.minScaleFactor && view.privateHasFrames
        onTriggered: view.resetScroll(view.scaleFactor - 0.1)
    }

    Action {
        id: selectAllAction
        objectName: "selectAllAction"
        text: qsTr("Select All")
        shortcut: "Ctrl+A"
        enabled: view.privateHasFrames
        onTriggered: view.selectAllItems()
    }

    Action {
        id: undoAction
        objectName: "undoAction"
        text: qsTr("Undo ") + view.undoMangerStack.undoText
        shortcut: StandardKey.Undo
        enabled: view.undoMangerStack.undoAllowed
        onTriggered: {
            view.undoMangerStack.undo()
            view.deselectAllItems()
        }
    }

    Action {
        id: redoAction
        objectName: "redoAction"
        text: qsTr("Redo ") + view.undoMangerStack.redoText
        shortcut: "Ctrl+Shift+Z"
        enabled: view.undoMangerStack.redoAllowed
        onTriggered: {
            view.undoMangerStack.redo()
            view.deselectAllItems()
        }
    }

    Action {
        id: copyAction
        objectName: "copyAction"
        text: qsTr("Copy")
        shortcut: StandardKey.Copy
        enabled: view.isSelectedItems
        onTriggered: root.privateCopy()
    }

    Action {
        id: cutAction
        objectName: "cutAction"
        text: qsTr("Cut")
        shortcut: StandardKey.Cut
        enabled: view.isSelectedItems
        onTriggered: root.privateCut()
    }

    Action {
        id: pasteAction
        objectName: "pasteAction"
        text: qsTr("Paste")
        shortcut: StandardKey.Paste
        enabled: view.hasCopy
        onTriggered: root.privatePaste()
    }

    Action {
        id: sliceAction
        objectName: "sliceAction"
        text: qsTr("Slice Frame")
        shortcut: "Ctrl+K"
        enabled: view.selectedItemCount === 1
        onTriggered: {
            root.sliceAnim(view.currentlySelectedItems)
            view.deselectAllItems()
        }
    }

    Action {
        id: trimFramesKeepCenteredAction
        objectName: "trimFramesKeepCenteredAction"
        text: qsTr("Trim Extra Alpha")
        shortcut: "Ctrl+T"
        enabled: view.privateHasFrames
        onTriggered: view.trimFrames(false)
    }

    Action {
        id: deleteSelectedItemsAction
        objectName: "deleteSelectedItemsAction"
        text: qsTr("Delete Selected Frame(s) ")
        shortcut: "Backspace"
        enabled: view.isSelectedItems
        onTriggered: root.privateDeleteSelected()
    }

    Menu {
        id: contextMenu
        objectName: "gridContextMenu"

        MenuItem {
            objectName: "deleteFramesMenuItem"
            text: qsTr("Delete Frame(s)")
            enabled: deleteSelectedItemsAction.enabled
            onTriggered: deleteSelectedItemsAction.trigger()
        }
        MenuItem { objectName: "sliceMenuItem"; action: sliceAction }
        MenuItem { objectName: "trimMenuItem"; action: trimFramesKeepCenteredAction }
        MenuSeparator {}
        MenuItem { objectName: "cutMenuItem"; action: cutAction }
        MenuItem { objectName: "copyMenuItem"; action: copyAction }
        MenuItem { objectName: "pasteMenuItem"; action: pasteAction }
        MenuSeparator {}
        MenuItem { objectName: "undoMenuItem"; action: undoAction }
        MenuItem { objectName: "redoMenuItem"; action: redoAction }
        MenuSeparator {}
        MenuItem { objectName: "selectAllMenuItem"; action: selectAllAction }
    }

    // Editing --------------------------------------------------------------

    function privateCopy() {
        const objects = view.getObjectsToCopy()
        CW.setClipboardText(CW.framesToClipboardText(objects.map(function (entry) { return entry.model })))
        view.hasCopy = true
        return objects
    }

    function privateCut() {
        const indexes = root.privateCopy().map(function (entry) { return entry.index })
        indexes.sort(function (a, b) { return a - b })
        view.deselectAllItems()
        view.viewModel.deleteImages(indexes)
    }

    // Only records that look like frames are pasted: any program can put text
    // on the clipboard. The rest, and the frames a full document has no room
    // for, are counted and reported once.
    function privatePaste() {
        const pasted = CW.framesFromClipboardText(CW.getClipboardText(), view.viewModel.room)
        if (!pasted.valid) {
            console.log("Paste: the clipboard holds no list of frames")
            return
        }
        const problems = []
        if (pasted.skipped > 0)
            problems.push(qsTr("%n of the %1 copied records were not frames and were left out.", "", pasted.skipped)
                          .arg(pasted.skipped + pasted.frames.length))
        if (pasted.leftOut > 0)
            problems.push(view.viewModel.framesLeftOutText(pasted.leftOut))
        if (problems.length > 0)
            CW.emitError({ "title": qsTr("Paste Frames"), "description": problems.join("\n"), "suggestion": "" })
        if (pasted.frames.length === 0)
            return
        view.undoMangerStack.beginGroup(qsTr("Paste"))
        view.viewModel.insertModelObjects(pasted.frames, view.getlastSelectedIndex())
        view.undoMangerStack.endGroup()
    }

    function privateDeleteSelected() {
        const indexes = view.privateSelectedIndexes()
        view.deselectAllItems()
        view.viewModel.deleteImages(indexes)
    }

    // Slicing --------------------------------------------------------------

    function sliceAnim(selectedItems) {
        const dialog = view.privateSliceDialog
        if (!dialog) {
            console.warn("ImageGridView: no slice dialog to open")
            return
        }
        let key = null
        for (const selectedKey in selectedItems)
            key = selectedKey
        const index = key !== null ? view.privateIndexOf(key) : undefined
        if (index === undefined)
            return
        const frames = view.viewModel
        const stack = view.undoMangerStack
        const source = frames.get(index).imageFrame
        dialog.preSliceFunction = function () {
            stack.beginGroup(qsTr("Slice"))
        }
        dialog.postSliceFunction = function () {
            frames.deleteImages([index])
            if (frames.columns === 1)
                frames.setColumns(dialog.columns)
            stack.endGroup()
        }
        // Every cell shows for as long as the sliced frame did.
        const duration = frames.get(index).duration || 0
        dialog.sliceFunction = function (urls, rects) {
            frames.addImagesWithRect(urls, -1, rects, duration)
        }
        dialog.imageSource = source
        dialog.visible = true
    }
}
