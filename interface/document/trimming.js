// Trimming a document's frames to the pixels they show: the window's command
// runs the document's own trimming (document/frametrimming.h), which the
// command line runs too. `trimmer`, the trimming service, is the one it uses.
.pragma library

// Every frame to its own box (`perFrame`), or every frame to the one box that
// holds what any of them shows, which keeps them in place against each other.
// One undo step "Trim Frames"; none when nothing would change.
function trimFrames(frames, undoStack, trimmer, cw, perFrame) {
    cw.trimFrames(frames, undoStack, perFrame)
}
