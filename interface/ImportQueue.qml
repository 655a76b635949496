import QtQuick 2.15
import QuickFuture 1.0

// Adds the frames of an import to the end of the document in batches, as fast
// as the sizes of their pictures are measured on the thread pool; the next
// batch is measured while the previous one is added. The whole import is one
// undo group, also when it is cancelled half-way.
QtObject {
    id: root
    objectName: "privateImportObjct"

    property var frames: null
    property var undoStack: null
    // The main window's progress dialog and the window itself, where they exist.
    property var progressDialog: null
    property var app: null

    property var imagesToImport: []
    property var indexToImport: null
    property string undoGroupName: ""
    property real lastTime: 0
    property int totalTime: 0
    property int averageTime: 0
    property int processed: 0
    property int endValue: 1
    property bool running: false

    // Frames measured and added per step: a few at first, so that the first
    // frames show at once, then more; each step stays short enough for Cancel
    // to take effect at once.
    property int firstBatchSize: 16
    property int batchSize: 128

    // Answers for an earlier import (cancelled, or finished) are dropped.
    property int privateGeneration: 0
    // Batches are numbered as they are sent to be measured and added in that
    // order, whichever measurement finishes first.
    property int privateSent: 0
    property int privateAdded: 0
    property var privateMeasured: ({})
    property var privateSeen: ({})
    property var privateFailures: []
    // Frames of this import that found no room in the document.
    property int privateLeftOut: 0
    // The import fills an empty document whose columns are not the user's.
    property bool privateFirstLayout: false

    function start(urls, position, groupName) {
        // An import whose dialog was closed may still be running: later frames
        // join it, in its undo group, rather than being dropped.
        if (running) {
            imagesToImport = imagesToImport.concat(urls)
            endValue += urls.length
            return
        }
        running = true
        privateGeneration += 1
        lastTime = Date.now()
        endValue = urls.length
        processed = 0
        totalTime = 0
        averageTime = 0
        imagesToImport = urls.slice()
        indexToImport = position
        undoGroupName = groupName
        privateSeen = {}
        privateFailures = []
        privateLeftOut = 0
        privateFirstLayout = frames.count === 0 && !frames.columnsChosen
        privateSent = 0
        privateAdded = 0
        privateMeasured = {}
        undoStack.autoCallRedoGroup = true
        undoStack.beginGroup(groupName)
        privateMeasureNext(firstBatchSize)
    }

    // Stops at once; the frames added so far stay, as one undo step.
    function cancel() {
        if (!running)
            return
        privateGeneration += 1
        imagesToImport = []
        privateMeasured = {}
        finish(false)
    }

    function privateMeasureNext(size) {
        const batch = imagesToImport.slice(0, size)
        imagesToImport = imagesToImport.slice(size)
        const generation = privateGeneration
        const number = privateSent
        privateSent += 1
        Future.onFinished(CW.measurePictures(batch), function (answers) {
            if (generation !== root.privateGeneration)
                return
            root.privateMeasured[number] = { "batch": batch, "answers": answers }
            // The next batch is measured while this one is added.
            if (number === root.privateSent - 1 && root.imagesToImport.length > 0)
                root.privateMeasureNext(root.batchSize)
            root.privateAddMeasured()
        })
    }

    function privateAddMeasured() {
        const generation = privateGeneration
        while (running && generation === privateGeneration && privateMeasured[privateAdded] !== undefined) {
            const measured = privateMeasured[privateAdded]
            delete privateMeasured[privateAdded]
            privateAdded += 1
            privateAdd(measured.batch, measured.answers)
        }
        if (running && generation === privateGeneration && privateAdded === privateSent
                && imagesToImport.length === 0)
            finish(true)
    }

    function privateAdd(batch, answers) {
        const urls = []
        const sizes = []
        let counted = 0
        for (let i = 0; i < batch.length; ++i) {
            const url = String(batch[i])
            // A URL listed twice is added once, and counted once.
            if (privateSeen[url] === true)
                continue
            privateSeen[url] = true
            counted += 1
            const answer = answers ? answers[i] : undefined
            if (answer !== undefined && answer !== null && typeof answer === "object" && answer.width > 0
                    && answer.height > 0) {
                urls.push(url)
                sizes.push(answer)
            } else {
                privateFailures.push({ "url": url, "reason": typeof answer === "string" ? answer : "" })
            }
        }
        // A full document takes nothing more: what is still to be measured is
        // left out with the rest of this batch.
        if (urls.length > frames.room) {
            privateLeftOut += urls.length - frames.room + imagesToImport.length
            counted += imagesToImport.length
            imagesToImport = []
            urls.length = frames.room
            sizes.length = frames.room
        }
        if (urls.length > 0) {
            frames.addImagesWithSizes(urls, sizes, indexToImport)
            if (privateFirstLayout)
                frames.layOutFirstImport(Math.ceil(Math.sqrt(endValue)))
            // The next batch goes after this one, not before it.
            if (typeof indexToImport === "number" && indexToImport >= 0)
                indexToImport += urls.length
            if (progressDialog)
                progressDialog.progressView.appendDetails(urls.join("\n") + "\n")
        }
        if (counted > 0)
            privateCount(counted)
    }

    function privateCount(counted) {
        processed += counted
        const now = Date.now()
        totalTime += now - lastTime
        lastTime = now
        averageTime = Math.floor(totalTime / processed)

        const status = qsTr("Processing ") + processed + qsTr(" of ") + endValue
                + qsTr(" Files Estimated Time To Complete ") + timeLeftText((endValue - processed) * averageTime)
        console.log(status)
        if (progressDialog)
            progressDialog.progressView.status = status
        if (app && typeof app.progressValue === "function")
            app.progressValue(processed / endValue)
    }

    function timeLeftText(left) {
        const ms = left % 1000
        const totalSeconds = Math.floor(left / 1000)
        const minutes = Math.floor((totalSeconds / 60) % 60)
        const hours = Math.floor(totalSeconds / 3600)
        const seconds = totalSeconds % 60
        let text = ""
        if (hours !== 0)
            text += hours + "h:"
        if (minutes !== 0)
            text += minutes + "m:"
        if (seconds !== 0)
            text += seconds + "s:"
        return text + ms + "ms"
    }

    // `closeDialog` is false when the dialog is closing already (Cancel).
    function finish(closeDialog) {
        running = false
        if (undoStack.isCreatingGroup)
            undoStack.endGroup()
        undoStack.autoCallRedoGroup = false
        if (progressDialog) {
            progressDialog.cancelFunction = null
            if (closeDialog !== false)
                progressDialog.finished(true)
        }
        privateReportFailures()
    }

    // One record for all the files of the import that could not be shown,
    // and the frames the document had no room for.
    function privateReportFailures() {
        const failures = privateFailures
        const leftOut = privateLeftOut
        privateFailures = []
        privateLeftOut = 0
        if (failures.length === 0 && leftOut === 0)
            return
        if (failures.length === 0) {
            CW.emitError({ "title": qsTr("Import Images"), "description": frames.framesLeftOutText(leftOut),
                           "suggestion": "" })
            return
        }
        const listed = 8
        const lines = []
        for (let i = 0; i < failures.length && i < listed; ++i) {
            const path = CW.fileNameForUser(failures[i].url)
            lines.push(failures[i].reason !== "" ? path + ": " + failures[i].reason : path)
        }
        if (failures.length > listed)
            lines.push(qsTr("and %1 more").arg(failures.length - listed))
        if (leftOut > 0)
            lines.push(frames.framesLeftOutText(leftOut))
        const error = {
            "title": qsTr("Error: Request Image"),
            "description": (failures.length === 1 ? qsTr("This file could not be imported:")
                                                   : qsTr("These files could not be imported:"))
                           + "\n" + lines.join("\n"),
            "suggestion": ""
        }
        CW.emitError(error)
    }
}
