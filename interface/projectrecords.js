// The error records of saving and opening projects (CW.saveProject and
// CW.openProject results), for the window and the command line alike.
.pragma library

function saveFailed(result) {
    return {
        "title": qsTr("Save Project"),
        "description": qsTr("Could not save %1: %2").arg(result.path).arg(result.error)
    }
}

// Null when every picture that was to go inside the saved project went inside.
function picturesLeftOutside(result) {
    const left = result.leftOutside
    if (!left || left.length === 0)
        return null
    const named = left.map(function (picture) { return picture.name + " (" + picture.reason + ")" })
    return {
        "title": qsTr("Save Project"),
        "description": qsTr("%n picture(s) could not be put inside the project %1: %2. Their frames name the files where they are.",
                            "", left.length).arg(result.path).arg(named.join(", "))
    }
}

// The records a save posts: its failure, or the pictures it left outside; none when all went well.
function afterSave(result) {
    if (result.error !== "")
        return [saveFailed(result)]
    const outside = picturesLeftOutside(result)
    return outside ? [outside] : []
}

function openFailed(result) {
    return {
        "title": qsTr("Open Project"),
        "description": qsTr("Could not open %1: %2").arg(result.path).arg(result.error)
    }
}

// Null when every picture of the opened project was found. `shownName`: how
// the project is named to the user when not by its file (a restored copy).
function picturesMissing(result, shownName) {
    if (result.missing.length === 0)
        return null
    return {
        "title": qsTr("Open Project"),
        "description": qsTr("%n picture(s) of %1 could not be found or read; their frames are kept and show where each picture was:\n%2",
                            "", result.missing.length).arg(shownName || result.path).arg(result.missing.join("\n"))
    }
}
