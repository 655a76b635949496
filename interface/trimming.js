// Trimming a document's frames to the pixels they show: one piece of code for
// the editor's command and the command line. `trimmer` is the trimming service.
.pragma library

function privateAnyRectDiffers(frames, rects, field) {
    for (let i = 0; i < rects.length; ++i) {
        const current = frames.get(i)[field]
        const wanted = rects[i]
        if (current.x !== wanted.x || current.y !== wanted.y || current.width !== wanted.width
                || current.height !== wanted.height)
            return true
    }
    return false
}

// Frames added a moment ago wait for their tiles to measure their pictures,
// which happens on the thread pool, and only for tiles on screen. Trimming one
// of them would trim its 1 x 1 placeholder, and the size arriving afterwards
// would put back the whole picture's rectangles over the trim: they are
// measured here first, as their tiles would. A picture that cannot be
// measured keeps its placeholder, as the trimming service keeps its frame.
function privateMeasureWaitingFrames(frames, cw) {
    const sizes = {}
    for (let i = 0; i < frames.count; ++i) {
        if (!frames.waitsForImageSize(i))
            continue
        const source = frames.get(i).imageFrame
        if (!(source in sizes))
            sizes[source] = cw.measurePicture(source)
        const size = sizes[source]
        if (typeof size === "object" && size.width > 0 && size.height > 0)
            frames.updateImageSize(i, size)
    }
}

// Every frame to its own box (`perFrame`), or every frame to the one box that
// holds what any of them shows, which keeps them in place against each other.
// One undo step "Trim Frames"; none when nothing would change.
function trimFrames(frames, undoStack, trimmer, cw, perFrame) {
    if (frames.count === 0)
        return
    privateMeasureWaitingFrames(frames, cw)
    const items = []
    for (let i = 0; i < frames.count; ++i) {
        const element = frames.get(i)
        items.push(cw.imageModelItem(element.imageSheetClippingRect, element.imageFrame))
    }
    const rects = perFrame ? trimmer.extractRects(items) : trimmer.extractRectsPreserveLocation(items)
    // The trimming service reports its own failures and hands back nothing.
    if (!rects || rects.length !== items.length)
        return
    // Nothing to trim: no step in the undo history that changes nothing.
    if (!frames.powerOftwo && !frames.overideLargestFrameSize && !privateAnyRectDiffers(frames, rects, "imageTrimRect"))
        return
    undoStack.beginGroup(qsTr("Trim Frames"))
    frames.powerOftwo = false
    frames.overideLargestFrameSize = false
    for (let i = 0; i < rects.length; ++i)
        frames.setRect([i], rects[i], "imageTrimRect")
    undoStack.endGroup()
}
