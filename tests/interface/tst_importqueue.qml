import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/"
import "qrc:/ui/custom"
import "qrc:/ui/dialogs"

// Imports through the frame grid: the real extraction (ffmpeg for animated
// files), the real image provider's decode reports, the real progress dialog.
Item {
    id: root
    width: 800
    height: 600

    readonly property string folder: CW.getMainTempDirectory()
    readonly property string gifPath: folder + "/import-anim.gif"
    readonly property string brokenPath: folder + "/import-broken.png"

    function stillUrl(index) {
        return "file://" + folder + "/import-still-" + index + ".png"
    }

    // What the grid reaches of the main window.
    Item {
        id: qApp
        property bool isdarkMode: false
        property var settings: preferences
        signal progressValue(var value)
    }

    CWSettings {
        id: preferences
    }

    ProgressDialog {
        id: progressDialog
    }

    component Still: Canvas {
        property int index
        width: 24
        height: 16
        onPaint: {
            var context2d = getContext("2d")
            context2d.fillStyle = Qt.rgba(index / 4, 0.5, 1 - index / 4, 1)
            context2d.fillRect(0, 0, width, height)
        }
    }
    Still { index: 0 }
    Still { index: 1 }
    Still { index: 2 }
    Still { index: 3 }

    Component {
        id: gridComponent
        ImageGridView {
            width: root.width
            height: root.height
        }
    }

    // As the main window does: every decoded picture goes on to the grid.
    Connections {
        target: CW
        function onImageImported(id) {
            if (testCase.grid)
                testCase.grid.importedUrl(id)
        }
    }

    SignalSpy {
        id: runningSpy
        signalName: "runningChanged"
    }

    SignalSpy {
        id: errorSpy
        target: CW
        signalName: "postError"
    }

    SignalSpy {
        id: valueSpy
        target: qApp
        signalName: "progressValue"
    }

    TestCase {
        id: testCase
        name: "ImportQueue"
        when: windowShown

        property var grid: null
        readonly property var queue: grid ? grid.privateImportObjct : null

        function initTestCase() {
            verify(root.folder !== "")
            for (let i = 0; i < root.children.length; ++i) {
                const child = root.children[i]
                if (child.index !== undefined && child.requestPaint !== undefined)
                    saveStill(child)
            }
            // Three frames of 32 x 24.
            verify(qmlTestHelper.runProgram("ffmpeg", ["-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                                      "testsrc=size=32x24:rate=4", "-t", "0.75", root.gifPath]))
            verify(qmlTestHelper.runProgram("sh", ["-c", "printf 'not a picture' > '" + root.brokenPath + "'"]))
        }

        function saveStill(still) {
            tryVerify(function () { return still.available })
            still.requestPaint()
            const path = root.stillUrl(still.index).substring("file://".length)
            tryVerify(function () { return still.save(path) })
        }

        function init() {
            grid = createTemporaryObject(gridComponent, root)
            verify(grid)
            runningSpy.target = queue
            runningSpy.clear()
            valueSpy.clear()
        }

        function cleanup() {
            if (queue && queue.running)
                tryCompare(queue, "running", false, 10000)
            progressDialog.close()
        }

        function frameUrls() {
            const urls = []
            for (let i = 0; i < grid.viewModel.count; ++i)
                urls.push(grid.viewModel.get(i).imageFrame)
            return urls
        }

        // A small import can start and finish between two looks at `running`.
        function importAndWait(urls, index) {
            const before = runningSpy.count
            grid.importUrls(urls, index === undefined ? -1 : index)
            tryVerify(function () { return runningSpy.count >= before + 2 && !queue.running }, 10000,
                      "the queue starts and finishes")
        }

        function status() {
            return progressDialog.progressView.status
        }

        // An import into an empty document takes ceil(sqrt(frames)) columns,
        // as the command line lays them out, unless the columns are the
        // user's; later imports keep the columns, and so does undo and redo.
        function test_firstImportIsLaidOutNearSquare() {
            const stills = [root.stillUrl(0), root.stillUrl(1), root.stillUrl(2), root.stillUrl(3)]
            const model = grid.viewModel
            importAndWait(stills.concat(["file://" + root.gifPath]))
            compare(model.count, 7)
            compare(model.columns, 3)
            importAndWait(stills.slice(0, 2))
            compare(model.count, 9)
            compare(model.columns, 3)
            grid.undoAction.trigger()
            grid.undoAction.trigger()
            compare(model.count, 0)
            grid.redoAction.trigger()
            compare(model.count, 7)
            compare(model.columns, 3)

            // The user's columns stay theirs, also once the document was emptied.
            verify(model.setColumns(1))
            model.remove(0, model.count)
            importAndWait(stills)
            compare(model.columns, 1)

            // A fresh document lays out its first import near square again.
            model.resetToDefaults()
            importAndWait(stills)
            compare(model.columns, 2)
        }

        function test_stillsAreOneUndoStep() {
            const urls = [root.stillUrl(0), root.stillUrl(1), root.stillUrl(2), root.stillUrl(3)]
            grid.importUrls(urls, -1)
            compare(progressDialog.visible, true)
            compare(progressDialog.title, "Importing Images Progress")
            compare(progressDialog.progressView.indeterminate, true)
            compare(progressDialog.progressView.details,
                    "Importing...\n" + urls.map(function (url) { return url.substring(7) }).join("\n") + "\n")
            compare(status(), "Importing 4")
            verify(typeof progressDialog.cancelFunction === "function")
            tryVerify(function () { return runningSpy.count === 2 && !queue.running }, 10000)
            compare(progressDialog.progressView.indeterminate, false)

            compare(frameUrls(), urls)
            // The first import into an empty document is laid out near square.
            compare(grid.columns, 2)
            tryVerify(function () { return grid.viewModel.get(3).imageSize.width === 24 })
            compare(grid.undoMangerStack.undoText, "Import Images")
            compare(grid.undoMangerStack.isCreatingGroup, false)
            compare(grid.undoMangerStack.autoCallRedoGroup, false)
            verify(status().startsWith("Processing 4 of 4 Files Estimated Time To Complete "), status())
            verify(status().endsWith("0ms"), status())
            // Four stills are measured and added as one batch.
            compare(valueSpy.signalArguments.map(function (args) { return args[0] }), [1])
            const details = progressDialog.progressView.details
            verify(details.endsWith("Processing \n" + urls.join("\n") + "\n"), details)
            tryCompare(progressDialog, "visible", false)

            grid.undoAction.trigger()
            compare(grid.viewModel.count, 0)
            compare(grid.undoMangerStack.undoAllowed, false)
            grid.redoAction.trigger()
            compare(frameUrls(), urls)
        }

        function test_animatedPictureGivesItsFrames() {
            importAndWait(["file://" + root.gifPath, root.stillUrl(0)])
            compare(grid.viewModel.count, 4)
            const urls = frameUrls()
            for (let i = 0; i < 3; ++i) {
                verify(urls[i] !== "file://" + root.gifPath && urls[i].endsWith(".png"), urls[i])
                const element = grid.viewModel.get(i)
                tryVerify(function () { return element.imageSize.width === 32 && element.imageSize.height === 24 }, 5000, urls[i])
            }
            compare(urls[3], root.stillUrl(0))
            compare(queue.processed, 4)
            compare(queue.endValue, 4)
            grid.undoAction.trigger()
            compare(grid.viewModel.count, 0)
        }

        function test_noFramesLeavesTheDocumentAlone() {
            importAndWait([root.stillUrl(0)])
            grid.importUrls([], -1)
            compare(progressDialog.visible, true)
            tryCompare(progressDialog, "visible", false)
            compare(frameUrls(), [root.stillUrl(0)])
            compare(grid.undoMangerStack.undoText, "Import Images")
            grid.undoAction.trigger()
            compare(grid.undoMangerStack.undoAllowed, false)
            // Nothing is left waiting: the next import goes through.
            importAndWait([root.stillUrl(1)])
            compare(frameUrls(), [root.stillUrl(1)])
        }

        function test_urlListedTwiceIsAddedOnce() {
            importAndWait([root.stillUrl(1), root.stillUrl(1), root.stillUrl(2)])
            compare(frameUrls(), [root.stillUrl(1), root.stillUrl(2)])
            compare(queue.processed, 2)
            verify(status().startsWith("Processing 2 of 3 Files"), status())
            compare(grid.undoMangerStack.isCreatingGroup, false)
        }

        function test_secondImportCountsFromZero() {
            queue.firstBatchSize = 1
            queue.batchSize = 1
            importAndWait([root.stillUrl(0), root.stillUrl(1)])
            valueSpy.clear()
            importAndWait([root.stillUrl(2), root.stillUrl(3), root.stillUrl(0)])
            compare(grid.viewModel.count, 5)
            compare([queue.processed, queue.endValue], [3, 3])
            fuzzyCompare(valueSpy.signalArguments[0][0], 1 / 3, 1e-9)
            compare(valueSpy.signalArguments[2][0], 1)
            grid.undoAction.trigger()
            compare(frameUrls(), [root.stillUrl(0), root.stillUrl(1)])
        }

        // A report for a picture that is not queued (here a frame already in the
        // document) neither counts nor adds the waiting frame a second time.
        function test_reportOfAnotherPictureCountsNothing() {
            importAndWait([root.stillUrl(0)])
            const seen = []
            // While the queue's frame waits for its own report, another picture is reported.
            const stray = function () {
                if (!queue.running || seen.length > 0)
                    return
                const processed = queue.processed
                const count = grid.viewModel.count
                grid.importedUrl(root.stillUrl(0))
                seen.push([queue.processed - processed, grid.viewModel.count - count])
            }
            grid.viewModelCount.connect(stray)
            importAndWait([root.stillUrl(1), root.stillUrl(2)])
            grid.viewModelCount.disconnect(stray)
            compare(seen, [[0, 0]])
            compare(frameUrls(), [root.stillUrl(0), root.stillUrl(1), root.stillUrl(2)])
            compare(queue.processed, 2)
        }

        // The provider sends no decode report for these; the queue drops the
        // frame, counts it and goes on, and later imports still work.
        function test_undecodableFrameIsSkipped_data() {
            return [
                { tag: "not a picture", url: function () { return "file://" + root.brokenPath } },
                { tag: "missing file", url: function () { return "file://" + root.folder + "/import-missing.png" } }
            ]
        }

        function test_undecodableFrameIsSkipped(data) {
            importAndWait([root.stillUrl(0), data.url(), root.stillUrl(1)])
            compare(frameUrls(), [root.stillUrl(0), root.stillUrl(1)])
            compare([queue.processed, queue.endValue], [3, 3])
            compare(grid.undoMangerStack.isCreatingGroup, false)
            tryCompare(progressDialog, "visible", false)
            grid.undoAction.trigger()
            compare(grid.viewModel.count, 0)
            importAndWait([root.stillUrl(2)])
            compare(frameUrls(), [root.stillUrl(2)])
        }

        // Batches of three over ten stills with a broken file and a repeat among
        // them: the frames keep the order chosen, the broken one is reported once
        // and left out, and the import is one undo step.
        function test_batchesKeepTheOrderChosen() {
            queue.firstBatchSize = 3
            queue.batchSize = 3
            // Every still once, then the same again: the repeats are added once.
            const distinct = [root.stillUrl(0), root.stillUrl(1), "file://" + root.brokenPath, root.stillUrl(2),
                              root.stillUrl(3)]
            errorSpy.clear()
            importAndWait(distinct.concat(distinct))
            compare(frameUrls(), [root.stillUrl(0), root.stillUrl(1), root.stillUrl(2), root.stillUrl(3)])
            compare([queue.processed, queue.endValue], [5, 10])
            compare(valueSpy.count, 2, "one report per batch that counted a new frame")
            compare(errorSpy.count, 1)
            const error = errorSpy.signalArguments[0][0]
            compare(error.title, "Error: Request Image")
            // A file in the program's own temporary folder goes by its name.
            compare(error.description, "This file could not be imported:\nimport-broken.png: "
                                       + "The file is damaged or is not a picture this program can read.")
            compare(grid.undoMangerStack.undoText, "Import Images")
            grid.undoAction.trigger()
            compare(grid.viewModel.count, 0)
            compare(grid.undoMangerStack.undoAllowed, false)
        }

        // Batches imported at a place inside the document land there in the
        // order chosen, each after the one before.
        function test_batchesInsertedInOrder() {
            queue.firstBatchSize = 1
            queue.batchSize = 1
            importAndWait([root.stillUrl(0), root.stillUrl(3)])
            importAndWait([root.stillUrl(1), root.stillUrl(2)], 1)
            compare(frameUrls(), [root.stillUrl(0), root.stillUrl(1), root.stillUrl(2), root.stillUrl(3)])
        }

        // Cancel while frames are being added: the queue stops at once, what was
        // added stays as one undo step, and nothing more arrives afterwards.
        function test_cancelWhileAddingKeepsWhatWasAdded() {
            queue.firstBatchSize = 1
            queue.batchSize = 1
            const urls = []
            for (let i = 0; i < 4; ++i)
                urls.push(root.stillUrl(i))
            let cancelledAt = -1
            // Once the first batch has been added and counted, as a click between two batches would.
            const cancelOnFirstFrames = function () {
                if (cancelledAt >= 0 || queue.processed === 0)
                    return
                cancelledAt = grid.viewModel.count
                const cancel = findChild(progressDialog, "progressCancelButton")
                verify(cancel.enabled, "Cancel is offered while frames are added")
                cancel.clicked()
            }
            queue.processedChanged.connect(cancelOnFirstFrames)
            grid.importUrls(urls, -1)
            tryVerify(function () { return cancelledAt >= 0 }, 10000)
            queue.processedChanged.disconnect(cancelOnFirstFrames)
            compare(queue.running, false)
            compare(cancelledAt, 1)
            compare(progressDialog.visible, false)
            compare(grid.undoMangerStack.isCreatingGroup, false)
            compare(grid.undoMangerStack.autoCallRedoGroup, false)
            // The next batch was being measured when Cancel came; its answer is dropped.
            wait(200)
            compare(frameUrls(), urls.slice(0, cancelledAt))
            compare(grid.undoMangerStack.undoText, "Import Images")
            grid.undoAction.trigger()
            compare(grid.viewModel.count, 0)
            importAndWait([root.stillUrl(3)])
            compare(frameUrls(), [root.stillUrl(3)])
        }

        // A document holds so many frames: an import takes those that fit, in
        // the order chosen, and says once how many were left out. The rest of
        // the import is not measured.
        function test_fullDocumentTakesWhatFits_data() {
            return [
                { tag: "empty document, one batch", before: 0, batch: 16, added: 3 },
                { tag: "empty document, batches of one", before: 0, batch: 1, added: 3 },
                { tag: "two frames in, batches of two", before: 2, batch: 2, added: 1 },
                { tag: "document full already", before: 3, batch: 16, added: 0 }
            ]
        }

        function test_fullDocumentTakesWhatFits(data) {
            grid.viewModel.mostFrames = 3
            if (data.before > 0)
                importAndWait([root.stillUrl(3), root.stillUrl(2), root.stillUrl(1)].slice(0, data.before))
            queue.firstBatchSize = data.batch
            queue.batchSize = data.batch
            errorSpy.clear()
            // Four stills and the three frames of an animation.
            const urls = [root.stillUrl(0), root.stillUrl(1), root.stillUrl(2), root.stillUrl(3), "file://" + root.gifPath]
            importAndWait(urls)
            compare(grid.viewModel.count, 3)
            compare(frameUrls().slice(data.before), urls.slice(0, data.added))
            compare(errorSpy.count, 1)
            compare(errorSpy.signalArguments[0][0].title, "Import Images")
            compare(errorSpy.signalArguments[0][0].description, "The document is full: it holds at most 3 frames, and "
                    + (7 - data.added) + " more were left out.")
            compare(queue.processed, queue.endValue)
            compare(grid.undoMangerStack.isCreatingGroup, false)
        }

        // The limit is the program's own.
        function test_documentLimitIsTheProgramsOwn() {
            compare(grid.viewModel.mostFrames, CW.mostFramesPerDocument)
            verify(CW.mostFramesPerDocument >= 20000)
        }

        function test_cancelDuringExtractionAddsNothing() {
            grid.importUrls(["file://" + root.gifPath], -1)
            const cancel = findChild(progressDialog, "progressCancelButton")
            verify(cancel.enabled)
            // At once: the extraction runs on timer ticks of this thread.
            cancel.clicked()
            compare(progressDialog.visible, false)
            // A new import goes ahead; the cancelled one never delivers frames.
            importAndWait([root.stillUrl(3)])
            compare(frameUrls(), [root.stillUrl(3)])
        }

        function test_timeLeft_data() {
            return [
                { tag: "3 frames at 250 ms", left: 3 * 250, text: "750ms" },
                { tag: "50 frames at 1500 ms", left: 50 * 1500, text: "1m:15s:0ms" },
                { tag: "over an hour", left: 3723004, text: "1h:2m:3s:4ms" },
                { tag: "nothing left", left: 0, text: "0ms" }
            ]
        }

        function test_timeLeft(data) {
            compare(queue.timeLeftText(data.left), data.text)
        }
    }
}
