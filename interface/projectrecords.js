// The error records of saving and opening projects (CW.saveProject and
// CW.openProject results), for the window and the command line alike.
.pragma library

function saveFailed(result) {
    return {
        "title": qsTr("Save Project"),
        "description": qsTr("Could not save %1: %2").arg(result.path).arg(result.error)
    }
}

function openFailed(result) {
    return {
        "title": qsTr("Open Project"),
        "description": qsTr("Could not open %1: %2").arg(result.path).arg(result.error)
    }
}

// Null when every picture of the opened project was found.
function picturesMissing(result) {
    if (result.missing.length === 0)
        return null
    return {
        "title": qsTr("Open Project"),
        "description": qsTr("%1 pictures of %2 could not be found or read; their frames are kept and show where each picture was:\n%3")
                           .arg(result.missing.length).arg(result.path).arg(result.missing.join("\n"))
    }
}
