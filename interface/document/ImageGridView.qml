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

    property alias undoAction: commands.undoAction
    property alias redoAction: commands.redoAction
    property alias cutAction: commands.cutAction
    property alias copyAction: commands.copyAction
    property alias pasteAction: commands.pasteAction
    property alias selectAllAction: commands.selectAllAction
    property alias sliceAction: commands.sliceAction
    property alias trimFramesKeepCenteredAction: commands.trimFramesKeepCenteredAction
    property alias deleteSelectedItemsAction: commands.deleteSelectedItemsAction
    property alias zoomInAction: commands.zoomInAction
    property alias zoomOutAction: commands.zoomOutAction
    property alias contextMenu: commands.contextMenu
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
    // The four shown... values above have been settled together.
    signal shownCellsSettled()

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

    GridCommands {
        id: commands
        view: root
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
            shownCellsSettled()
            return
        }
        const width = Math.max(1, Math.floor(cellWidth * scaleFactor))
        const height = Math.max(1, Math.floor(cellHeight * scaleFactor))
        // A cell whose edge touches the area counts as shown.
        shownFirstColumn = Math.ceil(area.x / width) - 1
        shownLastColumn = Math.floor((area.x + area.width) / width)
        shownFirstRow = Math.ceil(area.y / height) - 1
        shownLastRow = Math.floor((area.y + area.height) / height)
        shownCellsSettled()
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
                        "imageSheetClippingRect", "imageClippingRect", "imageTrimRect", "addRect", "duration"]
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
            zoomInAction.trigger()
        else if (event.text === "-")
            zoomOutAction.trigger()
        event.accepted = false
    }

}
