import QtQuick 2.15
import QtQuick.Controls 2.15
import QuickFuture 1.0
import Views 1.0
import "trimming.js" as Trimming

// The document editor: the frames on their canvas, selection by mouse, the
// editing commands, zoom, file drops and the import of new frames.
//
// The main window's `qApp` (theme, preferences, progress signals) and its
// `progressDialog` and `sliceDialog` are reached through the enclosing
// document when they exist there.
Rectangle {
    id: root
    objectName: "imageGridView"
    color: privateDarkMode ? "#1f1f1f" : "lightgray"
    focus: true

    property alias model: grid.delegateModel
    property alias viewModel: grid.model
    property alias currentPreviewIndex: grid.currentPreviewtIndex
    readonly property int columns: grid.model.columns
    property int rows: grid.model.rows
    property real cellWidth: grid.model.cellWidth
    property real cellHeight: grid.model.cellHeight
    property alias contentWidth: grid.width
    property alias contentHeight: grid.height
    property alias view: grid
    property alias undoMangerStack: grid.undoStack
    property alias repeaterGrid: grid.repeaterView
    property var currentlySelectedItems: ({})
    property var lastClicked: null
    property real scaleFactor: 1
    property real minScaleFactor: 0.01
    property real maxScaleFactor: 10
    property bool isSelectedItems: false
    property int selectedItemCount: 0
    property bool hasCopy: false
    property alias canvasBackground: checker
    // The part of the cells that is on screen, in the cells' coordinates; tiles
    // outside it load and draw nothing. Empty: every tile counts as shown.
    property rect visibleArea: Qt.rect(0, 0, 0, 0)
    // The cells on screen, as whole columns and rows of the cells' grid (all of
    // them while the area is empty). Tiles and the grid's window of cells
    // follow these rather than the area: they change only as the view crosses
    // a cell's edge, and are settled once per turn of the event loop, since a
    // canvas being laid out again passes through places it does not stay in.
    property int shownFirstColumn: 0
    property int shownLastColumn: 2147483647
    property int shownFirstRow: 0
    property int shownLastRow: 2147483647
    onVisibleAreaChanged: Qt.callLater(privateSettleShownCells)
    onCellWidthChanged: Qt.callLater(privateSettleShownCells)
    onCellHeightChanged: Qt.callLater(privateSettleShownCells)
    onScaleFactorChanged: Qt.callLater(privateSettleShownCells)
    // Tiles keep their tool tips away while files are dragged over the grid.
    readonly property bool containsFileDrag: fileDropArea.containsDrag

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
    property alias privateImportObjct: privateImportObjct

    // Selection order: the map above keeps no order of its own for ids that
    // look like array indexes.
    property var privateSelectionOrder: []
    // The anchor of shift-click ranges by id: its delegate may be gone off screen.
    property var privateLastClickedId: null
    // Bumped on every change of the selection; the tiles' highlight follows it.
    property int selectionRevision: 0
    readonly property bool privateHasFrames: grid.model.count > 0
    readonly property var privateApp: typeof qApp !== "undefined" ? qApp : null
    readonly property bool privateDarkMode: privateApp !== null && privateApp.isdarkMode === true
    readonly property var privateSettings: privateApp !== null && privateApp.settings ? privateApp.settings : null
    readonly property var privateProgressDialog: typeof progressDialog !== "undefined" ? progressDialog : null
    readonly property var privateSliceDialog: typeof sliceDialog !== "undefined" ? sliceDialog : null

    signal selectedItemsChanged()
    signal frameClick(int modelIndex)
    signal viewModelUpdated()
    signal projectDropped(url project)
    signal viewModelCount()
    signal importedUrl(var url)

    Component.onCompleted: {
        deselectAllItems()
        forceActiveFocus()
    }


    Connections {
        target: grid.model
        function onModelChanged() {
            root.viewModelUpdated()
        }
        function onCountChanged() {
            root.viewModelCount()
        }
    }

    // Commands --------------------------------------------------------------

    Action {
        id: zoomIn
        objectName: "zoomInAction"
        text: qsTr("Zoom In")
        shortcut: StandardKey.ZoomIn
        enabled: root.scaleFactor < root.maxScaleFactor && root.privateHasFrames
        onTriggered: root.resetScroll(root.scaleFactor + 0.1)
    }

    Action {
        id: zoomOut
        objectName: "zoomOutAction"
        text: qsTr("Zoom Out")
        shortcut: StandardKey.ZoomOut
        enabled: root.scaleFactor > root.minScaleFactor && root.privateHasFrames
        onTriggered: root.resetScroll(root.scaleFactor - 0.1)
    }

    Action {
        id: selectAllAction
        objectName: "selectAllAction"
        text: qsTr("Select All")
        shortcut: "Ctrl+A"
        enabled: root.privateHasFrames
        onTriggered: root.selectAllItems()
    }

    Action {
        id: undoAction
        objectName: "undoAction"
        text: qsTr("Undo ") + grid.undoStack.undoText
        shortcut: StandardKey.Undo
        enabled: grid.undoStack.undoAllowed
        onTriggered: {
            grid.undoStack.undo()
            root.deselectAllItems()
        }
    }

    Action {
        id: redoAction
        objectName: "redoAction"
        text: qsTr("Redo ") + grid.undoStack.redoText
        shortcut: "Ctrl+Shift+Z"
        enabled: grid.undoStack.redoAllowed
        onTriggered: {
            grid.undoStack.redo()
            root.deselectAllItems()
        }
    }

    Action {
        id: copyAction
        objectName: "copyAction"
        text: qsTr("Copy")
        shortcut: StandardKey.Copy
        enabled: root.isSelectedItems
        onTriggered: root.privateCopy()
    }

    Action {
        id: cutAction
        objectName: "cutAction"
        text: qsTr("Cut")
        shortcut: StandardKey.Cut
        enabled: root.isSelectedItems
        onTriggered: root.privateCut()
    }

    Action {
        id: pasteAction
        objectName: "pasteAction"
        text: qsTr("Paste")
        shortcut: StandardKey.Paste
        enabled: root.hasCopy
        onTriggered: root.privatePaste()
    }

    Action {
        id: sliceAction
        objectName: "sliceAction"
        text: qsTr("Slice Frame")
        shortcut: "Ctrl+K"
        enabled: root.selectedItemCount === 1
        onTriggered: {
            root.sliceAnim(root.currentlySelectedItems)
            root.deselectAllItems()
        }
    }

    Action {
        id: trimFramesKeepCenteredAction
        objectName: "trimFramesKeepCenteredAction"
        text: qsTr("Trim Extra Alpha")
        shortcut: "Ctrl+T"
        enabled: root.privateHasFrames
        onTriggered: root.trimFrames(false)
    }

    Action {
        id: deleteSelectedItemsAction
        objectName: "deleteSelectedItemsAction"
        text: qsTr("Delete Selected Frame(s) ")
        shortcut: "Backspace"
        enabled: root.isSelectedItems
        onTriggered: root.privateDeleteSelected()
    }

    // Functions for other components ---------------------------------------

    function resetToDefaults() {
        deselectAllItems()
        grid.model.resetToDefaults()
        grid.undoStack.clear()
    }

    function onDeleteKey() {
        if (!deleteSelectedItemsAction.enabled)
            return false
        deleteSelectedItemsAction.trigger()
        return true
    }

    // Cells jump rather than slide for a second after each zoom change.
    function resetScroll(factor) {
        grid.state = "scaling"
        let clamped = factor
        if (clamped <= minScaleFactor)
            clamped = minScaleFactor
        else if (clamped > maxScaleFactor)
            clamped = maxScaleFactor
        scaleFactor = clamped
        scalingTimer.restart()
    }

    function importUrls(urls, insertionIndex) {
        const future = CW.getFramesOfAnimations(urls)
        const dialog = privateProgressDialog
        if (dialog) {
            dialog.progressView.indeterminate = true
            dialog.progressView.value = 0
            // The files as the user chose them come first; what ffmpeg says follows.
            dialog.progressView.details = qsTr("Importing...\n") + privateNativePaths(urls).join("\n") + "\n"
            dialog.title = qsTr("Importing Images Progress")
            dialog.progressView.status = qsTr("Importing ") + urls.length
            dialog.visible = true
            dialog.cancelFunction = function () {
                CW.cancelImport()
            }
        }
        const position = insertionIndex
        Future.onFinished(future, function (frameUrls) {
            root.privateFramesExtracted(frameUrls, position)
        })
    }

    function privateSettleShownCells() {
        const area = visibleArea
        if (!(area.width > 0 && area.height > 0)) {
            shownFirstColumn = 0
            shownLastColumn = 2147483647
            shownFirstRow = 0
            shownLastRow = 2147483647
            return
        }
        const width = Math.max(1, Math.floor(cellWidth * scaleFactor))
        const height = Math.max(1, Math.floor(cellHeight * scaleFactor))
        // A cell whose edge touches the area counts as shown.
        shownFirstColumn = Math.ceil(area.x / width) - 1
        shownLastColumn = Math.floor((area.x + area.width) / width)
        shownFirstRow = Math.ceil(area.y / height) - 1
        shownLastRow = Math.floor((area.y + area.height) / height)
    }

    function privateNativePaths(urls) {
        const paths = []
        for (let i = 0; i < urls.length; ++i)
            paths.push(CW.urlToNativePath(urls[i]))
        return paths
    }

    function trimFrames(perFrame) {
        Trimming.trimFrames(grid.model, grid.undoStack, trimmer, CW, perFrame)
    }

    function sliceAnim(selectedItems) {
        const dialog = privateSliceDialog
        if (!dialog) {
            console.warn("ImageGridView: no slice dialog to open")
            return
        }
        let key = null
        for (const selectedKey in selectedItems)
            key = selectedKey
        const index = key !== null ? privateIndexOf(key) : undefined
        if (index === undefined)
            return
        const frames = grid.model
        const stack = grid.undoStack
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
        dialog.sliceFunction = function (urls, rects) {
            frames.addImagesWithRect(urls, -1, rects)
        }
        dialog.imageSource = source
        dialog.visible = true
    }

    // Selection ------------------------------------------------------------
    //
    // The selection is kept by frame id: most frames have no delegate while
    // their cells are off screen. A tile shows itself highlighted while its id
    // is selected, following `selectionRevision`.

    function selectItem(item) {
        if (!item)
            return
        privateAddToSelection(String(item.objID), item)
        privateRefreshSelection()
    }

    function deselectItem(item) {
        if (!item)
            return
        privateForget(String(item.objID))
        privateRefreshSelection()
    }

    function selectAllItems() {
        const frames = grid.model
        for (let i = 0; i < frames.count; ++i)
            privateAddToSelection(String(frames.idAt(i)), grid.repeaterView.itemAt(i))
        privateRefreshSelection()
    }

    function deselectAllItems() {
        currentlySelectedItems = {}
        privateSelectionOrder = []
        privateRefreshSelection()
    }

    function hasSelectedItems() {
        return privateSelectionOrder.length > 0
    }

    function isModelIdSelected(id) {
        return currentlySelectedItems[String(id)] !== undefined
    }

    function isItemSelected(item) {
        return item !== null && item !== undefined && isModelIdSelected(item.objID)
    }

    function getlastSelectedIndex() {
        const keys = privateSelectionOrder
        if (keys.length === 0)
            return 0
        const index = privateIndexOf(keys[keys.length - 1])
        return index !== undefined ? index + 1 : 0
    }

    function getObjectsToCopy() {
        const indexes = grid.model.indexesOfIds(privateSelectionOrder)
        const objects = []
        for (let k = 0; k < indexes.length; ++k) {
            const index = indexes[k]
            if (index < 0)
                continue
            objects.push({ "model": privateRecordOf(grid.model.get(index)), "index": index })
        }
        return objects
    }

    // The model positions of the selected frames, ascending.
    function privateSelectedIndexes() {
        const selected = grid.model.indexesOfIds(privateSelectionOrder).filter(function (index) { return index >= 0 })
        selected.sort(function (a, b) { return a - b })
        return selected
    }

    // The model position of the frame with the id `key` (as text), or undefined.
    function privateIndexOf(key) {
        const index = grid.model.indexOfId(Number(key))
        return index >= 0 ? index : undefined
    }

    function privateAddToSelection(key, item) {
        if (currentlySelectedItems[key] === undefined)
            privateSelectionOrder.push(key)
        // The delegate when the frame has one on screen; null otherwise.
        currentlySelectedItems[key] = item ? item : null
    }

    function privateSelectRange(first, last) {
        const frames = grid.model
        for (let i = first; i <= last; ++i)
            privateAddToSelection(String(frames.idAt(i)), grid.repeaterView.itemAt(i))
    }

    function privateForget(key) {
        delete currentlySelectedItems[key]
        const at = privateSelectionOrder.indexOf(key)
        if (at >= 0)
            privateSelectionOrder.splice(at, 1)
    }

    function privateRefreshSelection() {
        selectedItemCount = privateSelectionOrder.length
        isSelectedItems = selectedItemCount > 0
        selectionRevision += 1
    }

    function privateRecordOf(element) {
        const record = {}
        const fields = ["name", "colorCode", "imageFrame", "objID", "frameRect", "imageSize",
                        "imageSheetClippingRect", "imageClippingRect", "imageTrimRect", "addRect"]
        for (const field of fields) {
            const value = element[field]
            if (value !== undefined && value !== null)
                record[field] = value
        }
        return record
    }

    // The delegate under a point of this view, or null over empty space.
    function privateFrameAt(x, y) {
        const cells = grid.cellView
        const point = cells.mapFromItem(root, x, y)
        const index = cells.indexAt(point.x + cells.contentX, point.y + cells.contentY)
        return index >= 0 ? cells.itemAtIndex(index) : null
    }

    function privateApplySelection(frame, button, modifiers) {
        if (!frame) {
            deselectAllItems()
            return
        }
        const shift = (modifiers & Qt.ShiftModifier) !== 0
        const control = (modifiers & Qt.ControlModifier) !== 0
        const left = button === Qt.LeftButton
        if (left && shift) {
            const anchor = privateLastClickedId !== null ? privateIndexOf(privateLastClickedId) : undefined
            if (anchor !== undefined) {
                deselectAllItems()
                privateSelectRange(Math.min(anchor, frame.visualIndex), Math.max(anchor, frame.visualIndex))
                privateRefreshSelection()
            }
        } else {
            if ((!left && !isItemSelected(frame)) || (left && !control)) {
                const keep = isItemSelected(frame) ? String(frame.objID) : null
                currentlySelectedItems = {}
                privateSelectionOrder = []
                if (keep !== null)
                    privateAddToSelection(keep, frame)
                privateRefreshSelection()
            }
            if (!isItemSelected(frame)) {
                selectItem(frame)
                lastClicked = frame
                privateLastClickedId = String(frame.objID)
            } else if (left) {
                deselectItem(frame)
            }
        }
        selectedItemsChanged()
    }

    // Editing --------------------------------------------------------------

    function privateCopy() {
        const objects = getObjectsToCopy()
        CW.setClipboardText(CW.framesToClipboardText(objects.map(function (entry) { return entry.model })))
        hasCopy = true
        return objects
    }

    function privateCut() {
        const indexes = privateCopy().map(function (entry) { return entry.index })
        indexes.sort(function (a, b) { return a - b })
        deselectAllItems()
        grid.model.deleteImages(indexes)
    }

    // Only records that look like frames are pasted: any program can put text
    // on the clipboard. The rest, and the frames a full document has no room
    // for, are counted and reported once.
    function privatePaste() {
        const pasted = CW.framesFromClipboardText(CW.getClipboardText(), grid.model.room)
        if (!pasted.valid) {
            console.log("Paste: the clipboard holds no list of frames")
            return
        }
        const problems = []
        if (pasted.skipped > 0)
            problems.push(qsTr("%n of the %1 copied records were not frames and were left out.", "", pasted.skipped)
                          .arg(pasted.skipped + pasted.frames.length))
        if (pasted.leftOut > 0)
            problems.push(grid.model.framesLeftOutText(pasted.leftOut))
        if (problems.length > 0)
            CW.emitError({ "title": qsTr("Paste Frames"), "description": problems.join("\n"), "suggestion": "" })
        if (pasted.frames.length === 0)
            return
        grid.undoStack.beginGroup(qsTr("Paste"))
        grid.model.insertModelObjects(pasted.frames, getlastSelectedIndex())
        grid.undoStack.endGroup()
    }

    function privateDeleteSelected() {
        const indexes = privateSelectedIndexes()
        deselectAllItems()
        grid.model.deleteImages(indexes)
    }

    // Import ---------------------------------------------------------------

    function privateFramesExtracted(frameUrls, position) {
        const dialog = privateProgressDialog
        if (!frameUrls || frameUrls.length === 0) {
            if (dialog) {
                dialog.cancelFunction = null
                dialog.finished(true)
            }
            return
        }
        const urls = []
        for (let i = 0; i < frameUrls.length; ++i)
            urls.push(String(frameUrls[i]))
        if (dialog) {
            dialog.progressView.status = qsTr("Processing ") + qsTr("0 of ") + urls.length + qsTr(" Files")
            dialog.progressView.appendDetails(qsTr("Processing \n"))
            dialog.progressView.indeterminate = false
            dialog.progressView.value = 0
            // From here on Cancel stops the adding of frames.
            dialog.cancelFunction = function () {
                privateImportObjct.cancel()
            }
        }
        privateImportObjct.start(urls, position, qsTr("Import Images"))
    }

    ImportQueue {
        id: privateImportObjct
        frames: grid.model
        undoStack: grid.undoStack
        progressDialog: root.privateProgressDialog
        app: root.privateApp
    }

    Timer {
        id: scalingTimer
        interval: 1000
        onTriggered: grid.state = ""
    }

    // Canvas ---------------------------------------------------------------

    Rectangle {
        id: canvasFrame
        objectName: "canvasFrame"
        anchors.centerIn: parent
        width: grid.model.canvasSize.width * root.scaleFactor + 10
        height: grid.model.canvasSize.height * root.scaleFactor + 10
        color: root.privateDarkMode ? "white" : "black"
        visible: root.privateHasFrames

        CheckerFill {
            id: checker
            objectName: "canvasBackground"
            x: 5
            y: 5
            width: grid.model.canvasSize.width * root.scaleFactor
            height: grid.model.canvasSize.height * root.scaleFactor
            primaryColor: root.privateSettings ? root.privateSettings.primaryTileColor : "gainsboro"
            secondaryColor: root.privateSettings ? root.privateSettings.secondaryTileColor : "white"
            squareSize: Math.max(1, Math.floor(42 * root.scaleFactor))
        }
    }

    // Below the cells: the tiles decline clicks, which then arrive here.
    MouseArea {
        id: selectionArea
        objectName: "selectionArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton

        onClicked: function (mouse) {
            root.forceActiveFocus()
            const frame = root.privateFrameAt(mouse.x, mouse.y)
            if (mouse.button === Qt.LeftButton) {
                if (frame && (mouse.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier
                                                 | Qt.MetaModifier)) === 0)
                    root.frameClick(frame.visualIndex)
                root.privateApplySelection(frame, mouse.button, mouse.modifiers)
                return
            }
            if (frame)
                root.privateApplySelection(frame, mouse.button, mouse.modifiers)
            if (root.privateHasFrames)
                contextMenu.popup()
        }

        onDoubleClicked: function (mouse) {
            if (mouse.button !== Qt.LeftButton)
                return
            const frame = root.privateFrameAt(mouse.x, mouse.y)
            if (!frame)
                return
            // Only an existing local folder: a pasted frame can name any URL.
            const folder = CW.folderToOpenForFrame(String(grid.model.get(frame.visualIndex).imageFrame))
            if (folder.toString() !== "")
                Qt.openUrlExternally(folder)
        }

        onWheel: function (wheel) {
            if ((wheel.modifiers & Qt.AltModifier) === 0) {
                wheel.accepted = false
                return
            }
            const delta = Qt.platform.os === "windows" ? wheel.angleDelta.x : wheel.angleDelta.y
            root.resetScroll(root.scaleFactor + 0.05 * delta / 120)
            wheel.accepted = true
        }
    }

    BaseImageGridView {
        id: grid
        x: canvasFrame.x + 5
        y: canvasFrame.y + 5
        gridView: root
    }

    // Above the cells: tile drags carry no URL list and pass through.
    DropArea {
        id: fileDropArea
        objectName: "fileDropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]

        function privateProjectIn(urls) {
            for (let i = 0; i < urls.length; ++i) {
                if (CW.isProjectFile(urls[i]))
                    return urls[i]
            }
            return null
        }

        onEntered: function (drag) {
            if (drag.hasUrls && CW.isURLsSupported(drag.urls).length === 0 && privateProjectIn(drag.urls) === null)
                drag.accepted = false
        }

        onDropped: function (drop) {
            if (!drop.hasUrls)
                return
            // A project dropped on the window is opened, not imported.
            const project = privateProjectIn(drop.urls)
            if (project !== null) {
                root.projectDropped(project)
                drop.accept()
                return
            }
            const supported = CW.isURLsSupported(drop.urls)
            if (supported.length === 0)
                return
            root.importUrls(supported, null)
            drop.accept()
        }
    }

    Keys.onPressed: function (event) {
        if (event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace)
            root.onDeleteKey()
        else if (event.text === "+" || event.text === "=")
            zoomIn.trigger()
        else if (event.text === "-")
            zoomOut.trigger()
        event.accepted = false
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
}
