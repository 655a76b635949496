import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

TestCase {
    id: testCase
    name: "ImageTileModel"

    // Stands in for the main window, which documents reach as qApp.
    QtObject {
        id: qApp
        property var errors: []
        signal errorEmitted(var error)
        onErrorEmitted: errors.push(error)
    }

    Component {
        id: undoComponent
        UndoManager {}
    }

    Component {
        id: modelComponent
        ImageTileModel {}
    }

    property var model: null
    property var undoStack: null

    function init() {
        qApp.errors = []
        undoStack = createTemporaryObject(undoComponent, testCase)
        model = createTemporaryObject(modelComponent, testCase)
        model.undoStack = undoStack
    }

    function urls(count, prefix) {
        const list = []
        for (let i = 0; i < count; ++i)
            list.push("file:///frames/" + (prefix || "f") + i + ".png")
        return list
    }

    // Adds whole frames and lets each report an image of the given size, as its tile does.
    function addSized(count, width, height) {
        const first = model.count
        model.addImages(urls(count, "s" + first + "_"), -1)
        for (let i = first; i < model.count; ++i)
            model.updateImageSize(i, Qt.size(width, height))
    }

    function compareRect(actual, x, y, width, height, what) {
        compare(Qt.rect(actual.x, actual.y, actual.width, actual.height), Qt.rect(x, y, width, height), what)
    }

    function test_ids() {
        model.addImages(urls(1), -1)
        compare(model.get(0).objID, -1999999999)
        const record = JSON.parse(JSON.stringify(model.get(0)))
        model.insertModelObjects([record], 1)
        model.insertModelObjects([record], 2)
        compare(model.count, 3)
        verify(model.get(1).objID !== model.get(2).objID)
        verify(model.get(1).objID !== model.get(0).objID)
    }

    function test_idCounterWraps() {
        model.iDNum = 1999999999
        compare(model.getNextID(), 2000000000)
        model.iDNum = 2147483647
        compare(model.getNextID(), -2147483648)
    }

    function test_newFrameValues() {
        model.addImagesWithRect(["file:///sheet.png"], -1, [Qt.rect(64, 0, 32, -1)])
        const e = model.get(0)
        compare(e.name, "Green")
        compare(e.colorCode, "green")
        compare(e.imageFrame, "file:///sheet.png")
        compareRect(e.frameRect, 64, 0, 32, 1, "frameRect")
        compareRect(e.imageSheetClippingRect, 64, 0, 32, 1, "sheet rect")
        compareRect(e.imageClippingRect, 0, 0, 0, 0, "clipping rect")
        compareRect(e.imageTrimRect, 0, 0, 32, 1, "trim rect")
        compareRect(e.addRect, 64, 0, 32, -1, "add rect")
        compare(Qt.size(e.imageSize.width, e.imageSize.height), Qt.size(1, 1))
    }

    function test_addImagesWithRectRefusesMismatchedLists() {
        model.addImagesWithRect(urls(2), -1, [Qt.rect(0, 0, -1, -1)])
        compare(model.count, 0)
        compare(undoStack.undoAllowed, false)
    }

    function test_columnsFollowAddRemoveAndUndo() {
        const addedSpy = createTemporaryQmlObject("import QtTest 1.15; SignalSpy { signalName: 'added' }", testCase)
        const emptySpy = createTemporaryQmlObject("import QtTest 1.15; SignalSpy { signalName: 'noLongerEmpty' }",
                                                  testCase)
        addedSpy.target = model
        emptySpy.target = model
        model.addImages(urls(3), -1)
        compare(addedSpy.count, 3)
        verify(emptySpy.count > 0)
        compare(model.columns, 1)
        compare(model.rows, 3)
        compare(undoStack.undoText, "Add")
        model.deleteImages([2])
        model.deleteImages([1])
        compare(model.columns, 1)
        model.deleteImages([0])
        compare(model.count, 0)
        compare(model.columns, 0)
        compare(model.rows, 0)
        compare(undoStack.undoText, "Remove")
        undoStack.undo()
        compare(model.count, 1)
        compare(model.columns, 1)
        compare(model.rows, 1)
    }

    // Callers append; an index inside the document places the new frames there.
    function test_addAtDropIndex() {
        model.addImages(["file:///a.png", "file:///b.png"], null)
        model.addImages(["file:///x.png", "file:///y.png"], 1)
        compare([0, 1, 2, 3].map(i => model.get(i).imageFrame),
                ["file:///a.png", "file:///x.png", "file:///y.png", "file:///b.png"])
        undoStack.undo()
        undoStack.undo()
        compare([0, 1].map(i => model.get(i).imageFrame), ["file:///a.png", "file:///b.png"])
    }

    // The grid re-reads its tiles and the properties panel its fields on modelChanged.
    function test_viewsAreToldOfChanges_data() {
        return [
            { tag: "add", edit: function (m) { m.addImages(["file:///n.png"], -1) } },
            { tag: "remove", edit: function (m) { m.deleteImages([0]) } },
            { tag: "image size", edit: function (m) { m.updateImageSize(0, Qt.size(5, 5)) } },
            { tag: "trim", edit: function (m) { m.setRect([0], Qt.rect(1, 1, 2, 2), "imageTrimRect") } },
            { tag: "power of two", edit: function (m) { m.setPowerOfTwo(true) } },
            { tag: "custom size", edit: function (m) { m.overideLargestFrameSize = true } },
            { tag: "clear", edit: function (m) { m.resetToDefaults() } }
        ]
    }

    function test_viewsAreToldOfChanges(data) {
        addSized(2, 30, 20)
        const spy = createTemporaryQmlObject("import QtTest 1.15; SignalSpy { signalName: 'modelChanged' }", testCase)
        spy.target = model
        data.edit(model)
        verify(spy.count > 0)
    }

    function test_noLongerEmptyOnlyFromEmpty() {
        const spy = createTemporaryQmlObject("import QtTest 1.15; SignalSpy { signalName: 'noLongerEmpty' }", testCase)
        spy.target = model
        model.addImages(urls(1), -1)
        compare(spy.count, 1)
        model.addImages(urls(2, "more"), -1)
        compare(spy.count, 1)
    }

    // Without an undo manager the edits are still carried out.
    function test_editsWithoutUndoManager() {
        model.undoStack = null
        model.addImages(urls(3), -1)
        model.deleteImages([1])
        verify(model.setColumns(2))
        model.setRect([0], Qt.rect(0, 0, 4, 4), "imageTrimRect")
        compare(model.count, 2)
        compare(model.columns, 2)
        compare(model.get(0).frameRect.width, 4)
        compare(undoStack.undoAllowed, false)
    }

    // However many frames, and in however many runs, a removal is one command.
    function test_removeSeveralIsOneCommand_data() {
        return [
            { tag: "scattered", remove: [0, 2, 4], left: [1, 3] },
            { tag: "one run", remove: [1, 2, 3], left: [0, 4] },
            { tag: "unsorted with a repeat", remove: [4, 0, 4, 1], left: [2, 3] },
            { tag: "all", remove: [0, 1, 2, 3, 4], left: [] }
        ]
    }

    function test_removeSeveralIsOneCommand(data) {
        model.addImages(urls(5), -1)
        const ids = []
        for (let i = 0; i < 5; ++i)
            ids.push(model.get(i).objID)
        model.deleteImages(data.remove)
        const idsNow = function () {
            const now = []
            for (let i = 0; i < model.count; ++i)
                now.push(model.get(i).objID)
            return now
        }
        compare(idsNow(), data.left.map(function (i) { return ids[i] }))
        compare(model.columns, data.left.length > 0 ? 1 : 0)
        compare(undoStack.undoText, "Remove")
        undoStack.undo()
        compare(idsNow(), ids)
        compare(model.columns, 1)
        compare(undoStack.undoText, "Add")
        undoStack.redo()
        compare(idsNow(), data.left.map(function (i) { return ids[i] }))
    }

    // A restored frame has no add rectangle, so its later size report keeps its trim.
    function test_undoneRemovalKeepsRectangles() {
        addSized(2, 100, 80)
        model.setRect([1], Qt.rect(10, 10, 50, 40), "imageTrimRect")
        model.deleteImages([1])
        undoStack.undo()
        compare(model.get(1).addRect, undefined)
        model.updateImageSize(1, Qt.size(100, 80))
        compareRect(model.get(1).imageTrimRect, 10, 10, 50, 40, "trim kept")
        compare(model.get(1).frameRect.width, 50)
    }

    function test_insertModel() {
        model.addImages(urls(2), -1)
        const record = JSON.parse(JSON.stringify(model.get(0)))
        model.insertModelObject(record, 1)
        compare(undoStack.undoText, "Insert Model")
        compare(model.count, 3)
        compare(model.get(1).imageFrame, record.imageFrame)
        compareRect(model.get(1).frameRect, record.frameRect.x, record.frameRect.y,
                    record.frameRect.width, record.frameRect.height, "rect from its JSON form")
        const firstId = model.get(1).objID
        undoStack.undo()
        compare(model.count, 2)
        compare(undoStack.undoText, "Add", "the removal made by undo is not recorded")
        undoStack.redo()
        verify(model.get(1).objID !== firstId, "a redone insert takes a fresh id")
        // An index beyond the end appends.
        model.insertModelObject(record, 99)
        compare(model.count, 4)
        undoStack.undo()
        compare(model.count, 3)
    }

    function test_pastedFramesKeepTheirRectangles_data() {
        return [
            { tag: "trimmed frame", sizeKnown: true, trimWidth: 20 },
            { tag: "frame still loading", sizeKnown: false, trimWidth: 100 }
        ]
    }

    // A pasted frame's tile reports its image size again; only a frame copied before
    // its size was known takes its rectangles from that report.
    function test_pastedFramesKeepTheirRectangles(data) {
        model.addImages(["file:///a.png"], -1)
        if (data.sizeKnown) {
            model.updateImageSize(0, Qt.size(100, 80))
            model.setRect([0], Qt.rect(10, 10, 20, 30), "imageTrimRect")
        }
        const record = JSON.parse(JSON.stringify(model.get(0)))
        model.insertModelObjects([record], 1)
        model.updateImageSize(1, Qt.size(100, 80))
        compare(model.get(1).imageTrimRect.width, data.trimWidth)
        compare(model.get(1).imageSize.width, 100)
    }

    function test_pasteOfUnexpectedRecords() {
        model.addImages(["file:///a.png"], -1)
        undoStack.beginGroup("Paste")
        model.insertModelObjects([{ imageFrame: "file:///b.png" }, 42], 0)
        undoStack.endGroup()
        compare(model.count, 3)
        compare(model.get(0).imageFrame, "file:///b.png")
        compare(model.get(0).frameRect.width, 0)
        compare(undoStack.isCreatingGroup, false)
        undoStack.undo()
        compare(model.count, 1)
    }

    function test_pasteGroupIntoEmptyDocument() {
        const records = [
            { imageFrame: "file:///a.png", frameRect: { x: 0, y: 0, width: 10, height: 20 },
                imageSize: { width: 10, height: 20 }, imageSheetClippingRect: { x: 0, y: 0, width: 10, height: 20 },
                imageClippingRect: { x: 0, y: 0, width: 0, height: 0 },
                imageTrimRect: { x: 0, y: 0, width: 10, height: 20 } },
            { imageFrame: "file:///b.png", frameRect: { x: 0, y: 0, width: 30, height: 5 },
                imageSize: { width: 30, height: 5 }, imageSheetClippingRect: { x: 0, y: 0, width: 30, height: 5 },
                imageClippingRect: { x: 0, y: 0, width: 0, height: 0 },
                imageTrimRect: { x: 0, y: 0, width: 30, height: 5 } }
        ]
        undoStack.beginGroup("Paste")
        model.insertModelObjects(records, 0)
        compare(model.count, 0, "collected, not yet performed")
        undoStack.endGroup()
        compare(model.count, 2)
        compare(model.columns, 1)
        compare(Qt.size(model.cellWidth, model.cellHeight), Qt.size(30, 20))
        compare(Qt.size(model.canvasSize.width, model.canvasSize.height), Qt.size(30, 40))
        undoStack.undo()
        compare(model.count, 0)
        compare(undoStack.undoAllowed, false)
        undoStack.redo()
        compare(model.count, 2)
        compare(model.columns, 1, "frames pasted again lie on a sheet with a column")
        compare(model.rows, 2)
    }

    // Slicing: the cells are appended, the sheet frame removed and a one-column
    // document takes the slice's columns, all performed when the group closes.
    function test_sliceGroup() {
        model.addImages(["file:///sheet.png"], -1)
        model.updateImageSize(0, Qt.size(256, 64))
        const sheetId = model.get(0).objID
        undoStack.beginGroup("Slice")
        for (let c = 0; c < 4; ++c)
            model.addImagesWithRect(["file:///sheet.png"], -1, [Qt.rect(c * 64, 0, 64, 64)])
        model.deleteImages([0])
        if (model.columns === 1)
            model.setColumns(4)
        undoStack.endGroup()
        compare(model.count, 4)
        compare(model.columns, 4)
        for (let i = 0; i < 4; ++i)
            compareRect(model.get(i).imageSheetClippingRect, i * 64, 0, 64, 64, "cell " + i)
        compare(undoStack.undoText, "Slice")
        undoStack.undo()
        compare(model.count, 1)
        compare(model.get(0).objID, sheetId)
        compare(model.columns, 1)
        compare(Qt.size(model.canvasSize.width, model.canvasSize.height), Qt.size(256, 64))
    }

    function test_importGroupPerformsAtOnce() {
        undoStack.autoCallRedoGroup = true
        undoStack.beginGroup("Import Images")
        model.addImages(["file:///1.png"], -1)
        compare(model.count, 1)
        model.addImages(["file:///2.png"], -1)
        undoStack.endGroup()
        undoStack.autoCallRedoGroup = false
        compare(model.count, 2)
        compare(undoStack.undoText, "Import Images")
        undoStack.undo()
        compare(model.count, 0)
        undoStack.redo()
        compare(model.count, 2)
        compare(model.get(1).imageFrame, "file:///2.png")
    }

    function test_imageSizeArrival_data() {
        return [
            { tag: "whole image", add: Qt.rect(0, 0, -1, -1), size: Qt.size(120, 90),
                frame: Qt.rect(0, 0, 120, 90), sheet: Qt.rect(0, 0, 120, 90), trim: Qt.rect(0, 0, 120, 90) },
            { tag: "slice of a sheet", add: Qt.rect(64, 0, 32, 32), size: Qt.size(256, 32),
                frame: Qt.rect(64, 0, 32, 32), sheet: Qt.rect(64, 0, 32, 32), trim: Qt.rect(0, 0, 32, 32) },
            { tag: "full height of a column", add: Qt.rect(10, 0, 20, -1), size: Qt.size(40, 70),
                frame: Qt.rect(10, 0, 20, 70), sheet: Qt.rect(10, 0, 20, 70), trim: Qt.rect(0, 0, 20, 70) }
        ]
    }

    function test_imageSizeArrival(data) {
        model.addImagesWithRect(["file:///img.png"], -1, [data.add])
        model.updateImageSize(0, data.size)
        const e = model.get(0)
        compare(Qt.size(e.imageSize.width, e.imageSize.height), data.size)
        compareRect(e.frameRect, data.frame.x, data.frame.y, data.frame.width, data.frame.height, "frameRect")
        compareRect(e.imageSheetClippingRect, data.sheet.x, data.sheet.y, data.sheet.width, data.sheet.height,
                    "sheet")
        compareRect(e.imageTrimRect, data.trim.x, data.trim.y, data.trim.width, data.trim.height, "trim")
        compare(model.json[0].frameRect.width, data.frame.width)
        compare(model.cellWidth, data.frame.width)
    }

    function test_trimAfterSlice() {
        model.addImagesWithRect(["file:///sheet.png"], -1, [Qt.rect(64, 0, 32, 32)])
        model.updateImageSize(0, Qt.size(256, 32))
        model.setRect([0], Qt.rect(68, 2, 20, 28), "imageTrimRect")
        compare(undoStack.undoText, "FrameSet")
        compareRect(model.get(0).imageTrimRect, 68, 2, 20, 28, "trim")
        compare(model.get(0).frameRect.width, 20)
        compare(model.get(0).frameRect.height, 28)
        compare(Qt.size(model.cellWidth, model.cellHeight), Qt.size(20, 28))
        undoStack.undo()
        compareRect(model.get(0).imageTrimRect, 0, 0, 32, 32, "trim restored")
        compare(model.get(0).frameRect.width, 32)
        compare(model.cellWidth, 32)
    }

    function test_setRectSeveralIsOneCommand() {
        addSized(3, 50, 50)
        model.setRect([0, 1, 2], Qt.rect(-1, -1, 10, 20), "imageTrimRect")
        for (let i = 0; i < 3; ++i)
            compareRect(model.get(i).imageTrimRect, 0, 0, 10, 20, "frame " + i)
        compare(Qt.size(model.cellWidth, model.cellHeight), Qt.size(10, 20))
        undoStack.undo()
        compare(undoStack.undoText, "Add")
        for (let i = 0; i < 3; ++i)
            compareRect(model.get(i).imageTrimRect, 0, 0, 50, 50, "frame " + i + " restored")
    }

    function test_setRectToCurrentValueIsSkipped() {
        addSized(2, 50, 50)
        model.setRect([0], Qt.rect(5, 5, 10, 10), "imageTrimRect")
        const jsonBefore = JSON.stringify(model.json)
        model.setRect([0], Qt.rect(5, 5, 10, 10), "imageTrimRect")
        compare(JSON.stringify(model.json), jsonBefore)
        // Still one command, with nothing in it.
        compare(undoStack.undoText, "FrameSet")
        undoStack.undo()
        compareRect(model.get(0).imageTrimRect, 5, 5, 10, 10, "the empty command changes nothing")
    }

    function test_jsonForm() {
        model.addImagesWithRect(["file:///a.png"], -1, [Qt.rect(8, 4, 16, 12)])
        const entry = model.json[0]
        compare(Object.keys(entry).sort(), ["frameRect", "id", "imageClippingRect", "imageSheetClippingRect",
                                            "imageSize", "imageTrimRect", "source", "version"])
        compare(entry.version, 1)
        compare(entry.source, "file:///a.png")
        compare(entry.id, model.get(0).objID)
        compareRect(entry.frameRect, 8, 4, 16, 12, "frameRect")
        compareRect(entry.imageTrimRect, 0, 0, 16, 12, "trim")
        const jsonSpy = createTemporaryQmlObject("import QtTest 1.15; SignalSpy { signalName: 'jsonChanged' }",
                                                 testCase)
        jsonSpy.target = model
        model.updateImageSize(0, Qt.size(64, 64))
        verify(jsonSpy.count > 0, "bindings on json see the change")
        compare(model.json[0].imageSize.width, 64)
        model.addImages(["file:///b.png", "file:///c.png"], -1)
        model.move(0, 2, 1)
        model.updateJSON()
        compare(model.json.map(e => e.source), ["file:///b.png", "file:///c.png", "file:///a.png"])
    }

    function test_setColumns() {
        addSized(5, 10, 10)
        verify(model.setColumns(2))
        compare(undoStack.undoText, "Set Columns To 2")
        compare(model.rows, 3)
        compare(Qt.size(model.canvasSize.width, model.canvasSize.height), Qt.size(20, 30))
        verify(!model.setColumns(2), "same value")
        verify(!model.setColumns(0), "a document needs a column")
        verify(!model.setColumns(undefined))
        compare(model.columns, 2)
        undoStack.undo()
        compare(model.columns, 1)
        compare(qApp.errors.length, 0)
    }

    function test_powerOfTwoWithFiveFrames() {
        addSized(5, 30, 20)
        verify(model.setPowerOfTwo(true))
        compare(model.columns, 4)
        compare(Qt.size(model.cellWidth, model.cellHeight), Qt.size(32, 32))
        compare(Qt.size(model.canvasSize.width, model.canvasSize.height), Qt.size(128, 64))
        compare(model.validColumns, [4])
        compare(model.validColumnsMin, 4)
        compare(model.validColumnsMax, 4)
        compare(undoStack.undoText, "Add", "switching is not recorded")
    }

    function test_invalidColumnWithPowerOfTwo_data() {
        return [{ tag: "3", column: 3 }, { tag: "5", column: 5 }]
    }

    function test_invalidColumnWithPowerOfTwo(data) {
        addSized(5, 30, 20)
        model.setPowerOfTwo(true)
        verify(!model.setColumns(data.column))
        compare(model.columns, 4)
        compare(qApp.errors.length, 1)
        compare(qApp.errors[0].title, "Invaild Column From Keep Power")
        compare(qApp.errors[0].description, "Column " + data.column
                + " is not valid with Keep Power Of Two enabled. Please disable Keep Power Of Two. ")
        compare(qApp.errors[0].suggestion, "")
    }

    function test_columnSnapping() {
        addSized(8, 100, 50)
        verify(model.setColumns(4))
        verify(model.setPowerOfTwo(true))
        compare(model.validColumns, [1, 2, 4, 8])
        compare(model.columns, 4)
        compare(Qt.size(model.cellWidth, model.cellHeight), Qt.size(128, 64))
        verify(model.setColumns(3))
        compare(model.columns, 2)
        verify(model.setColumns(3))
        compare(model.columns, 4)
        verify(model.setColumns(5))
        compare(model.columns, 8)
        compare(undoStack.undoText, "Set Columns To 8")
        compare(Qt.size(model.canvasSize.width, model.canvasSize.height), Qt.size(1024, 64))
        compare(qApp.errors.length, 0)
    }

    function test_powerOfTwoFollowsFrameCount() {
        addSized(3, 30, 20)
        model.setPowerOfTwo(true)
        compare(model.columns, 2)
        compare(Qt.size(model.canvasSize.width, model.canvasSize.height), Qt.size(64, 64))
        addSized(2, 30, 20)
        compare(model.powerOftwo, true)
        compare(model.columns, 4)
        compare(model.validColumns, [4])
        compare(Qt.size(model.canvasSize.width, model.canvasSize.height), Qt.size(128, 64))
        undoStack.undo()
        compare(model.count, 4)
        compare(Qt.size(model.canvasSize.width, model.canvasSize.height), Qt.size(128, 32))
        compare(qApp.errors.length, 0)
    }

    function test_powerOfTwoWithCustomSize() {
        addSized(5, 30, 20)
        model.overideLargestFrameSize = true
        verify(model.updateCellWidth(40))
        verify(model.updateCellHeight(40))
        verify(model.setPowerOfTwo(true))
        compare(model.columns, 4)
        compare(Qt.size(model.cellWidth, model.cellHeight), Qt.size(64, 64))
        compare(Qt.size(model.canvasSize.width, model.canvasSize.height), Qt.size(256, 128))
        verify(model.setPowerOfTwo(false))
        compare(model.columns, 1)
        compare(Qt.size(model.cellWidth, model.cellHeight), Qt.size(64, 64), "the custom size stays")
        compare(Qt.size(model.canvasSize.width, model.canvasSize.height), Qt.size(64, 320))
    }

    function test_switchingOffRestoresColumns() {
        addSized(5, 30, 20)
        model.setColumns(3)
        model.setPowerOfTwo(true)
        compare(model.columns, 4)
        verify(model.setPowerOfTwo(false))
        compare(model.columns, 3)
        compare(model.validColumns, [])
        compare(Qt.size(model.cellWidth, model.cellHeight), Qt.size(30, 20))
    }

    // Columns the user picks among the valid ones are the user's own: switching off keeps them.
    function test_switchingOffKeepsColumnsChosenWhileOn() {
        addSized(8, 100, 50)
        model.setColumns(3)
        model.setPowerOfTwo(true)
        compare(model.columns, 1)
        model.setColumns(4)
        compare(model.columns, 4)
        model.setPowerOfTwo(false)
        compare(model.columns, 4)
    }

    function test_earlierPowerOfTwoLayoutIsForgotten_data() {
        return [
            { tag: "after Clear", clear: true, frames: 8, width: 100, height: 50, columns: 1 },
            // Trimming switches power of two off directly, leaving the columns it chose.
            { tag: "after a direct switch-off", clear: false, frames: 5, width: 30, height: 20, columns: 4 }
        ]
    }

    function test_earlierPowerOfTwoLayoutIsForgotten(data) {
        addSized(5, 30, 20)
        model.setPowerOfTwo(true)
        compare(model.columns, 4)
        if (data.clear) {
            model.resetToDefaults()
            compare(model.count, 0)
            compare(model.powerOftwo, false)
            addSized(data.frames, data.width, data.height)
        } else {
            model.powerOftwo = false
        }
        model.setPowerOfTwo(true)
        compare(model.columns, data.columns)
        model.setPowerOfTwo(false)
        compare(model.columns, data.columns, "no columns handed back from the earlier layout")
    }

    function test_powerOfTwoNotAchievable() {
        model.addImagesWithRect(urls(2), -1, [Qt.rect(0, 0, 0.5, 64.5), Qt.rect(0, 0, 0.5, 64.5)])
        model.setPowerOfTwo(true)
        compare(model.powerOftwo, false)
        compare(qApp.errors.length, 1)
        compare(qApp.errors[0].title, "Power Of Two is Not Achievable")
        compare(qApp.errors[0].description, "Could not disribute padding and keep final sheet a power of two."
                + " Please see padding options on sheet export")
        compare(qApp.errors[0].suggestion, "")
    }

    function test_emptyDocument() {
        compare(model.count, 0)
        compare(model.json, [])
        compare(Qt.size(model.canvasSize.width, model.canvasSize.height), Qt.size(0, 0))
        compare(Qt.size(model.largestFrameSize.width, model.largestFrameSize.height), Qt.size(-1, -1))
        compare(model.validColumnsMin, 1)
        compare(model.validColumnsMax, 0)
        model.setPowerOfTwo(true)
        compare(model.powerOftwo, false)
        compare(qApp.errors.length, 0)
    }

    function test_customCellSize_data() {
        return [
            { tag: "zero", width: 0, accepted: false, cell: 40 },
            { tag: "below the largest frame", width: 39, accepted: false, cell: 40 },
            { tag: "the largest frame", width: 40, accepted: true, cell: 40 },
            { tag: "wider", width: 64, accepted: true, cell: 64 }
        ]
    }

    function test_customCellSize(data) {
        addSized(3, 40, 30)
        model.overideLargestFrameSize = true
        compare(model.updateCellWidth(data.width), data.accepted)
        compare(model.cellWidth, data.cell)
        compare(model.canvasSize.width, data.cell)
    }

    function test_customSizeOffFollowsLargestFrame() {
        addSized(3, 40, 30)
        model.overideLargestFrameSize = true
        model.updateCellWidth(100)
        model.updateCellHeight(50)
        compare(Qt.size(model.canvasSize.width, model.canvasSize.height), Qt.size(100, 150))
        model.overideLargestFrameSize = false
        compare(Qt.size(model.cellWidth, model.cellHeight), Qt.size(40, 30))
        verify(!model.updateCellWidth(100), "without custom size the cell follows the frames")
    }

    function test_powerOfTwoCellSizes() {
        addSized(5, 30, 20)
        model.setPowerOfTwo(true)
        compare(model.columns, 4)
        // 40 x 4 columns = 160 -> 256 / 4 = 64.
        verify(model.updateCellWidth(40))
        compare(model.cellWidth, 64)
        compare(model.canvasSize.width, 256)
        verify(!model.updateCellWidth(64), "unchanged")
        verify(!model.updateCellWidth(10), "below the power-of-two cell")
    }

    function test_resetToDefaults() {
        addSized(4, 30, 20)
        model.setColumns(2)
        model.overideLargestFrameSize = true
        const lastId = model.iDNum
        model.resetToDefaults()
        compare(model.count, 0)
        compare(model.json, [])
        compare(model.overideLargestFrameSize, false)
        compare(model.columns, 2)
        compare(Qt.size(model.canvasSize.width, model.canvasSize.height), Qt.size(0, 0))
        model.addImages(urls(1), -1)
        compare(model.columns, 1)
        compare(model.get(0).objID, lastId + 1)
    }
}
