import QtQuick 2.15
import "utils.js" as Utils

// The document: the frames in display order and the layout that turns them into
// one sheet (columns, rows, one cell size, canvas size). Every edit goes through
// the undo manager in `undoStack`, which performs a command when it is pushed.
ListModel {
    id: root
    objectName: "imageTileModel"
    // Static roles refuse to store rectangles set after the element was added.
    dynamicRoles: true

    property var json: []
    property int iDNum: -2000000000
    property size largestFrameSize: Qt.size(-1, -1)
    property var validColumns: []
    readonly property int validColumnsMin: validColumns.length > 0 ? validColumns[0] : 1
    readonly property int validColumnsMax: validColumns.length > 0 ? validColumns[validColumns.length - 1]
                                                                   : count
    property int columns: 0
    // Whether the columns are the user's (set in the properties panel, by a
    // slice, or by the project opened): an import into the empty document then
    // keeps them instead of laying its frames out near square.
    property bool columnsChosen: false
    readonly property int rows: count > 0 && columns !== 0 ? Math.ceil(count / columns) : 0
    property int widthPadding: 0
    property int heightPadding: 0
    property real cellWidth: 0
    property real cellHeight: 0
    property size canvasSize: Qt.size(0, 0)
    property var undoStack: null
    property bool overideLargestFrameSize: false
    property bool powerOftwo: false
    property bool privateAddColumnToUndo: true
    // The most frames the document holds: an import or a paste that would
    // pass it takes the frames that fit and says so (framesLeftOutText).
    property int mostFrames: CW.mostFramesPerDocument
    readonly property int room: Math.max(0, mostFrames - count)
    property int privateDeltaFromPowerOfTwo: 0

    // Per-element mirrors kept in step with the rows through the model's own row
    // signals, so an edit converts one element instead of re-reading every element.
    property var privateJsonEntries: []
    property var privateFrameWidths: []
    property var privateFrameHeights: []
    // While above 0, row changes only mark the mirrors stale (see privateBatch).
    property int privateBatchDepth: 0
    property bool privateBatchStale: false

    signal noLongerEmpty()
    signal added()
    signal modelChanged()

    Component.onCompleted: updateJSON()

    onCountChanged: {
        if (!privateSkipInBatch())
            privateElementsChanged()
    }
    onDataChanged: function (topLeft, bottomRight) {
        if (privateSkipInBatch())
            return
        for (let i = topLeft.row; i <= bottomRight.row; ++i)
            privateSetMirror(i, get(i))
        privatePublishJSON()
        privateElementsChanged()
    }
    onRowsInserted: function (parent, first, last) {
        if (privateSkipInBatch())
            return
        const inserted = last - first + 1
        const holes = []
        const zeros = []
        for (let i = 0; i < inserted; ++i) {
            holes.push(null)
            zeros.push(0)
        }
        // One splice for the whole range: rows of a batch arrive together.
        privateJsonEntries = privateJsonEntries.slice(0, first).concat(holes, privateJsonEntries.slice(first))
        privateFrameWidths = privateFrameWidths.slice(0, first).concat(zeros, privateFrameWidths.slice(first))
        privateFrameHeights = privateFrameHeights.slice(0, first).concat(zeros, privateFrameHeights.slice(first))
        for (let i = first; i <= last; ++i)
            privateSetMirror(i, get(i))
        privatePublishJSON()
    }
    onRowsRemoved: function (parent, first, last) {
        if (privateSkipInBatch())
            return
        const removed = last - first + 1
        privateJsonEntries.splice(first, removed)
        privateFrameWidths.splice(first, removed)
        privateFrameHeights.splice(first, removed)
        privatePublishJSON()
    }
    onRowsMoved: updateJSON()
    onModelReset: updateJSON()

    onRowsChanged: {
        if (!privateSkipInBatch())
            updatelargestFrame()
    }
    onColumnsChanged: {
        if (!privateSkipInBatch())
            updatelargestFrame()
    }
    onOverideLargestFrameSizeChanged: {
        if (!overideLargestFrameSize)
            updatelargestFrame()
        modelChanged()
    }

    // Ids -------------------------------------------------------------------

    function getNextID() {
        // The counter is a 32-bit integer and wraps around.
        iDNum = (iDNum + 1) | 0
        if (iDNum === 2000000000)
            console.log("Reached max add remove operations reusing ids")
        return iDNum
    }

    // Elements --------------------------------------------------------------

    function newModeObject(path, rect) {
        const requested = privateToRect(rect)
        const width = requested.width === -1 ? 1 : requested.width
        const height = requested.height === -1 ? 1 : requested.height
        return {
            "name": "Green",
            "colorCode": "green",
            "imageFrame": String(path),
            "objID": getNextID(),
            "frameRect": Qt.rect(requested.x, requested.y, width, height),
            "imageSize": Qt.size(1, 1),
            "imageSheetClippingRect": Qt.rect(requested.x, requested.y, width, height),
            "imageClippingRect": Qt.rect(0, 0, 0, 0),
            "imageTrimRect": Qt.rect(0, 0, width, height),
            "addRect": requested
        }
    }

    function copyModelObject(element) {
        return {
            "name": element.name,
            "colorCode": element.colorCode,
            "imageFrame": element.imageFrame,
            "objID": element.objID,
            "imageSheetClippingRect": privateToRect(element.imageSheetClippingRect),
            "imageClippingRect": privateToRect(element.imageClippingRect),
            "frameRect": privateToRect(element.frameRect),
            "imageSize": privateToSize(element.imageSize),
            "imageTrimRect": privateToRect(element.imageTrimRect)
        }
    }

    // Editing operations ----------------------------------------------------

    function addImages(urls, dropIndex) {
        if (!urls)
            return
        const rects = []
        for (let i = 0; i < urls.length; ++i)
            rects.push(Qt.rect(0, 0, -1, -1))
        addImagesWithRect(urls, dropIndex, rects)
    }

    function addImagesWithRect(urls, dropIndex, rects) {
        if (!urls || !rects || urls.length !== rects.length)
            return
        const wasEmpty = count === 0
        const firstIndex = privateIsInsertionIndex(dropIndex) ? dropIndex : -1
        for (let k = 0; k < urls.length; ++k) {
            privateRecordAdd(newModeObject(urls[k], rects[k]), firstIndex < 0 ? -1 : firstIndex + k)
            if (wasEmpty) {
                noLongerEmpty()
                columns = 1
            }
            added()
        }
    }

    function insertModelObject(modelToInsert, index) {
        insertModelObjects([modelToInsert], index)
    }

    // All records are one command, inserted together at `startIndex` (appended
    // when that is past the end), so pasting many frames costs one layout update.
    function insertModelObjects(modelToInserts, startIndex) {
        if (!modelToInserts || modelToInserts.length === 0)
            return
        const wasEmpty = count === 0
        const records = []
        for (let k = 0; k < modelToInserts.length; ++k)
            records.push(privateCleanRecord(modelToInserts[k]))
        privateRecordInsert(qsTr("Insert Model"), true, function () {
            const elements = []
            for (let k = 0; k < records.length; ++k) {
                const element = root.privateCleanRecord(records[k])
                element.objID = root.getNextID()
                elements.push(element)
            }
            return elements
        }, startIndex)
        if (wasEmpty)
            columns = 1
    }

    // Frames whose picture sizes are known already (an import measures them
    // first): one command and one insertion for all of them.
    function addImagesWithSizes(urls, sizes, dropIndex) {
        if (!urls || !sizes || urls.length !== sizes.length || urls.length === 0)
            return
        const wasEmpty = count === 0
        const elements = []
        for (let k = 0; k < urls.length; ++k) {
            const element = newModeObject(urls[k], Qt.rect(0, 0, -1, -1))
            privateApplyImageSize(element, sizes[k])
            elements.push(element)
        }
        privateRecordInsert(qsTr("Add"), false, function () { return elements },
                            privateIsInsertionIndex(dropIndex) ? dropIndex : -1)
        if (wasEmpty) {
            noLongerEmpty()
            if (!columnsChosen || columns < 1)
                columns = 1
        }
        for (let k = 0; k < elements.length; ++k)
            added()
    }

    // One command for all the frames, whatever their number: one Delete is one
    // undo step, and its time grows with the frames removed, not the document.
    function deleteImages(indexes) {
        if (!indexes || indexes.length === 0)
            return
        privateRecordRemove(indexes)
    }

    function setRect(indexes, rect, rectString) {
        const target = privateToRect(rect)
        const undoActions = []
        const redoActions = []
        for (let k = indexes.length - 1; k >= 0; --k) {
            const index = indexes[k]
            if (index < 0 || index >= count)
                continue
            const current = get(index)[rectString]
            if (current === undefined || current === null)
                continue
            if (current.x === target.x && current.y === target.y && current.width === target.width
                    && current.height === target.height) {
                console.log("Error Could not Set Rect: " + rectString)
                continue
            }
            undoActions.push(privateRestoreRectAction(index, rectString, privateToRect(current)))
            redoActions.push(privateApplyRectAction(index, rectString, target))
        }
        privateRecordArray(qsTr("FrameSet"), undoActions, redoActions)
    }

    function updateRect(index, frameRectToSet, name) {
        if (index < 0 || index >= count)
            return
        const current = get(index)[name]
        if (current === undefined || current === null)
            return
        const width = frameRectToSet.width !== -1 ? frameRectToSet.width : current.width
        const height = frameRectToSet.height !== -1 ? frameRectToSet.height : current.height
        if (current.x !== undefined)
            setProperty(index, name, Qt.rect(current.x, current.y, width, height))
        else
            setProperty(index, name, Qt.size(width, height))
    }

    function updateImageSize(index, size) {
        if (index < 0 || index >= count)
            return
        const known = get(index).imageSize
        // Measured at import already: the tile's report changes nothing.
        if (known && known.width === size.width && known.height === size.height)
            return
        updateRect(index, size, "imageSize")
        // Frames restored by undoing a removal carry no addRect and keep their rectangles.
        const addRect = get(index).addRect
        if (addRect !== undefined && addRect !== null) {
            const width = addRect.width === -1 ? size.width : addRect.width
            const height = addRect.height === -1 ? size.height : addRect.height
            const measured = Qt.size(width, height)
            updateRect(index, measured, "frameRect")
            updateRect(index, measured, "imageSheetClippingRect")
            updateRect(index, measured, "imageTrimRect")
        }
        modelChanged()
    }

    // Whether the frame at `index` still shows the 1 x 1 placeholder of a
    // frame added before its picture was measured: its tile measures it when
    // it first draws, and until then its rectangles are the placeholder's.
    function waitsForImageSize(index) {
        const element = get(index)
        return element.imageSize.width === 1 && element.imageSize.height === 1 && element.addRect !== undefined
                && element.addRect !== null
    }

    // What a size report does to a new element, done before it is inserted.
    function privateApplyImageSize(element, size) {
        element.imageSize = Qt.size(size.width, size.height)
        const addRect = element.addRect
        const width = addRect.width === -1 ? size.width : addRect.width
        const height = addRect.height === -1 ? size.height : addRect.height
        element.frameRect = Qt.rect(element.frameRect.x, element.frameRect.y, width, height)
        element.imageSheetClippingRect = Qt.rect(element.imageSheetClippingRect.x, element.imageSheetClippingRect.y,
                                                 width, height)
        element.imageTrimRect = Qt.rect(element.imageTrimRect.x, element.imageTrimRect.y, width, height)
    }

    function updateFrameClippingRect(index) {
        if (index < 0 || index >= count)
            return
        const element = get(index)
        const sheet = element.imageSheetClippingRect
        const trim = element.imageTrimRect
        const clip = element.imageClippingRect
        setProperty(index, "frameRect", Qt.rect(sheet.x + trim.x + clip.x, sheet.y + trim.y + clip.y,
                                                trim.width + clip.width, trim.height + clip.height))
    }

    // Layout ----------------------------------------------------------------

    function setColumns(column) {
        if (column === undefined || column === null)
            return false
        let value = Number(column)
        // A document with frames needs at least one whole column.
        if (!Number.isInteger(value) || value < 1)
            return false
        if (powerOftwo && validColumns.length > 0 && validColumns.indexOf(value) < 0) {
            const snapped = privateSnapColumns(value)
            if (snapped === undefined) {
                reportInvaildColumnError(column)
                return false
            }
            value = snapped
        }
        columnsChosen = true
        if (value === columns)
            return false
        if (privateAddColumnToUndo)
            privateRecordColumns(value)
        else
            columns = value
        return true
    }

    // The first import into an empty document whose columns the user has not
    // chosen is laid out near square, as the command line lays out its frames:
    // `wanted` columns (ceil(sqrt(frames imported))), as many as there are
    // frames so far while its batches come in. Not an undo step of its own:
    // the layout belongs to the import.
    function layOutFirstImport(wanted) {
        if (columnsChosen || count === 0 || powerOftwo)
            return
        const value = Math.max(1, Math.min(Math.round(wanted), count))
        if (value !== columns)
            columns = value
    }

    function setPowerOfTwo(value) {
        const turningOn = value && !powerOftwo
        privateAddColumnToUndo = false
        // State left by an earlier power-of-two layout that ended without
        // setPowerOfTwo(false) (Clear, trimming, an impossible plan) must not leak in.
        if (turningOn) {
            privateDeltaFromPowerOfTwo = 0
            validColumns = []
        }
        powerOftwo = value
        if (!value) {
            if (privateDeltaFromPowerOfTwo !== 0) {
                const restored = columns + privateDeltaFromPowerOfTwo
                privateDeltaFromPowerOfTwo = 0
                columns = count > 0 ? Math.max(1, restored) : Math.max(0, restored)
            }
            validColumns = []
        }
        if (overideLargestFrameSize && powerOftwo) {
            const plan = Utils.canDoPowerOfTwo(count, cellWidth, cellHeight)
            if (!plan.canDo) {
                validColumns = []
                privateAddColumnToUndo = true
                return false
            }
            privateDeltaFromPowerOfTwo = columns - plan.columns
            columns = plan.columns
            validColumns = plan.validColumns
            updateCellWidth(plan.cellWidth)
            updateCellHeight(plan.cellHeight)
        } else if (overideLargestFrameSize) {
            updateCellWidth(cellWidth)
            updateCellHeight(cellHeight)
        } else {
            updatelargestFrame()
        }
        modelChanged()
        privateAddColumnToUndo = true
        return true
    }

    function updateCellWidth(width) {
        const largest = largestFrameSize.width < 0 ? 0 : largestFrameSize.width
        const candidate = updateCellSize(width, cellWidth, largest, columns)
        if (candidate.valid && (powerOftwo || overideLargestFrameSize)) {
            cellWidth = candidate.value
            updateCanvasSize()
            modelChanged()
        }
        return candidate.valid
    }

    function updateCellHeight(height) {
        const largest = largestFrameSize.height < 0 ? 0 : largestFrameSize.height
        const candidate = updateCellSize(height, cellHeight, largest, rows)
        if (candidate.valid && (powerOftwo || overideLargestFrameSize)) {
            cellHeight = candidate.value
            updateCanvasSize()
            modelChanged()
        }
        return candidate.valid
    }

    function updateCellSize(newCellValue, oldCellValue, largestFrameSizeValue, muitplValue) {
        if (powerOftwo) {
            const value = Math.ceil(Utils.getNextPowerOfTwo(newCellValue * muitplValue) / muitplValue)
            // Without rows or columns there is no sheet to size.
            const valid = isFinite(value) && value !== oldCellValue && value >= largestFrameSizeValue
            return { "value": value, "valid": valid }
        }
        if (overideLargestFrameSize) {
            const valid = newCellValue > 0 && newCellValue >= largestFrameSizeValue
            return { "value": newCellValue, "valid": valid }
        }
        if (oldCellValue !== largestFrameSizeValue) {
            updatelargestFrame()
            modelChanged()
            return { "value": oldCellValue, "valid": true }
        }
        return { "value": oldCellValue, "valid": false }
    }

    function updatelargestFrame() {
        // Locals: every property read inside the loop would be a scope lookup.
        const widths = privateFrameWidths
        const heights = privateFrameHeights
        let largestWidth = -1
        let largestHeight = -1
        for (let i = 0; i < widths.length; ++i) {
            if (widths[i] > largestWidth)
                largestWidth = widths[i]
            if (heights[i] > largestHeight)
                largestHeight = heights[i]
        }
        largestFrameSize = Qt.size(largestWidth, largestHeight)

        if (powerOftwo) {
            let plan = overideLargestFrameSize ? Utils.canDoPowerOfTwo(count, cellWidth, cellHeight)
                                               : Utils.canDoPowerOfTwo(count, largestWidth, largestHeight)
            if (plan.canDo) {
                if (columns !== plan.columns) {
                    validColumns = plan.validColumns
                    const columnsBefore = columns
                    if (plan.validColumns.length > 0 && plan.validColumns.indexOf(columns) >= 0) {
                        const kept = Utils.canPowerOfTwoWithColumn(count, cellWidth, cellHeight, columns)
                        if (kept.canDo)
                            plan = kept
                    }
                    // Only what power of two itself changed is handed back when it is
                    // switched off; columns the user chose among the valid ones stay.
                    privateDeltaFromPowerOfTwo = columnsBefore - plan.columns
                    columns = plan.columns
                }
                largestFrameSize = Qt.size(plan.cellWidth, plan.cellHeight)
            } else {
                powerOftwo = false
                if (count > 0)
                    privateReportError(qsTr("Power Of Two is Not Achievable"),
                                       qsTr("Could not disribute padding and keep final sheet a power of two. Please see padding options on sheet export"))
            }
        }

        if (!overideLargestFrameSize) {
            cellWidth = Math.max(0, Math.ceil(largestFrameSize.width))
            cellHeight = Math.max(0, Math.ceil(largestFrameSize.height))
        }
        updateCanvasSize()
    }

    function updateCanvasSize() {
        const width = Math.max(0, columns * cellWidth + widthPadding)
        const height = Math.max(0, rows * cellHeight + heightPadding)
        if (width === 0 && height === 0)
            powerOftwo = false
        canvasSize = Qt.size(width, height)
    }

    function updateJSON() {
        const entries = []
        const widths = []
        const heights = []
        for (let i = 0; i < count; ++i) {
            entries.push(null)
            widths.push(0)
            heights.push(0)
        }
        privateJsonEntries = entries
        privateFrameWidths = widths
        privateFrameHeights = heights
        for (let i = 0; i < count; ++i)
            privateSetMirror(i, get(i))
        privatePublishJSON()
    }

    function resetToDefaults() {
        columnsChosen = false
        powerOftwo = false
        overideLargestFrameSize = false
        privateDeltaFromPowerOfTwo = 0
        validColumns = []
        clear()
        updatelargestFrame()
        modelChanged()
    }

    // Projects ----------------------------------------------------------------

    // The document as a project keeps it (see CW.saveProject); the frames in
    // the form Copy writes them.
    function documentForm() {
        const frames = []
        for (let i = 0; i < count; ++i)
            frames.push(copyModelObject(get(i)))
        return {
            "columns": columns,
            "cellWidth": cellWidth,
            "cellHeight": cellHeight,
            "customCellSize": overideLargestFrameSize,
            "powerOfTwo": powerOftwo,
            "widthPadding": widthPadding,
            "heightPadding": heightPadding,
            "frames": frames
        }
    }

    // Replaces the document with `form` (as documentForm gives it) as one
    // insertion; the caller starts the undo history afresh.
    function loadDocumentForm(form) {
        resetToDefaults()
        if (form.frames && form.frames.length > 0)
            insertModelObjects(form.frames, 0)
        widthPadding = Math.max(0, Math.round(Number(form.widthPadding) || 0))
        heightPadding = Math.max(0, Math.round(Number(form.heightPadding) || 0))
        const custom = form.customCellSize === true && count > 0
        // The size first: views that show it take it up when the switch turns
        // on (the sidebar's size fields report what they show as they become
        // editable), and must not find the largest frame's size there.
        if (custom) {
            cellWidth = Number(form.cellWidth)
            cellHeight = Number(form.cellHeight)
        }
        overideLargestFrameSize = custom
        privateAddColumnToUndo = false
        if (form.powerOfTwo === true && count > 0)
            setPowerOfTwo(true)
        privateAddColumnToUndo = false
        const wanted = Math.round(Number(form.columns))
        if (count > 0 && wanted >= 1 && (!powerOftwo || validColumns.length === 0 || validColumns.indexOf(wanted) >= 0))
            columns = wanted
        columnsChosen = count > 0
        if (custom && !powerOftwo) {
            cellWidth = Number(form.cellWidth)
            cellHeight = Number(form.cellHeight)
        }
        privateAddColumnToUndo = true
        updateCanvasSize()
        modelChanged()
    }

    // What a user is told of `leftOut` frames that found no room.
    function framesLeftOutText(leftOut) {
        return qsTr("The document is full: it holds at most %1 frames, and %n more were left out.", "", leftOut)
               .arg(mostFrames)
    }

    function reportInvaildColumnError(column) {
        privateReportError(qsTr("Invaild Column From Keep Power"),
                           qsTr("Column ") + column
                           + qsTr(" is not valid with Keep Power Of Two enabled. Please disable Keep Power Of Two. "))
    }

    // Undo records ----------------------------------------------------------

    function privateRecordAdd(element, index) {
        let placedAt = -1
        privateRecord(qsTr("Add"), function () {
            root.privateWithoutRecording(function () {
                if (placedAt >= 0 && placedAt < root.count)
                    root.remove(placedAt)
            })
        }, function () {
            root.privateWithoutRecording(function () {
                placedAt = index >= 0 && index < root.count ? index : root.count
                root.insert(placedAt, element)
                root.privateEnsureColumns()
            })
        })
    }

    // `makeElements` gives the elements each time the command is performed
    // (inserted records take fresh ids every time). Undoing an insertion that
    // leaves the document empty also takes its columns when `emptiedHasNoColumns`,
    // as removing the frames would.
    function privateRecordInsert(text, emptiedHasNoColumns, makeElements, index) {
        let placedAt = -1
        let placed = 0
        privateRecord(text, function () {
            root.privateWithoutRecording(function () {
                if (placedAt < 0 || placedAt + placed > root.count)
                    return
                if (emptiedHasNoColumns && placed === root.count)
                    root.columns = 0
                root.remove(placedAt, placed)
            })
        }, function () {
            const elements = makeElements()
            root.privateWithoutRecording(function () {
                placedAt = index >= 0 && index < root.count ? index : root.count
                placed = elements.length
                root.insert(placedAt, elements)
                root.privateEnsureColumns()
            })
        })
    }

    // Runs `action`, which changes many separate runs of rows, with the
    // per-change upkeep (mirrors, layout, the modelChanged signal) done once
    // afterwards instead of once per run.
    function privateBatch(action) {
        privateBatchDepth += 1
        try {
            action()
        } finally {
            privateBatchDepth -= 1
            if (privateBatchDepth === 0 && privateBatchStale) {
                privateBatchStale = false
                updateJSON()
                privateElementsChanged()
            }
        }
    }

    function privateSkipInBatch() {
        if (privateBatchDepth === 0)
            return false
        privateBatchStale = true
        return true
    }

    // Removes the frames at `indexes` as one command. Removal walks runs of
    // neighbouring indexes from the last, so every run is one model change.
    function privateRecordRemove(indexes) {
        const wanted = indexes.filter(function (index) { return Number.isInteger(index) && index >= 0 && index < root.count })
        if (wanted.length !== indexes.length)
            console.warn("ImageTileModel: no frame to remove at some of " + JSON.stringify(indexes))
        if (wanted.length === 0)
            return
        wanted.sort(function (a, b) { return a - b })
        const runs = []
        for (let k = 0; k < wanted.length; ++k) {
            const last = runs.length > 0 ? runs[runs.length - 1] : null
            if (last && wanted[k] === last.start + last.saved.length)
                last.saved.push(copyModelObject(get(wanted[k])))
            else if (!last || wanted[k] > last.start + last.saved.length - 1)
                runs.push({ "start": wanted[k], "saved": [copyModelObject(get(wanted[k]))] })
        }
        const columnsWhenRecorded = columns
        let removed = false
        let leftEmpty = false
        privateRecord(qsTr("Remove"), function () {
            if (!removed)
                return
            root.privateWithoutRecording(function () {
                root.privateBatch(function () {
                    if (leftEmpty)
                        root.columns = columnsWhenRecorded
                    for (let r = 0; r < runs.length; ++r)
                        root.insert(Math.min(runs[r].start, root.count), runs[r].saved.slice())
                })
            })
        }, function () {
            root.privateWithoutRecording(function () {
                const lastRun = runs[runs.length - 1]
                removed = lastRun.start + lastRun.saved.length <= root.count
                if (!removed)
                    return
                let total = 0
                for (let r = 0; r < runs.length; ++r)
                    total += runs[r].saved.length
                leftEmpty = root.count === total
                root.privateBatch(function () {
                    if (leftEmpty)
                        root.columns = 0
                    for (let r = runs.length - 1; r >= 0; --r)
                        root.remove(runs[r].start, runs[r].saved.length)
                })
            })
        })
    }

    function privateRecordColumns(value) {
        const columnsWhenRecorded = columns
        privateRecord(qsTr("Set Columns To ") + value, function () {
            root.columns = columnsWhenRecorded
        }, function () {
            root.columns = value
        })
    }

    function privateRestoreRectAction(index, rectString, oldRect) {
        return function () {
            if (index >= root.count)
                return
            root.setProperty(index, rectString, oldRect)
            root.updateFrameClippingRect(index)
        }
    }

    function privateApplyRectAction(index, rectString, target) {
        return function () {
            if (index >= root.count)
                return
            const now = root.get(index)[rectString]
            root.setProperty(index, rectString, Qt.rect(target.x !== -1 ? target.x : now.x,
                                                        target.y !== -1 ? target.y : now.y,
                                                        target.width !== -1 ? target.width : now.width,
                                                        target.height !== -1 ? target.height : now.height))
            root.updateFrameClippingRect(index)
        }
    }

    // Without an undo manager the edit is simply performed.
    function privateRecord(text, undoAction, redoAction) {
        if (undoStack)
            undoStack.push(text, undoAction, redoAction)
        else
            redoAction()
    }

    function privateRecordArray(text, undoActions, redoActions) {
        if (undoStack) {
            undoStack.pushArray(text, undoActions, redoActions)
            return
        }
        for (let i = 0; i < redoActions.length; ++i)
            redoActions[i]()
    }

    // Restores the previous switch rather than forcing it on, so nested edits made
    // while recording is already off stay unrecorded.
    function privateWithoutRecording(action) {
        if (!undoStack) {
            action()
            return
        }
        const wasRecording = undoStack.enabled
        undoStack.enabled = false
        try {
            action()
        } finally {
            undoStack.enabled = wasRecording
        }
    }

    // A frame put back into a document whose last removal left it with no columns
    // (redo after undo) would otherwise lie on a sheet with no rows.
    function privateEnsureColumns() {
        if (columns === 0 && count > 0)
            columns = 1
    }

    // Helpers ---------------------------------------------------------------

    function privateIsInsertionIndex(index) {
        return typeof index === "number" && Number.isInteger(index) && index >= 0
    }

    function privateSnapColumns(value) {
        if (value < columns) {
            for (let i = validColumns.length - 1; i >= 0; --i) {
                if (validColumns[i] < value)
                    return validColumns[i]
            }
            return undefined
        }
        for (let i = 0; i < validColumns.length; ++i) {
            if (validColumns[i] > value)
                return validColumns[i]
        }
        return undefined
    }

    // Accepts the engine's rectangle values as well as their JSON form (clipboard).
    // Pasted text is not validated, so a missing or non-numeric part counts as 0
    // rather than failing half-way through an undo group.
    function privateToRect(value) {
        if (value === undefined || value === null)
            return Qt.rect(0, 0, 0, 0)
        return Qt.rect(Number(value.x) || 0, Number(value.y) || 0, Number(value.width) || 0,
                       Number(value.height) || 0)
    }

    function privateToSize(value) {
        if (value === undefined || value === null)
            return Qt.size(0, 0)
        return Qt.size(Number(value.width) || 0, Number(value.height) || 0)
    }

    // A record as the model stores it: rectangles and sizes as values, whatever form
    // they arrived in. addRect is kept only while the record still waits for its image
    // size (the 1 x 1 placeholder): a frame whose size is known already has its final
    // rectangles, and re-deriving them from addRect would undo its trim.
    function privateCleanRecord(record) {
        if (record === undefined || record === null || typeof record !== "object")
            record = {}
        const clean = {
            "name": record.name !== undefined ? String(record.name) : "Green",
            "colorCode": record.colorCode !== undefined ? String(record.colorCode) : "green",
            "imageFrame": String(record.imageFrame),
            "objID": record.objID !== undefined ? Number(record.objID) : 0,
            "frameRect": privateToRect(record.frameRect),
            "imageSize": privateToSize(record.imageSize),
            "imageSheetClippingRect": privateToRect(record.imageSheetClippingRect),
            "imageClippingRect": privateToRect(record.imageClippingRect),
            "imageTrimRect": privateToRect(record.imageTrimRect)
        }
        const waitsForSize = clean.imageSize.width === 1 && clean.imageSize.height === 1
        if (record.addRect !== undefined && record.addRect !== null && waitsForSize)
            clean.addRect = privateToRect(record.addRect)
        return clean
    }

    function privateSetMirror(index, element) {
        const frameRect = element.frameRect
        const imageSize = element.imageSize
        const sheet = element.imageSheetClippingRect
        const clip = element.imageClippingRect
        const trim = element.imageTrimRect
        privateJsonEntries[index] = {
            "version": 1,
            "source": element.imageFrame,
            "frameRect": Qt.rect(frameRect.x, frameRect.y, frameRect.width, frameRect.height),
            "imageSize": Qt.size(imageSize.width, imageSize.height),
            "imageSheetClippingRect": Qt.rect(sheet.x, sheet.y, sheet.width, sheet.height),
            "imageClippingRect": Qt.rect(clip.x, clip.y, clip.width, clip.height),
            "imageTrimRect": Qt.rect(trim.x, trim.y, trim.width, trim.height),
            "id": element.objID
        }
        privateFrameWidths[index] = frameRect.width
        privateFrameHeights[index] = frameRect.height
    }

    // json is the mirror itself, patched in place: copying thousands of entries on
    // every edit costs more in garbage collection than all the rest of the edit.
    function privatePublishJSON() {
        if (json === privateJsonEntries)
            jsonChanged()
        else
            json = privateJsonEntries
    }

    function privateElementsChanged() {
        updatelargestFrame()
        modelChanged()
    }

    function privateReportError(title, description) {
        const error = { "title": title, "description": description, "suggestion": "" }
        if (typeof qApp !== "undefined" && qApp)
            qApp.errorEmitted(error)
        else
            console.warn("Error Emited: " + JSON.stringify(error))
    }
}
