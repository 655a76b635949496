// The error records of saving and opening projects (CW.saveProject and
// CW.openProject results): the program's own (services/projectrecords.h),
// which the command line posts as well.
.pragma library
.import Cellwright.Services 1.0 as Services

// The records a save posts: its failure, or the pictures it left outside; none when all went well.
function afterSave(result) {
    return Services.ProjectRecords.afterSave(result)
}

function openFailed(result) {
    return Services.ProjectRecords.openFailed(result)
}

// Null when every picture of the opened project was found. `shownName`: how
// the project is named to the user when not by its file (a restored copy).
function picturesMissing(result, shownName) {
    return Services.ProjectRecords.picturesMissing(result, shownName || "")
}
