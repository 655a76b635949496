import Cellwright.Document 1.0 as Document

// Linear history of document edits (native: document/undohistory.h). A command
// is a text with a redo and an undo action; pushing a command also performs
// it, so an edit is written once, as its redo action. Commands pushed between
// beginGroup() and endGroup() become one command that undoes its actions
// last first. The document's own edits are native commands in the same history.
Document.UndoManager {
    objectName: "undoManager"
}
