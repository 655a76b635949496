import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

TestCase {
    id: testCase
    name: "UndoManager"

    Component {
        id: managerComponent
        UndoManager {}
    }

    property UndoManager manager: null
    // What the actions did, in order; each action appends its own name.
    property var performed: []

    function init() {
        manager = createTemporaryObject(managerComponent, testCase)
        performed = []
    }

    function action(label) {
        return function () { testCase.performed.push(label) }
    }

    function pushLogged(text) {
        manager.push(text, action("undo " + text), action("redo " + text))
    }

    function test_pushPerformsAndRecords() {
        compare(manager.undoAllowed, false)
        compare(manager.undoText, "")
        compare(manager.redoText, "")
        pushLogged("A")
        compare(performed, ["redo A"])
        compare(manager.undoAllowed, true)
        compare(manager.redoAllowed, false)
        compare(manager.undoText, "A")
        manager.undo()
        compare(performed, ["redo A", "undo A"])
        compare(manager.undoAllowed, false)
        compare(manager.redoAllowed, true)
        compare(manager.redoText, "A")
        manager.redo()
        compare(performed, ["redo A", "undo A", "redo A"])
        compare(manager.undoText, "A")
    }

    function test_undoAndRedoAtTheEndsDoNothing() {
        manager.undo()
        manager.redo()
        pushLogged("A")
        manager.redo()
        manager.undo()
        manager.undo()
        compare(performed, ["redo A", "undo A"])
    }

    function test_pushAfterUndoDropsRedoHistory() {
        pushLogged("A")
        pushLogged("B")
        manager.undo()
        pushLogged("C")
        compare(manager.redoAllowed, false)
        compare(manager.undoText, "C")
        manager.undo()
        compare(manager.undoText, "A")
        compare(manager.redoText, "C")
        manager.undo()
        compare(performed, ["redo A", "redo B", "undo B", "redo C", "undo C", "undo A"])
    }

    // The grid's Undo command is "Undo " followed by the manager's text.
    function test_undoCommandTextWithEmptyHistory() {
        compare("Undo " + manager.undoText, "Undo ")
        pushLogged("A")
        compare("Undo " + manager.undoText, "Undo A")
        manager.undo()
        compare("Undo " + manager.undoText, "Undo ")
        compare("Redo " + manager.redoText, "Redo A")
    }

    function test_readOnlyValuesFollowBindings() {
        // A binding made before the history changes must follow it at once.
        const undoSpy = createTemporaryQmlObject(
                  "import QtQuick 2.15; QtObject { property var m; property string text: 'Undo ' + m.undoText;"
                  + " property bool can: m.undoAllowed; property bool canRedo: m.redoAllowed }", testCase)
        undoSpy.m = manager
        compare(undoSpy.text, "Undo ")
        pushLogged("Paste")
        compare(undoSpy.text, "Undo Paste")
        compare(undoSpy.can, true)
        manager.undo()
        compare(undoSpy.can, false)
        compare(undoSpy.canRedo, true)
        manager.clear()
        compare(undoSpy.canRedo, false)
    }

    function test_ignoresMismatchedArguments_data() {
        const f = function () { testCase.performed.push("ran") }
        return [
            { tag: "push with an undo array", method: "push", undo: [f], redo: f },
            { tag: "push with a redo array", method: "push", undo: f, redo: [f] },
            { tag: "pushArray with a single undo", method: "pushArray", undo: f, redo: [f] },
            { tag: "pushArray with a single redo", method: "pushArray", undo: [f], redo: f }
        ]
    }

    function test_ignoresMismatchedArguments(data) {
        manager[data.method]("X", data.undo, data.redo)
        compare(performed, [])
        compare(manager.undoAllowed, false)
    }

    function test_pushArrayUndoesInReverse() {
        manager.pushArray("Both", [action("undo 1"), action("undo 2")], [action("redo 1"), action("redo 2")])
        compare(performed, ["redo 1", "redo 2"])
        manager.undo()
        compare(performed, ["redo 1", "redo 2", "undo 2", "undo 1"])
        compare(manager.redoText, "Both")
    }

    function test_collectedGroupRunsAtEnd() {
        manager.beginGroup("Three")
        compare(manager.isCreatingGroup, true)
        pushLogged("1")
        pushLogged("2")
        pushLogged("3")
        compare(performed, [])
        compare(manager.undoAllowed, false)
        manager.endGroup()
        compare(manager.isCreatingGroup, false)
        compare(performed, ["redo 1", "redo 2", "redo 3"])
        compare(manager.undoText, "Three")
        manager.undo()
        compare(performed.slice(3), ["undo 3", "undo 2", "undo 1"])
        compare(manager.undoAllowed, false)
        manager.redo()
        compare(performed.slice(6), ["redo 1", "redo 2", "redo 3"])
    }

    function test_autoCallRedoGroupPerformsOnce() {
        manager.autoCallRedoGroup = true
        manager.beginGroup("Import Images")
        pushLogged("1")
        compare(performed, ["redo 1"])
        pushLogged("2")
        manager.endGroup()
        manager.autoCallRedoGroup = false
        compare(performed, ["redo 1", "redo 2"])
        compare(manager.autoCallRedo, true)
        compare(manager.undoText, "Import Images")
        manager.undo()
        compare(performed.slice(2), ["undo 2", "undo 1"])
    }

    function test_emptyGroupIsOneCommand() {
        manager.beginGroup("Nothing")
        manager.endGroup()
        compare(manager.undoAllowed, true)
        compare(manager.undoText, "Nothing")
        manager.undo()
        compare(manager.redoText, "Nothing")
        compare(performed, [])
    }

    // A drag records its moves while performing them itself, then closes the group
    // with autoCallRedo off so they are not performed twice.
    function test_dragMovesUndoLastFirst() {
        const order = [0, 1, 2, 3]
        function move(from, to) {
            return function () { order.splice(to, 0, order.splice(from, 1)[0]) }
        }
        for (let i = 0; i < 3; ++i) {
            if (!manager.isCreatingGroup)
                manager.beginGroup("Move")
            manager.push("Move", move(i + 1, i), move(i, i + 1))
            move(i, i + 1)()
        }
        manager.autoCallRedo = false
        manager.endGroup()
        manager.autoCallRedo = true
        compare(order, [1, 2, 3, 0])
        compare(manager.undoText, "Move")
        manager.undo()
        compare(order, [0, 1, 2, 3])
        manager.redo()
        compare(order, [1, 2, 3, 0])
    }

    function test_recordingOffPerformsWithoutRecording() {
        pushLogged("A")
        pushLogged("B")
        manager.undo()
        manager.enabled = false
        pushLogged("C")
        manager.enabled = true
        compare(performed, ["redo A", "redo B", "undo B", "redo C"])
        compare(manager.undoText, "A")
        compare(manager.redoText, "B")
        manager.redo()
        compare(manager.undoText, "B")
        compare(manager.redoAllowed, false)
    }

    function test_recordingOffWithoutAutoCallRedoDoesNothing() {
        manager.enabled = false
        manager.autoCallRedo = false
        pushLogged("A")
        compare(performed, [])
        compare(manager.undoAllowed, false)
    }

    function test_recordingOffInsideGroupPerformsAtOnce() {
        manager.beginGroup("G")
        manager.enabled = false
        pushLogged("off")
        manager.enabled = true
        pushLogged("on")
        compare(performed, ["redo off"])
        manager.endGroup()
        compare(performed, ["redo off", "redo on"])
        manager.undo()
        compare(performed, ["redo off", "redo on", "undo on"])
    }

    function test_endGroupWithoutBeginIsAScriptError_data() {
        return [
            { tag: "never opened", before: [], message: "Missing Begining Group Call For:  " },
            { tag: "after a closed group", before: ["Paste"], message: "Missing Begining Group Call For: Paste" }
        ]
    }

    function test_endGroupWithoutBeginIsAScriptError(data) {
        for (const text of data.before) {
            manager.beginGroup(text)
            manager.endGroup()
        }
        const undoTextBefore = manager.undoText
        let message = ""
        try {
            manager.endGroup()
        } catch (error) {
            message = error.message
        }
        compare(message, data.message)
        compare(manager.undoText, undoTextBefore)
        compare(manager.isCreatingGroup, false)
    }

    function test_beginGroupAgainDropsCollectedActions() {
        manager.beginGroup("First")
        pushLogged("lost")
        manager.beginGroup("Second")
        pushLogged("kept")
        manager.endGroup()
        compare(performed, ["redo kept"])
        compare(manager.undoText, "Second")
        manager.undo()
        compare(manager.undoAllowed, false)
    }

    function test_clearForgetsHistoryButNotOpenGroup() {
        pushLogged("A")
        pushLogged("B")
        manager.undo()
        manager.beginGroup("Open")
        pushLogged("C")
        manager.clear()
        compare(manager.undoAllowed, false)
        compare(manager.redoAllowed, false)
        compare(manager.isCreatingGroup, true)
        manager.endGroup()
        compare(manager.undoText, "Open")
        compare(performed, ["redo A", "redo B", "undo B", "redo C"])
    }

    function test_autoCallRedoOffRecordsWithoutPerforming() {
        manager.autoCallRedo = false
        pushLogged("A")
        compare(performed, [])
        compare(manager.undoText, "A")
        manager.undo()
        manager.redo()
        compare(performed, ["undo A", "redo A"])
    }
}
