import QtQml 2.15

// Linear history of document edits. A command is a text with a redo and an undo
// action; pushing a command also performs it, so an edit is written once, as its
// redo action. Commands pushed between beginGroup() and endGroup() become one
// command that undoes its actions last first.
QtObject {
    id: root
    objectName: "undoManager"

    // Bound by the Undo/Redo commands of the grid, so they follow every history change.
    readonly property bool undoAllowed: { root.privateRevision; return root.canUndo() }
    readonly property bool redoAllowed: { root.privateRevision; return root.canRedo() }
    readonly property string undoText: { root.privateRevision; return root.undoString() }
    readonly property string redoText: { root.privateRevision; return root.redoString() }

    // Recording switch: while false, pushed commands are performed but not kept.
    property bool enabled: true
    property bool autoCallRedo: true
    property bool autoCallRedoGroup: false
    readonly property bool isCreatingGroup: privateGroupOpen

    // The command list is a plain array mutated in place; the revision tells the
    // read-only properties above that it changed.
    property var privateCommands: []
    property int privateIndex: -1
    property int privateRevision: 0
    property bool privateGroupOpen: false
    property string privateGroupText: " "
    property var privateGroupUndoActions: []
    property var privateGroupRedoActions: []

    function push(friendlyCommandText, undoMethod, redoMethod) {
        if (Array.isArray(undoMethod) || Array.isArray(redoMethod))
            return
        privateCollectOrRecord(friendlyCommandText, undoMethod, redoMethod)
    }

    function pushArray(friendlyCommandText, undoMethodArray, redoMethodArray) {
        if (!Array.isArray(undoMethodArray) || !Array.isArray(redoMethodArray))
            return
        const composite = privateComposite(undoMethodArray, redoMethodArray)
        privateCollectOrRecord(friendlyCommandText, composite.undoMethod, composite.redoMethod)
    }

    function beginGroup(undoText) {
        privateGroupText = undoText
        privateGroupUndoActions = []
        privateGroupRedoActions = []
        privateGroupOpen = true
    }

    function endGroup() {
        if (!privateGroupOpen)
            throw new Error("Missing Begining Group Call For: " + privateGroupText)
        privateGroupOpen = false
        const composite = privateComposite(privateGroupUndoActions, privateGroupRedoActions)
        privateGroupUndoActions = []
        privateGroupRedoActions = []
        const autoCallRedoOnEntry = autoCallRedo
        // Actions collected with autoCallRedoGroup on have already been performed.
        if (autoCallRedoGroup)
            autoCallRedo = false
        try {
            privateRecord({
                "text": privateGroupText,
                "undoMethod": composite.undoMethod,
                "redoMethod": composite.redoMethod
            })
        } finally {
            autoCallRedo = autoCallRedoOnEntry
        }
    }

    function undo() {
        if (!canUndo())
            return
        privateCommands[privateIndex].undoMethod()
        privateIndex = privateIndex - 1
        privateRevision++
    }

    function redo() {
        if (!canRedo())
            return
        privateIndex = privateIndex + 1
        privateRevision++
        privateCommands[privateIndex].redoMethod()
    }

    function canUndo() {
        return privateIndex >= 0
    }

    function canRedo() {
        return privateIndex < privateCommands.length - 1
    }

    function undoString() {
        return canUndo() ? privateCommands[privateIndex].text : ""
    }

    function redoString() {
        return canRedo() ? privateCommands[privateIndex + 1].text : ""
    }

    function clear() {
        privateIndex = -1
        privateCommands = []
        privateRevision++
    }

    // Copies the lists, so a caller that keeps filling its arrays cannot change a
    // command that is already in the history.
    function privateComposite(undoMethods, redoMethods) {
        const undoList = undoMethods.slice()
        const redoList = redoMethods.slice()
        return {
            "undoMethod": function () {
                for (let i = undoList.length - 1; i >= 0; --i)
                    undoList[i]()
            },
            "redoMethod": function () {
                for (let i = 0; i < redoList.length; ++i)
                    redoList[i]()
            }
        }
    }

    function privateCollectOrRecord(text, undoMethod, redoMethod) {
        if (!privateGroupOpen) {
            privateRecord({ "text": text, "undoMethod": undoMethod, "redoMethod": redoMethod })
            return
        }
        if (!enabled) {
            redoMethod()
            return
        }
        privateGroupUndoActions.push(undoMethod)
        privateGroupRedoActions.push(redoMethod)
        if (autoCallRedoGroup)
            redoMethod()
    }

    function privateRecord(command) {
        if (enabled) {
            privateCommands.splice(privateIndex + 1)
            privateCommands.push(command)
            privateIndex = privateCommands.length - 1
            privateRevision++
        }
        if (autoCallRedo)
            command.redoMethod()
    }
}
