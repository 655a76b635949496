import QtQuick 2.15
import QuickFuture 1.0
import "exportrecord.js" as ExportRecord
import "projectrecords.js" as ProjectRecords
import "trimming.js" as Trimming

// The document of a run of the command-line program, without a window: the
// same frame model, import queue, trimming and export records as the editor's,
// driven in the order the command line gives.
QtObject {
    id: root
    objectName: "commandLineDocument"

    property UndoManager undoStack: UndoManager {}
    property ImageTileModel frames: ImageTileModel {
        undoStack: root.undoStack
    }
    property ImportQueue importQueue: ImportQueue {
        frames: root.frames
        undoStack: root.undoStack
        onRunningChanged: {
            if (!running)
                root.privateNextInput()
        }
    }
    // A project given as the first input brings its layout and sheet padding,
    // which hold where the command line sets none.
    property bool layoutFromProject: false
    property size sheetPadding: Qt.size(0, 0)

    // Every input has been read (or reported); the frames are in the model.
    signal inputsRead()
    // writeProject is done: `written` (a record tells of pictures left
    // outside), or its error record was posted.
    signal projectWritten(bool written)

    // True from readInputs until inputsRead, and from writeProject until projectWritten.
    readonly property bool reading: privateReading
    readonly property bool writingProject: privateWritingProject
    property bool privateWritingProject: false
    property var privateInputs: []
    property bool privateReading: false

    // Reads `urls` (pictures, animations, movies and projects) in order.
    function readInputs(urls) {
        privateInputs = urls.slice()
        privateReading = true
        privateNextInput()
    }

    // Lays the frames (at least one) out: trimming ("none", "each" or
    // "all"), a custom cell size (0 x 0 for the largest frame's, or the
    // project's), power of two, and the columns (0 for the project's or a
    // near-square sheet). The problem in words, or "" when done.
    function arrange(trim, cellWidth, cellHeight, powerOfTwo, columns) {
        if (trim === "each" || trim === "all")
            Trimming.trimFrames(frames, undoStack, trimmer, CW, trim === "each")
        if (columns > 0 || !layoutFromProject)
            frames.setColumns(columns > 0 ? columns : Math.ceil(Math.sqrt(frames.count)))
        if (cellWidth > 0 && cellHeight > 0) {
            frames.overideLargestFrameSize = true
            const largest = frames.largestFrameSize
            if (!frames.updateCellWidth(cellWidth) && frames.cellWidth !== cellWidth
                    || !frames.updateCellHeight(cellHeight) && frames.cellHeight !== cellHeight)
                return qsTr("The cell %1x%2 is smaller than the largest frame, %3x%4.")
                           .arg(cellWidth).arg(cellHeight).arg(largest.width).arg(largest.height)
        }
        if (powerOfTwo) {
            if (!frames.setPowerOfTwo(true) || !frames.powerOftwo)
                return qsTr("No layout of these frames makes a sheet whose sides are powers of two.")
            // Columns asked for keep their place among those power of two allows.
            if (columns > 0)
                frames.setColumns(columns)
        }
        return ""
    }

    // The export records, as the editor's dialogs build them.
    function sheetRecord(first, last, ext, bitDepth, path, dataFormat, dataPath, fps) {
        const record = ExportRecord.createJSONExportData(frames)
        record[startFrameKey] = first
        record[endFrameKey] = last
        record[fileExtKey] = ext
        record[bitDepthKey] = bitDepth
        record["exportFileName"] = path
        record[sheetPaddingKey] = sheetPadding
        record[atlasDataFormatKey] = dataFormat
        if (dataPath !== "")
            record[atlasDataFileNameKey] = dataPath
        record[framesPerSecondKey] = fps
        return record
    }

    function framesRecord(first, last, ext, bitDepth, folder, prefix, numberWidth) {
        const record = ExportRecord.createJSONExportData(frames)
        record[startFrameKey] = first
        record[endFrameKey] = last
        record[saveFolderPathKey] = folder
        record[frameNameKey] = prefix
        record[numberWidthKey] = numberWidth
        record[fileExtKey] = ext
        record[bitDepthKey] = bitDepth
        // The command names its output: files of the export's names are written over.
        record[replaceExistingFilesKey] = true
        return record
    }

    function movieRecord(first, last, ext, fps) {
        const record = ExportRecord.createJSONExportData(frames)
        record[startFrameKey] = first
        record[endFrameKey] = last
        record[movieFPSKey] = fps
        record[frameNameKey] = "movieFrame"
        record[fileExtKey] = "png"
        record[bitDepthKey] = 32
        record[fileExtMovieKey] = ext
        return record
    }

    // Saves the document as a project file at `url`; with `embedAll` every
    // picture goes inside it, as the window's "Save with all frames inside...".
    function writeProject(url, embedAll) {
        const form = frames.documentForm()
        form.sheetPadding = sheetPadding
        privateWritingProject = true
        Future.onFinished(CW.saveProject(url, form, embedAll === true), function (result) {
            const records = ProjectRecords.afterSave(result)
            for (let i = 0; i < records.length; ++i)
                CW.emitError(records[i])
            root.privateWritingProject = false
            root.projectWritten(result.error === "")
        })
    }

    function privateNextInput() {
        if (!privateReading || importQueue.running)
            return
        if (privateInputs.length === 0) {
            privateReading = false
            inputsRead()
            return
        }
        const url = privateInputs.shift()
        if (CW.isProjectFile(url)) {
            Future.onFinished(CW.openProject(url), function (result) {
                if (result.error !== "") {
                    CW.emitError(ProjectRecords.openFailed(result))
                } else if (root.frames.count === 0) {
                    // The first project brings its layout along.
                    root.frames.loadDocumentForm(result.document)
                    root.sheetPadding = result.document.sheetPadding
                    root.layoutFromProject = true
                } else if (result.document.frames.length > 0) {
                    root.frames.insertModelObjects(result.document.frames, root.frames.count)
                }
                const missing = result.error === "" ? ProjectRecords.picturesMissing(result) : null
                if (missing)
                    CW.emitError(missing)
                root.privateNextInput()
            })
            return
        }
        // Stills go together; an animation goes alone, so that one that
        // ffmpeg cannot read fails alone.
        const batch = [url]
        if (!CW.isAnimationFileType(url)) {
            while (privateInputs.length > 0 && !CW.isAnimationFileType(privateInputs[0])
                   && !CW.isProjectFile(privateInputs[0]))
                batch.push(privateInputs.shift())
        }
        Future.onFinished(CW.getFramesOfAnimations(batch), function (frameUrls) {
            if (frameUrls && frameUrls.length > 0)
                root.importQueue.start(frameUrls, -1, qsTr("Import Images"))
            else
                root.privateNextInput()
        })
    }
}
