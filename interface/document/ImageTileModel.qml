import Cellwright.Document 1.0 as Document

// The document: the frames in display order and the layout that turns them
// into one sheet (native: document/imagetilemodel.h). Every edit goes through
// the undo manager in `undoStack`. Its error records go out through the main
// window, as every record does.
Document.ImageTileModel {
    objectName: "imageTileModel"

    onErrorReported: function (error) {
        if (typeof qApp !== "undefined" && qApp)
            qApp.errorEmitted(error)
        else
            console.warn("Error Emited: " + JSON.stringify(error))
    }
}
