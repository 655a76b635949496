import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/"
import "qrc:/ui/custom"
import "qrc:/exportrecord.js" as ExportRecord

// The three export dialogs, declared as the main window declares them: the
// format lists they offer, their frame range, padding and folder fields, and
// the export records they hand to the window's signals.
Item {
    id: root
    width: 900
    height: 800

    readonly property string folder: CW.getMainTempDirectory()
    property var exported: []
    property var errors: []

    signal exportAsFile(var dataToSave)
    signal exportAsMovie(var movieDataToSave)
    signal exportAsSheet(var sheetDataToSave)
    signal errorEmitted(var error)

    onExportAsFile: exported.push({ kind: "frames", record: dataToSave })
    onExportAsSheet: exported.push({ kind: "sheet", record: sheetDataToSave })
    onExportAsMovie: exported.push({ kind: "movie", record: movieDataToSave })
    onErrorEmitted: errors.push(error)

    function createJSONExportData() {
        return ExportRecord.createJSONExportData(frames)
    }

    QtObject {
        id: qApp
        property bool isdarkMode: false
        property var settings: preferences
    }

    CWSettings {
        id: preferences
    }

    UndoManager {
        id: undoStack
    }

    ImageTileModel {
        id: frames
        undoStack: undoStack
    }

    Dialog {
        id: exportAsFileDialog
        objectName: "exportAsFileDialog"
        title: qsTr("Export Frames Options")
        modal: true
        focus: true
        anchors.centerIn: parent
        closePolicy: Popup.CloseOnEscape
        width: filesOut.width + 100
        height: filesOut.height + 100

        property var saveExt: null
        property var saveFormats: null
        property var bitdepthMap: null

        FilesOutDialog {
            id: filesOut
        }

        footer: CWDialogButtonBox {
            Button {
                objectName: "exportButton"
                text: qsTr("Export")
                enabled: !filesOut.hasError
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }

        onAboutToShow: ExportRecord.loadSaveFormats(exportAsFileDialog, filesOut)
        onAccepted: {
            const record = ExportRecord.framesRecord(root.createJSONExportData(), exportAsFileDialog, filesOut)
            if (record)
                root.exportAsFile(record)
            else
                root.errorEmitted(ExportRecord.missingFormatError(filesOut))
        }
    }

    Dialog {
        id: exportAsSheetDialog
        objectName: "exportAsSheetDialog"
        title: qsTr("Export Sheet Options")
        modal: true
        focus: true
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: sheetsOut.width + 100
        height: sheetsOut.height + 120

        property var saveExt: null
        property var saveFormats: null
        property var bitdepthMap: null
        property string testFileName: "null"
        property int previewFPS: 24

        SheetsOutDialog {
            id: sheetsOut
        }

        footer: CWDialogButtonBox {
            Button {
                objectName: "sheetExportButton"
                text: qsTr("Export")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }

        onAboutToShow: {
            ExportRecord.loadSaveFormats(exportAsSheetDialog, sheetsOut)
            sheetsOut.setMinAndMaxFrame(0, frames.count - 1)
            sheetsOut.canvasSize = frames.canvasSize
        }
        onAccepted: {
            const record = ExportRecord.sheetRecord(root.createJSONExportData(), exportAsSheetDialog, sheetsOut)
            if (record)
                root.exportAsSheet(record)
            else
                root.errorEmitted(ExportRecord.missingFormatError(sheetsOut))
        }
    }

    Dialog {
        id: exportAsMovieDialog
        objectName: "exportAsMovieDialog"
        title: qsTr("Export Movie Options")
        modal: true
        focus: true
        anchors.centerIn: parent
        closePolicy: Popup.CloseOnEscape
        width: movieOut.width + 100
        height: movieOut.height + 150

        property var saveExt: null
        property var saveFormats: null
        property string testFileName: "null"
        property int previewFPS: 24

        MovieExport {
            id: movieOut
            onFilterChanged: ExportRecord.loadMovieFormats(exportAsMovieDialog, movieOut)
        }

        footer: CWDialogButtonBox {
            Button {
                objectName: "movieExportButton"
                text: qsTr("Export")
                enabled: !movieOut.hasError
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }

        onAboutToShow: {
            ExportRecord.loadMovieFormats(exportAsMovieDialog, movieOut)
            movieOut.setMinAndMaxFrame(0, frames.count - 1)
            movieOut.setFrameRate(previewFPS)
            movieOut.setFrameDurations(frames.hasFrameDurations())
        }
        onAccepted: root.exportAsMovie(ExportRecord.movieRecord(root.createJSONExportData(), exportAsMovieDialog, movieOut))
    }

    TestCase {
        id: testCase
        name: "ExportDialogs"
        when: windowShown


        function initTestCase() {
            verify(root.folder !== "")
            CW.setSettings(preferences)
            // Eight 30 x 20 frames in three columns: cells of 30 x 20, a canvas of 90 x 60.
            const urls = []
            for (let i = 0; i < 8; ++i)
                urls.push("file://" + root.folder + "/export-" + i + ".png")
            frames.addImages(urls, -1)
            for (let i = 0; i < frames.count; ++i)
                frames.updateImageSize(i, Qt.size(30, 20))
            frames.setColumns(3)
            undoStack.clear()
            compare(frames.canvasSize, Qt.size(90, 60))
        }

        function init() {
            root.exported = []
            root.errors = []
        }

        function cleanup() {
            for (const dialog of [exportAsFileDialog, exportAsSheetDialog, exportAsMovieDialog]) {
                if (dialog.visible)
                    dialog.close()
                tryCompare(dialog, "visible", false)
            }
        }

        function openDialog(dialog) {
            if (dialog === exportAsFileDialog)
                filesOut.setMinAndMaxFrame(0, frames.count - 1)
            dialog.open()
            tryCompare(dialog, "opened", true)
        }

        function clickFooterButton(dialog, name) {
            const target = findChild(dialog.footer, name)
            verify(target, name)
            verify(target.visible && target.enabled, name + " is usable")
            mouseClick(target)
            tryCompare(dialog, "visible", false)
        }

        function select(box, text) {
            const index = box.find(text)
            verify(index >= 0, text)
            box.currentIndex = index
        }

        // Chooses the format of extension `ext` in a dialog's format box.
        function selectFormat(dialog, content, ext) {
            const index = dialog.saveExt.indexOf(ext)
            verify(index >= 0, ext)
            content.formatBox.currentIndex = index
            compare(content.formatBox.currentText, dialog.saveFormats[index])
        }

        function model(box) {
            const texts = []
            for (let i = 0; i < box.count; ++i)
                texts.push(box.textAt(i))
            return texts
        }

        function freshFolder(name) {
            const path = root.folder + "/" + name
            verify(qmlTestHelper.runProgram("mkdir", ["-p", path]))
            return "file://" + path
        }

        // Keys the window adds from the document, the same for every dialog.
        function compareDocumentPart(record) {
            compare(record["version"], 1.0)
            compare(record["cellSize"], Qt.size(30, 20))
            compare(record["columns"], 3)
            compare(record["rows"], 3)
            compare(record["canvasSize"], Qt.size(90, 60))
            compare(record["Model"], frames.json)
            compare(record["Model"].length, 8)
        }

        function test_stillFormatsAndBitDepths_data() {
            return [
                { tag: "frames: PNG", dialog: exportAsFileDialog, content: filesOut, ext: "png", depths: ["32", "24"] },
                { tag: "frames: JPEG", dialog: exportAsFileDialog, content: filesOut, ext: "jpeg", depths: ["24"] },
                { tag: "frames: TGA", dialog: exportAsFileDialog, content: filesOut, ext: "tga", depths: ["32", "24"] },
                { tag: "frames: BMP", dialog: exportAsFileDialog, content: filesOut, ext: "bmp", depths: ["24"] },
                { tag: "sheet: PNG", dialog: exportAsSheetDialog, content: sheetsOut, ext: "png", depths: ["32", "24"] },
                { tag: "sheet: BMP", dialog: exportAsSheetDialog, content: sheetsOut, ext: "bmp", depths: ["24"] }
            ]
        }

        function test_stillFormatsAndBitDepths(data) {
            openDialog(data.dialog)
            const formats = CW.getSaveFileName()
            compare(data.dialog.saveExt, ["png", "jpeg", "tga", "bmp"])
            compare(data.dialog.saveFormats, formats[saveFileDialogFormats])
            compare(model(data.content.formatBox), formats[saveFileDialogFormats])
            compare(data.dialog.bitdepthMap, formats[bitDepthKey])
            // The first entry is chosen again after every change, also after
            // switching away and back.
            selectFormat(data.dialog, data.content, "jpeg")
            selectFormat(data.dialog, data.content, data.ext)
            compare(model(data.content.bitdeptBox), data.depths)
            compare(data.content.bitdeptBox.currentIndex, 0)
            compare(data.content.bitdeptBox.currentText, data.depths[0])
        }

        function test_movieFormatsFollowTheAlphaFilter() {
            openDialog(exportAsMovieDialog)
            const all = ["gif", "mp4", "apng", "mov", "m4v", "avi"]
            const box = movieOut.filerByTrasprancySupport
            compare(box.checked, false)
            compare(exportAsMovieDialog.saveExt, all)
            compare(movieOut.formatBox.count, 6)
            mouseClick(box)
            compare(box.checked, true)
            compare(exportAsMovieDialog.saveExt, ["gif", "apng"])
            compare(movieOut.formatBox.count, 2)
            mouseClick(box)
            compare(exportAsMovieDialog.saveExt, all)
            compare(movieOut.formatBox.count, 6)
        }

        function test_frameRange_data() {
            return [
                { tag: "frames", dialog: exportAsFileDialog, content: filesOut, start: "startFrame", end: "endFrame" },
                { tag: "sheet", dialog: exportAsSheetDialog, content: sheetsOut, start: "SOstartFrame", end: "SOendFrame" },
                { tag: "movie", dialog: exportAsMovieDialog, content: movieOut, start: "startFrame", end: "endFrame" }
            ]
        }

        function test_frameRange(data) {
            openDialog(data.dialog)
            const start = findChild(data.content, data.start)
            const end = findChild(data.content, data.end)
            compare([data.content.startFrame, data.content.endFrame], [0, 7])
            for (const spin of [start, end]) {
                compare([spin.from, spin.to], [0, 7])
                spin.value = 12
                compare(spin.value, 7)
                spin.value = -3
                compare(spin.value, 0)
            }
            // A start after the end is left for the exporter to judge.
            start.value = 5
            end.value = 2
            compare([data.content.startFrame, data.content.endFrame], [5, 2])
        }

        function test_movieFrameRate() {
            openDialog(exportAsMovieDialog)
            compare(movieOut.frameRate.value, 24)
            for (const [given, held] of [[0, 1], [1, 1], [100, 100], [101, 100]]) {
                movieOut.frameRate.value = given
                compare(movieOut.frameRate.value, held, "rate " + given)
            }
        }

        function test_framesFolderChoice() {
            const writable = freshFolder("frames-out")
            // Tests may run as root, who writes into any folder: a missing one cannot be written to.
            const unwritable = writable + "/missing"
            openDialog(exportAsFileDialog)
            const label = findChild(filesOut, "filePath")
            const exportButton = findChild(exportAsFileDialog.footer, "exportButton")
            compare(label.text, "Click Browse to select where to export")
            compare(filesOut.hasError, true)
            compare(exportButton.enabled, false)
            compare(filesOut.folderDialog.title, "Choose Folder to Import To")
            compare(filesOut.folderDialog.selectFolder, true)

            filesOut.folderChosen(writable)
            compare(label.text, writable)
            compare(exportButton.enabled, true)
            compare(CW.getLastSavePath(), writable.substring("file://".length))

            // Cancelling the chooser after a good folder blocks Export again.
            filesOut.folderDialog.rejected()
            compare(filesOut.state, "file path error state")
            compare(label.text, "Can not export to this folder. Verify Permissions")
            compare(label.color, "#ff0000")
            compare(label.font.bold, true)
            compare(label.font.pixelSize, 13)
            compare(exportButton.enabled, false)
            verify(findChild(filesOut, "browseButton").enabled)

            // Browse leaves the error state; an unwritable folder enters it again.
            filesOut.browse()
            compare(filesOut.state, "")
            filesOut.folderDialog.close()
            filesOut.folderChosen(unwritable)
            compare(filesOut.state, "file path error state")
            compare(exportButton.enabled, false)

            filesOut.folderChosen(writable)
            compare(filesOut.state, "")
            compare(exportButton.enabled, true)
            // Reopening checks the chosen folder again.
            exportAsFileDialog.close()
            tryCompare(exportAsFileDialog, "visible", false)
            openDialog(exportAsFileDialog)
            compare(exportButton.enabled, true)
        }

        function test_framesRecord_data() {
            return [
                { tag: "PNG 32, all frames", depth: "32", ext: "png", prefix: "Frame", start: 0, end: 7,
                  width: "No padding (7, 10)", numberWidth: 0, names: "Files: Frame0.png … Frame7.png" },
                { tag: "TGA 24, a range", depth: "24", ext: "tga", prefix: "walk_", start: 2, end: 5,
                  width: "3 digits (007, 010)", numberWidth: 3, names: "Files: walk_000.tga … walk_003.tga" },
                { tag: "JPEG", depth: "24", ext: "jpeg", prefix: "", start: 7, end: 7,
                  width: "6 digits (000007, 000010)", numberWidth: 6, names: "Files: 000000.jpeg" }
            ]
        }

        function test_framesRecord(data) {
            const target = freshFolder("record-" + data.ext)
            openDialog(exportAsFileDialog)
            filesOut.folderChosen(target)
            selectFormat(exportAsFileDialog, filesOut, data.ext)
            select(filesOut.bitdeptBox, data.depth)
            findChild(filesOut, "framePrefix").text = data.prefix
            findChild(filesOut, "startFrame").value = data.start
            findChild(filesOut, "endFrame").value = data.end
            select(findChild(filesOut, "frameNumberWidth"), data.width)
            compare(findChild(filesOut, "frameFileNames").text, data.names)
            clickFooterButton(exportAsFileDialog, "exportButton")

            compare(root.errors, [])
            compare(root.exported.length, 1)
            compare(root.exported[0].kind, "frames")
            const record = root.exported[0].record
            compareDocumentPart(record)
            compare(record[startFrameKey], data.start)
            compare(record[endFrameKey], data.end)
            compare(record[saveFolderPathKey], target)
            compare(record[frameNameKey], data.prefix)
            compare(record[fileExtKey], data.ext)
            compare(record[bitDepthKey], data.depth)
            compare(record[numberWidthKey], data.numberWidth)
            compare(Object.keys(record).sort(), ["Model", "bitdepth", "canvasSize", "cellSize", "columns", "endFrame",
                                                 "fileExt", "frameName", "numberWidth", "rows", "saveFolderPath",
                                                 "startFrame", "version"])
        }

        function test_sheetRecord_data() {
            return [
                { tag: "PNG 32, no padding", depth: "32", ext: "png", padding: [], testFile: "null",
                  sheetPadding: [0, 0], atlas: "None", atlasFormat: "none" },
                { tag: "PNG 32, packed, spaced, extruded, in pages, turned and deduplicated", depth: "32",
                  ext: "png", padding: [], testFile: "null", sheetPadding: [0, 0],
                  atlas: "JSON Hash (Phaser, PixiJS)", atlasFormat: "hash", layout: "Packed",
                  fields: [["sheetSpacing", 2], ["sheetBorder", 1], ["sheetExtrude", 1], ["sheetMaxSize", 2048],
                           ["sheetRotate", true], ["sheetDedupe", true]],
                  sheet: ["packed", 2, 1, 1, 2048, true, true, false] },
                { tag: "PNG 32, packed in power-of-two pages", depth: "32", ext: "png",
                  padding: [["powerOfTwoCheckBox", true]], testFile: "null", sheetPadding: [38, 4],
                  atlas: "JSON Array (Phaser, PixiJS)", atlasFormat: "array", layout: "Packed",
                  sheet: ["packed", 0, 0, 0, 0, false, false, true] },
                { tag: "BMP, padded to powers of two", depth: "24", ext: "bmp",
                  padding: [["powerOfTwoCheckBox", true]], testFile: "null", sheetPadding: [38, 4],
                  atlas: "JSON Hash (Phaser, PixiJS)", atlasFormat: "hash" },
                { tag: "TGA 24 to a given file, extra width", depth: "24", ext: "tga",
                  padding: [["extraWidth", 6]], testFile: "/sheet.tga", sheetPadding: [6, 0],
                  atlas: "Godot SpriteFrames (.tres)", atlasFormat: "godot" },
                { tag: "PNG 32 with Sparrow XML", depth: "32", ext: "png", padding: [], testFile: "null",
                  sheetPadding: [0, 0], atlas: "Sparrow XML (Starling, Flixel)", atlasFormat: "sparrow" },
                { tag: "PNG 32 with a libGDX atlas", depth: "32", ext: "png", padding: [], testFile: "null",
                  sheetPadding: [0, 0], atlas: "libGDX Atlas (libGDX, Spine)", atlasFormat: "libgdx" },
                { tag: "PNG 32 with a Phaser multi-atlas", depth: "32", ext: "png", padding: [], testFile: "null",
                  sheetPadding: [0, 0], atlas: "Phaser 3 Multi-Atlas", atlasFormat: "phaser-multi" }
            ]
        }

        function test_sheetRecord(data) {
            openDialog(exportAsSheetDialog)
            const paddingBox = findChild(sheetsOut, "paddingComponent")
            compare(paddingBox.visible, false)
            compare(paddingBox.canvasSizeWidth, 90)
            compare(paddingBox.canvasSizeHeight, 60)
            const testFile = data.testFile === "null" ? "null" : root.folder + data.testFile
            exportAsSheetDialog.testFileName = testFile
            selectFormat(exportAsSheetDialog, sheetsOut, data.ext)
            select(sheetsOut.bitdeptBox, data.depth)
            select(findChild(sheetsOut, "sheetAtlasData"), data.atlas)
            findChild(sheetsOut, "SOstartFrame").value = 1
            findChild(sheetsOut, "SOendFrame").value = 6
            for (const [name, value] of data.padding) {
                const field = findChild(paddingBox, name)
                if (field.checked !== undefined)
                    field.checked = value
                else
                    field.value = value
            }
            if (data.layout !== undefined)
                select(findChild(sheetsOut, "sheetLayout"), data.layout)
            for (const [name, value] of (data.fields || [])) {
                const field = findChild(sheetsOut, name)
                verify(field.enabled, name)
                if (field.checked !== undefined)
                    field.checked = value
                else
                    field.value = value
            }
            clickFooterButton(exportAsSheetDialog, "sheetExportButton")

            compare(root.errors, [])
            compare(root.exported.length, 1)
            compare(root.exported[0].kind, "sheet")
            const record = root.exported[0].record
            compareDocumentPart(record)
            compare(record[startFrameKey], 1)
            compare(record[endFrameKey], 6)
            compare(record[fileExtKey], data.ext)
            compare(record[bitDepthKey], data.depth)
            compare(record[sheetPaddingKey], Qt.size(data.sheetPadding[0], data.sheetPadding[1]))
            // Atlas data durations follow the preview's frame rate.
            compare(record[atlasDataFormatKey], data.atlasFormat)
            compare(record[framesPerSecondKey], 24)
            // The layout and its options; the plain grid's when none were chosen.
            const sheet = data.sheet || ["grid", 0, 0, 0, 0, false, false, false]
            compare([record[sheetLayoutKey], record[sheetSpacingKey], record[sheetBorderKey], record[sheetExtrudeKey],
                     record[sheetMaxSizeKey], record[sheetRotateKey], record[sheetDedupeKey],
                     record[sheetPowerOfTwoKey]], sheet)
            const keys = ["Model", "atlasDataFormat", "bitdepth", "canvasSize", "cellSize", "columns", "endFrame",
                          "fileExt", "framesPerSecond", "rows", "sheetPadding", "startFrame", "version",
                          "sheetLayout", "sheetSpacing", "sheetBorder", "sheetExtrude", "sheetMaxSize", "sheetRotate",
                          "sheetDedupe", "sheetPowerOfTwo"]
            if (testFile !== "null") {
                compare(record["exportFileName"], testFile)
                keys.push("exportFileName")
            }
            compare(Object.keys(record).sort(), keys.sort())
            // The given file is used once.
            compare(exportAsSheetDialog.testFileName, "null")
            sheetsOut.reset()
            findChild(sheetsOut, "sheetAtlasData").currentIndex = 0
        }

        // Frames are turned only where the data can say so, and only packed.
        function test_sheetRotateNeedsPackedJson() {
            openDialog(exportAsSheetDialog)
            const rotate = findChild(sheetsOut, "sheetRotate")
            const dedupe = findChild(sheetsOut, "sheetDedupe")
            select(findChild(sheetsOut, "sheetAtlasData"), "JSON Hash (Phaser, PixiJS)")
            compare([rotate.enabled, dedupe.enabled], [false, false])
            select(findChild(sheetsOut, "sheetLayout"), "Packed")
            compare([rotate.enabled, dedupe.enabled], [true, true])
            rotate.checked = true
            compare(sheetsOut.sheetRotate, true)
            select(findChild(sheetsOut, "sheetAtlasData"), "Godot SpriteFrames (.tres)")
            compare([rotate.enabled, sheetsOut.sheetRotate, dedupe.enabled], [false, false, true])
            select(findChild(sheetsOut, "sheetAtlasData"), "None")
            compare(rotate.enabled, false)
            sheetsOut.reset()
            findChild(sheetsOut, "sheetAtlasData").currentIndex = 0
            compare([findChild(sheetsOut, "sheetLayout").currentIndex, rotate.checked], [0, false])
        }

        function test_sheetPaddingToggleAndReset() {
            openDialog(exportAsSheetDialog)
            const toggle = findChild(sheetsOut, "paddingToggle")
            const paddingBox = findChild(sheetsOut, "paddingComponent")
            compare(toggle.text, "Show Advance Padding")
            // Room for every field down to the layout's check boxes.
            const dedupe = findChild(sheetsOut, "sheetDedupe")
            verify(dedupe.mapToItem(sheetsOut, 0, dedupe.height).y <= sheetsOut.height)
            mouseClick(toggle)
            compare(paddingBox.visible, true)
            compare(toggle.text, "Hide Advance Padding")
            // At least the room it had, and room for everything it holds.
            verify(sheetsOut.height >= 620)
            const finalHeight = findChild(paddingBox, "finalHeight")
            verify(finalHeight.mapToItem(sheetsOut, 0, finalHeight.height).y <= sheetsOut.height)
            tryCompare(exportAsSheetDialog, "height", sheetsOut.height + 120)
            findChild(paddingBox, "extraHeight").value = 9
            compare(sheetsOut.paddingheight, 9)
            sheetsOut.reset()
            compare(paddingBox.visible, false)
            compare([sheetsOut.paddingWidth, sheetsOut.paddingheight], [0, 0])
        }

        function test_movieRecord_data() {
            return [
                { tag: "GIF at the preview's rate", alpha: false, ext: "gif", rate: 24, testFile: "null" },
                { tag: "APNG with alpha, 60 fps, given file", alpha: true, ext: "apng", rate: 60,
                  testFile: "/clip.apng" },
                { tag: "MP4", alpha: false, ext: "mp4", rate: 1, testFile: "null" }
            ]
        }

        function test_movieRecord(data) {
            openDialog(exportAsMovieDialog)
            movieOut.filerByTrasprancySupport.checked = data.alpha
            const testFile = data.testFile === "null" ? "null" : root.folder + data.testFile
            exportAsMovieDialog.testFileName = testFile
            selectFormat(exportAsMovieDialog, movieOut, data.ext)
            movieOut.frameRate.value = data.rate
            findChild(movieOut, "startFrame").value = 3
            clickFooterButton(exportAsMovieDialog, "movieExportButton")

            compare(root.exported.length, 1)
            compare(root.exported[0].kind, "movie")
            const record = root.exported[0].record
            compareDocumentPart(record)
            compare(record[startFrameKey], 3)
            compare(record[endFrameKey], 7)
            compare(record[movieFPSKey], data.rate)
            compare(record[frameNameKey], "movieFrame")
            compare(record[fileExtKey], "png")
            compare(record[bitDepthKey], 32)
            compare(record[fileExtMovieKey], data.ext)
            const keys = ["Model", "bitdepth", "canvasSize", "cellSize", "columns", "endFrame", "fileExt", "fileExtMovie",
                          "frameName", "movieFPSKey", "rows", "startFrame", "version"]
            if (testFile !== "null") {
                compare(record["exportFileName"], testFile)
                keys.push("exportFileName")
            }
            compare(Object.keys(record).sort(), keys.sort())
            compare(exportAsMovieDialog.testFileName, "null")
            movieOut.filerByTrasprancySupport.checked = false
        }

        // Frames with durations of their own: the movie dialog offers them,
        // checked; unchecked, every frame shows at the dialog's rate.
        function test_movieFrameDurations_data() {
            return [
                { tag: "the frames' own", use: true, duration: 80 },
                { tag: "all at the rate", use: false, duration: undefined }
            ]
        }

        function test_movieFrameDurations(data) {
            openDialog(exportAsMovieDialog)
            verify(!movieOut.useFrameDurations.visible)
            exportAsMovieDialog.close()
            tryCompare(exportAsMovieDialog, "visible", false)

            const timed = frames.get(0)
            timed[frameDurationKey] = 80
            frames.insertModelObjects([timed], frames.count)
            openDialog(exportAsMovieDialog)
            verify(movieOut.useFrameDurations.visible)
            compare(movieOut.useFrameDurations.checked, true)
            movieOut.useFrameDurations.checked = data.use
            selectFormat(exportAsMovieDialog, movieOut, "gif")
            clickFooterButton(exportAsMovieDialog, "movieExportButton")
            compare(root.exported.length, 1)
            const model = root.exported[0].record["Model"]
            compare(model.length, 9)
            compare(model[8][frameDurationKey], data.duration)
            compare(model[0][frameDurationKey], undefined)
            compare(model[8]["frameRect"], frames.json[8]["frameRect"])
            undoStack.undo()
            compare(frames.count, 8)
        }

        // Without a format list nothing is exported and the window reports why.
        function test_missingFormatList_data() {
            return [
                { tag: "frames", dialog: exportAsFileDialog, content: filesOut },
                { tag: "sheet", dialog: exportAsSheetDialog, content: sheetsOut }
            ]
        }

        function test_missingFormatList(data) {
            openDialog(data.dialog)
            selectFormat(data.dialog, data.content, "tga")
            const saved = data.dialog.saveExt
            data.dialog.saveExt = null
            data.dialog.accept()
            tryCompare(data.dialog, "visible", false)
            data.dialog.saveExt = saved
            compare(root.exported, [])
            compare(root.errors.length, 1)
            compare(root.errors[0], { "title": "Could not find save format",
                                      "description": "Could not locate ext for format " + data.content.formatBox.currentText,
                                      "suggestion": "Please Contact Support" })
        }

        function test_grabs_data() {
            return [
                { tag: "frames", dialog: exportAsFileDialog, file: "framesdialog" },
                { tag: "sheet", dialog: exportAsSheetDialog, file: "sheetdialog" },
                { tag: "movie", dialog: exportAsMovieDialog, file: "moviedialog" }
            ]
        }

        function test_grabs(data) {
            openDialog(data.dialog)
            if (data.dialog === exportAsSheetDialog) {
                mouseClick(findChild(sheetsOut, "paddingToggle"))
                tryCompare(exportAsSheetDialog, "height", sheetsOut.height + 120)
            }
            waitForRendering(data.dialog.contentItem)
            grabImage(root).save(CW.getUserHomePath() + "/" + data.file + "-grab.png")
            if (data.dialog === exportAsSheetDialog)
                sheetsOut.reset()
        }
    }
}
