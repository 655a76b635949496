import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// Long seeded sequences of edits, undos and redos, checked after every step against
// a plain model of the document written here from the editing rules.
TestCase {
    id: testCase
    name: "ImageTileModelRandom"

    Component {
        id: undoComponent
        UndoManager {}
    }

    Component {
        id: modelComponent
        ImageTileModel {}
    }

    // Small fast generator, so every failure can be replayed from its seed.
    function makeRandom(seed) {
        let state = seed >>> 0
        return function () {
            state = (state + 0x6D2B79F5) >>> 0
            let t = state
            t = Math.imul(t ^ (t >>> 15), t | 1)
            t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
            return ((t ^ (t >>> 14)) >>> 0) / 4294967296
        }
    }

    // The plain model ---------------------------------------------------------

    function rect(x, y, width, height) {
        return { x: x, y: y, width: width, height: height }
    }

    function copyRect(r) {
        return rect(r.x, r.y, r.width, r.height)
    }

    function copyFrame(f) {
        return {
            source: f.source, id: f.id, frame: copyRect(f.frame), size: { width: f.size.width, height: f.size.height },
            sheet: copyRect(f.sheet), clip: copyRect(f.clip), trim: copyRect(f.trim),
            add: f.add ? copyRect(f.add) : null
        }
    }

    function createPlain() {
        return { frames: [], columns: 0, lastId: -2000000000, history: [], index: -1,
            groupOpen: false, groupCalls: false, groupText: "", groupUndo: [], groupRedo: [] }
    }

    function plainNextId(p) {
        p.lastId += 1
        return p.lastId
    }

    function plainRecord(p, text, undo, redo) {
        if (p.groupOpen) {
            p.groupUndo.push(undo)
            p.groupRedo.push(redo)
            if (p.groupCalls)
                redo()
            return
        }
        p.history.splice(p.index + 1)
        p.history.push({ text: text, undo: undo, redo: redo })
        p.index = p.history.length - 1
        redo()
    }

    function plainEndGroup(p) {
        p.groupOpen = false
        const undos = p.groupUndo.slice()
        const redos = p.groupRedo.slice()
        p.history.splice(p.index + 1)
        p.history.push({ text: p.groupText,
            undo: function () { for (let i = undos.length - 1; i >= 0; --i) undos[i]() },
            redo: function () { for (let i = 0; i < redos.length; ++i) redos[i]() } })
        p.index = p.history.length - 1
        if (!p.groupCalls)
            p.history[p.index].redo()
    }

    function plainUndo(p) {
        if (p.index < 0)
            return
        p.history[p.index].undo()
        p.index -= 1
    }

    function plainRedo(p) {
        if (p.index >= p.history.length - 1)
            return
        p.index += 1
        p.history[p.index].redo()
    }

    function plainPlaceFrame(p, frame, index) {
        const at = index >= 0 && index < p.frames.length ? index : p.frames.length
        p.frames.splice(at, 0, copyFrame(frame))
        // A document that gains frames while it has no columns starts with one.
        if (p.columns === 0)
            p.columns = 1
        return at
    }

    function plainRemoveCommand(p, index) {
        const saved = copyFrame(p.frames[index])
        saved.add = null
        const columnsWhenRecorded = p.columns
        let leftEmpty = false
        return {
            undo: function () {
                if (leftEmpty)
                    p.columns = columnsWhenRecorded
                p.frames.splice(Math.min(index, p.frames.length), 0, copyFrame(saved))
            },
            redo: function () {
                leftEmpty = p.frames.length === 1
                if (leftEmpty)
                    p.columns = 0
                p.frames.splice(index, 1)
            }
        }
    }

    function plainAdd(p, source, add) {
        const wasEmpty = p.frames.length === 0
        const width = add.width === -1 ? 1 : add.width
        const height = add.height === -1 ? 1 : add.height
        const frame = { source: source, id: plainNextId(p), frame: rect(add.x, add.y, width, height),
            size: { width: 1, height: 1 }, sheet: rect(add.x, add.y, width, height), clip: rect(0, 0, 0, 0),
            trim: rect(0, 0, width, height), add: copyRect(add) }
        let at = -1
        plainRecord(p, "Add", function () { p.frames.splice(at, 1) },
                    function () { at = plainPlaceFrame(p, frame, -1) })
        if (wasEmpty)
            p.columns = 1
    }

    // All records are one command, inserted together; undoing it takes them out
    // again, and a document left empty has no columns.
    function plainInsert(p, records, startIndex) {
        const wasEmpty = p.frames.length === 0
        const prepared = records.map(function (original) {
            const record = copyFrame(original)
            // Only a frame still waiting for its image size keeps the rectangle it was added with.
            if (record.size.width !== 1 || record.size.height !== 1)
                record.add = null
            return record
        })
        let at = -1
        plainRecord(p, "Insert Model", function () {
            p.frames.splice(at, prepared.length)
            if (p.frames.length === 0)
                p.columns = 0
        }, function () {
            at = startIndex >= 0 && startIndex < p.frames.length ? startIndex : p.frames.length
            for (let k = 0; k < prepared.length; ++k) {
                prepared[k].id = plainNextId(p)
                plainPlaceFrame(p, prepared[k], at + k)
            }
        })
        if (wasEmpty && records.length > 0)
            p.columns = 1
    }

    // One command for all the frames removed together.
    function plainDelete(p, indexes) {
        const sorted = indexes.slice().sort(function (a, b) { return a - b })
            .filter(function (index, k, all) { return k === 0 || all[k - 1] !== index })
        const saved = sorted.map(function (index) {
            const frame = copyFrame(p.frames[index])
            frame.add = null
            return frame
        })
        const columnsWhenRecorded = p.columns
        let leftEmpty = false
        plainRecord(p, "Remove", function () {
            if (leftEmpty)
                p.columns = columnsWhenRecorded
            for (let k = 0; k < sorted.length; ++k)
                p.frames.splice(Math.min(sorted[k], p.frames.length), 0, copyFrame(saved[k]))
        }, function () {
            leftEmpty = p.frames.length === sorted.length
            if (leftEmpty)
                p.columns = 0
            for (let k = sorted.length - 1; k >= 0; --k)
                p.frames.splice(sorted[k], 1)
        })
    }

    function plainUpdateFrameRect(f) {
        f.frame = rect(f.sheet.x + f.trim.x + f.clip.x, f.sheet.y + f.trim.y + f.clip.y,
                       f.trim.width + f.clip.width, f.trim.height + f.clip.height)
    }

    function plainSetTrim(p, indexes, target) {
        const undos = []
        const redos = []
        for (let k = indexes.length - 1; k >= 0; --k) {
            const index = indexes[k]
            const current = p.frames[index].trim
            if (current.x === target.x && current.y === target.y && current.width === target.width
                    && current.height === target.height)
                continue
            const old = copyRect(current)
            undos.push(function () {
                p.frames[index].trim = copyRect(old)
                plainUpdateFrameRect(p.frames[index])
            })
            redos.push(function () {
                const now = p.frames[index].trim
                p.frames[index].trim = rect(target.x !== -1 ? target.x : now.x, target.y !== -1 ? target.y : now.y,
                                            target.width !== -1 ? target.width : now.width,
                                            target.height !== -1 ? target.height : now.height)
                plainUpdateFrameRect(p.frames[index])
            })
        }
        plainRecord(p, "FrameSet", function () { for (let i = undos.length - 1; i >= 0; --i) undos[i]() },
                    function () { for (let i = 0; i < redos.length; ++i) redos[i]() })
    }

    function plainSetColumns(p, value) {
        if (value === p.columns)
            return false
        const old = p.columns
        plainRecord(p, "Set Columns To " + value, function () { p.columns = old }, function () { p.columns = value })
        return true
    }

    function plainImageSize(p, index, size) {
        const f = p.frames[index]
        f.size = { width: size.width, height: size.height }
        if (!f.add)
            return
        const width = f.add.width === -1 ? size.width : f.add.width
        const height = f.add.height === -1 ? size.height : f.add.height
        f.frame.width = width
        f.frame.height = height
        f.sheet.width = width
        f.sheet.height = height
        f.trim.width = width
        f.trim.height = height
    }

    function plainLayout(p) {
        let largestWidth = -1
        let largestHeight = -1
        for (const f of p.frames) {
            largestWidth = Math.max(largestWidth, f.frame.width)
            largestHeight = Math.max(largestHeight, f.frame.height)
        }
        const count = p.frames.length
        const rows = count > 0 && p.columns !== 0 ? Math.ceil(count / p.columns) : 0
        const cellWidth = Math.max(0, Math.ceil(largestWidth))
        const cellHeight = Math.max(0, Math.ceil(largestHeight))
        return { largest: { width: largestWidth, height: largestHeight }, rows: rows, cellWidth: cellWidth,
            cellHeight: cellHeight,
            canvas: { width: Math.max(0, p.columns * cellWidth), height: Math.max(0, rows * cellHeight) } }
    }

    // Comparison --------------------------------------------------------------

    function plainRectOf(r) {
        return r ? rect(r.x, r.y, r.width, r.height) : null
    }

    function modelFrames(model) {
        const frames = []
        for (let i = 0; i < model.count; ++i) {
            const e = model.get(i)
            frames.push({ source: e.imageFrame, id: e.objID, frame: plainRectOf(e.frameRect),
                size: { width: e.imageSize.width, height: e.imageSize.height },
                sheet: plainRectOf(e.imageSheetClippingRect), clip: plainRectOf(e.imageClippingRect),
                trim: plainRectOf(e.imageTrimRect), add: e.addRect === undefined ? null : plainRectOf(e.addRect) })
        }
        return frames
    }

    function jsonOf(entries, withIds) {
        return JSON.stringify(entries.map(function (e) {
            return { version: e.version, source: e.source, frameRect: plainRectOf(e.frameRect),
                imageSize: { width: e.imageSize.width, height: e.imageSize.height },
                imageSheetClippingRect: plainRectOf(e.imageSheetClippingRect),
                imageClippingRect: plainRectOf(e.imageClippingRect),
                imageTrimRect: plainRectOf(e.imageTrimRect), id: withIds ? e.id : 0 }
        }))
    }

    function plainJson(p) {
        return p.frames.map(function (f) {
            return { version: 1, source: f.source, frameRect: f.frame, imageSize: f.size,
                imageSheetClippingRect: f.sheet, imageClippingRect: f.clip, imageTrimRect: f.trim, id: f.id }
        })
    }

    // compare() formats both values on every call; long texts are compared here and
    // handed to it only to report a difference.
    function compareText(actual, expected, message) {
        if (actual !== expected)
            compare(actual, expected, message)
    }

    function compareWithPlain(model, undoStack, p, step) {
        const where = " at step " + step
        compareText(JSON.stringify(modelFrames(model)), JSON.stringify(p.frames), "frames" + where)
        compareText(jsonOf(model.json, true), jsonOf(plainJson(p), true), "json" + where)
        const layout = plainLayout(p)
        compare(model.columns, p.columns, "columns" + where)
        compare(model.rows, layout.rows, "rows" + where)
        compare(model.largestFrameSize.width, layout.largest.width, "largest width" + where)
        compare(model.largestFrameSize.height, layout.largest.height, "largest height" + where)
        compare(model.cellWidth, layout.cellWidth, "cell width" + where)
        compare(model.cellHeight, layout.cellHeight, "cell height" + where)
        compare(model.canvasSize.width, layout.canvas.width, "canvas width" + where)
        compare(model.canvasSize.height, layout.canvas.height, "canvas height" + where)
        compare(undoStack.undoText, p.index >= 0 ? p.history[p.index].text : "", "undo text" + where)
        compare(undoStack.redoText, p.index < p.history.length - 1 ? p.history[p.index + 1].text : "",
                "redo text" + where)
    }

    // The sequences -----------------------------------------------------------

    function randomInt(random, low, high) {
        return low + Math.floor(random() * (high - low + 1))
    }

    function randomIndexes(random, count) {
        const picked = {}
        const n = randomInt(random, 1, Math.min(3, count))
        for (let i = 0; i < n; ++i)
            picked[randomInt(random, 0, count - 1)] = true
        return Object.keys(picked).map(Number).sort(function (a, b) { return a - b })
    }

    function randomAddRect(random) {
        if (random() < 0.5)
            return rect(0, 0, -1, -1)
        return rect(randomInt(random, 0, 4) * 16, randomInt(random, 0, 2) * 16, randomInt(random, 1, 64),
                    randomInt(random, 1, 64))
    }

    function randomTrimRect(random) {
        const part = function (low, high) { return random() < 0.2 ? -1 : randomInt(random, low, high) }
        return rect(part(0, 8), part(0, 8), part(1, 80), part(1, 80))
    }

    function test_randomSequences_data() {
        return [
            { tag: "seed 1", seed: 1, steps: 400, sizeReports: false },
            { tag: "seed 7", seed: 7, steps: 400, sizeReports: false },
            { tag: "seed 2024", seed: 2024, steps: 400, sizeReports: false },
            { tag: "seed 99 with size reports", seed: 99, steps: 400, sizeReports: true },
            { tag: "seed 31337 with size reports", seed: 31337, steps: 400, sizeReports: true }
        ]
    }

    function test_randomSequences(data) {
        const undoStack = createTemporaryObject(undoComponent, testCase)
        const model = createTemporaryObject(modelComponent, testCase)
        model.undoStack = undoStack
        const p = createPlain()
        const random = makeRandom(data.seed)
        let clipboard = []
        let plainClipboard = []
        let nameCounter = 0

        for (let step = 0; step < data.steps; ++step) {
            const count = model.count
            const roll = random()
            if (roll < 0.22) {
                const source = "file:///r/" + (nameCounter++) + ".png"
                const add = randomAddRect(random)
                model.addImagesWithRect([source], -1, [Qt.rect(add.x, add.y, add.width, add.height)])
                plainAdd(p, source, add)
            } else if (roll < 0.27 && count > 0) {
                const indexes = randomIndexes(random, count)
                clipboard = indexes.map(function (i) { return JSON.parse(JSON.stringify(model.get(i))) })
                plainClipboard = indexes.map(function (i) { return copyFrame(p.frames[i]) })
            } else if (roll < 0.35 && clipboard.length > 0) {
                const at = randomInt(random, 0, count)
                undoStack.beginGroup("Paste")
                model.insertModelObjects(clipboard, at)
                undoStack.endGroup()
                p.groupOpen = true
                p.groupCalls = false
                p.groupText = "Paste"
                p.groupUndo = []
                p.groupRedo = []
                plainInsert(p, plainClipboard, at)
                plainEndGroup(p)
            } else if (roll < 0.50 && count > 0) {
                const indexes = randomIndexes(random, count)
                model.deleteImages(indexes)
                plainDelete(p, indexes)
            } else if (roll < 0.58 && count > 0) {
                const indexes = randomIndexes(random, count)
                const target = randomTrimRect(random)
                model.setRect(indexes, Qt.rect(target.x, target.y, target.width, target.height), "imageTrimRect")
                plainSetTrim(p, indexes, target)
            } else if (roll < 0.66 && count > 0) {
                const value = randomInt(random, 1, 6)
                compare(model.setColumns(value), plainSetColumns(p, value), "setColumns at step " + step)
            } else if (roll < 0.70) {
                const n = randomInt(random, 2, 3)
                undoStack.autoCallRedoGroup = true
                undoStack.beginGroup("Import Images")
                p.groupOpen = true
                p.groupCalls = true
                p.groupText = "Import Images"
                p.groupUndo = []
                p.groupRedo = []
                for (let i = 0; i < n; ++i) {
                    const source = "file:///i/" + (nameCounter++) + ".png"
                    model.addImages([source], -1)
                    plainAdd(p, source, rect(0, 0, -1, -1))
                }
                undoStack.endGroup()
                undoStack.autoCallRedoGroup = false
                plainEndGroup(p)
            } else if (roll < 0.75 && data.sizeReports && count > 0) {
                const index = randomInt(random, 0, count - 1)
                const size = Qt.size(randomInt(random, 1, 96), randomInt(random, 1, 96))
                model.updateImageSize(index, size)
                plainImageSize(p, index, size)
            } else if (roll < 0.88) {
                undoStack.undo()
                plainUndo(p)
            } else {
                undoStack.redo()
                plainRedo(p)
            }
            compareWithPlain(model, undoStack, p, step)
        }

        // The sequence may end part-way down its history; start from the newest state.
        while (undoStack.redoAllowed) {
            undoStack.redo()
            plainRedo(p)
        }
        compareWithPlain(model, undoStack, p, "end")
        const jsonBefore = jsonOf(model.json, false)
        while (undoStack.undoAllowed) {
            undoStack.undo()
            plainUndo(p)
            compareWithPlain(model, undoStack, p, "undo all")
        }
        compare(model.count, 0)
        compare(model.json, [])
        compare(Qt.size(model.canvasSize.width, model.canvasSize.height), Qt.size(0, 0))

        while (undoStack.redoAllowed) {
            undoStack.redo()
            plainRedo(p)
            compareWithPlain(model, undoStack, p, "redo all")
        }
        // Image size reports are not edits, and inserts take fresh ids when redone.
        if (!data.sizeReports)
            compareText(jsonOf(model.json, false), jsonBefore, "json after redoing everything")
    }
}
