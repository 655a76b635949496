// The export dialogs' side of an export: filling their format lists when they
// open and building the export record when they are accepted. Imported by the
// main window, whose scope supplies CW and the published key names.

// The document part of every export record, from the frame model: the
// document's own (document/exportdata.h), which the command line starts its
// records with too.
function createJSONExportData(frames) {
    return CW.documentExportData(frames)
}

// Frames and sheet dialogs: the still-image formats with their bit depths, on
// `dialog` (saveExt, saveFormats, bitdepthMap) and in `content`'s boxes.
function loadSaveFormats(dialog, content) {
    const formats = CW.getSaveFileName()
    console.debug(JSON.stringify(formats))
    dialog.saveExt = formats[saveFileDialogFormatsExt]
    console.debug("ext list " + JSON.stringify(dialog.saveExt))
    dialog.saveFormats = formats[saveFileDialogFormats]
    dialog.bitdepthMap = formats[bitDepthKey]
    content.saveExt = dialog.saveExt
    content.bitdepthMap = dialog.bitdepthMap
    content.formatBox.model = dialog.saveFormats
    content.updateBitDepths()
}

// Movie dialog: the movie formats, only those that keep alpha while the
// content's filter box is checked.
function loadMovieFormats(dialog, content) {
    const formats = CW.getSaveMovieFileNamesFilters(content.bitFilter)
    dialog.saveExt = formats[saveFileDialogFormatsExt]
    dialog.saveFormats = formats[saveFileDialogFormats]
    content.formatBox.model = dialog.saveFormats
}

function privateChosenExt(dialog, content) {
    return dialog.saveExt[content.formatBox.currentIndex]
}

// The test hook of the sheet and movie dialogs: a path to write to without
// asking, used once.
function privateTakeTestFileName(dialog, record) {
    if (dialog.testFileName !== "null") {
        record["exportFileName"] = dialog.testFileName
        dialog.testFileName = "null"
    }
}

// The record of the frames dialog, or null when it has no format list.
function framesRecord(base, dialog, content) {
    if (dialog.saveExt === null || dialog.saveExt === undefined)
        return null
    const record = base
    record[startFrameKey] = content.startFrame
    record[endFrameKey] = content.endFrame
    record[saveFolderPathKey] = content.folderPath.text
    record[frameNameKey] = content.framePrefix
    record[numberWidthKey] = content.numberWidth
    record[fileExtKey] = privateChosenExt(dialog, content)
    record[bitDepthKey] = content.bitdeptBox.currentText
    return record
}

// The record of the sheet dialog, or null when it has no format list.
function sheetRecord(base, dialog, content) {
    if (dialog.saveExt === null || dialog.saveExt === undefined)
        return null
    const record = base
    record[startFrameKey] = content.startFrame
    record[endFrameKey] = content.endFrame
    record[fileExtKey] = privateChosenExt(dialog, content)
    record[bitDepthKey] = content.bitdeptBox.currentText
    privateTakeTestFileName(dialog, record)
    record[sheetPaddingKey] = Qt.size(content.paddingWidth, content.paddingheight)
    record[atlasDataFormatKey] = content.atlasDataFormat
    record[framesPerSecondKey] = dialog.previewFPS
    record[sheetLayoutKey] = content.sheetLayout
    record[sheetSpacingKey] = content.sheetSpacing
    record[sheetBorderKey] = content.sheetBorder
    record[sheetExtrudeKey] = content.sheetExtrude
    record[sheetMaxSizeKey] = content.sheetMaxSize
    record[sheetRotateKey] = content.sheetRotate
    record[sheetDedupeKey] = content.sheetDedupe
    record[sheetPowerOfTwoKey] = content.sheetPowerOfTwo
    return record
}

// The record of the movie dialog.
function movieRecord(base, dialog, content) {
    const record = base
    record[startFrameKey] = content.startFrame
    record[endFrameKey] = content.endFrame
    record[movieFPSKey] = content.frameRate.value
    record[frameNameKey] = "movieFrame"
    privateTakeTestFileName(dialog, record)
    record[fileExtKey] = "png"
    record[bitDepthKey] = 32
    record[fileExtMovieKey] = privateChosenExt(dialog, content)
    // Without their own durations every frame shows at the frame rate.
    if (content.useFrameDurations.visible && !content.useFrameDurations.checked)
        record["Model"] = record["Model"].map(function (frame) {
            const atTheRate = Object.assign({}, frame)
            delete atTheRate[frameDurationKey]
            return atTheRate
        })
    return record
}

// What the window reports when a frames or sheet dialog has no format list.
function missingFormatError(content) {
    return {
        "title": qsTr("Could not find save format"),
        "description": qsTr("Could not locate ext for format ") + content.formatBox.currentText,
        "suggestion": qsTr("Please Contact Support")
    }
}
