import Cellwright.Document 1.0 as Document

// Adds the frames of an import to the end of the document in batches, as fast
// as the sizes of their pictures are measured (native: document/importqueue.h);
// the whole import is one undo group, also when it is cancelled half-way.
// Here it reaches the main window's progress dialog and the window itself,
// where they exist.
Document.ImportQueue {
    id: root
    objectName: "privateImportObjct"

    property var progressDialog: null
    property var app: null

    onDetailsAdded: function (text) {
        if (progressDialog)
            progressDialog.progressView.appendDetails(text)
    }
    onProgressed: function (status, value) {
        if (progressDialog)
            progressDialog.progressView.status = status
        if (app && typeof app.progressValue === "function")
            app.progressValue(value)
    }
    onFinished: function (closeDialog) {
        if (!progressDialog)
            return
        progressDialog.cancelFunction = null
        if (closeDialog)
            progressDialog.finished(true)
    }
    onErrorReported: function (error) {
        CW.emitError(error)
    }
}
