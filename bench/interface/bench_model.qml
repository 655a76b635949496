import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// Document edit cost as the document grows. Run by hand, never by CTest:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-model/bin/cellwright_qmltests -input bench/interface/bench_model.qml
// Each row adds its frames one at a time (one undo command each, as an import does
// without its group) and then undoes them all. The log lines split the time into the
// two phases and give the cost of the last 100 edits of each phase, which shows how
// the cost of one edit grows with the frame count.
TestCase {
    id: testCase
    name: "ImageTileModelBench"

    Component {
        id: undoComponent
        UndoManager {}
    }

    Component {
        id: modelComponent
        ImageTileModel {}
    }

    function benchmark_once_addThenUndoAll_data() {
        return [
            { tag: "100 frames", frames: 100 },
            { tag: "1000 frames", frames: 1000 },
            { tag: "3000 frames", frames: 3000 }
        ]
    }

    function benchmark_once_addThenUndoAll(data) {
        const undoStack = createTemporaryObject(undoComponent, testCase)
        const model = createTemporaryObject(modelComponent, testCase)
        model.undoStack = undoStack
        const tail = Math.min(100, data.frames)

        const addStart = Date.now()
        let tailStart = addStart
        for (let i = 0; i < data.frames; ++i) {
            if (i === data.frames - tail)
                tailStart = Date.now()
            model.addImagesWithRect(["file:///bench/" + i + ".png"], -1, [Qt.rect(0, 0, 16 + i % 48, 16 + i % 32)])
        }
        const addEnd = Date.now()
        compare(model.count, data.frames)

        let undoTailEnd = addEnd
        for (let i = 0; i < data.frames; ++i) {
            undoStack.undo()
            if (i === tail - 1)
                undoTailEnd = Date.now()
        }
        const undoEnd = Date.now()
        compare(model.count, 0)
        compare(model.json.length, 0)

        const perEdit = function (ms) { return (1000 * ms / tail).toFixed(0) + " us" }
        console.log(data.tag + ": add " + (addEnd - addStart) + " ms, undo " + (undoEnd - addEnd) + " ms; "
                    + "one add at full size " + perEdit(addEnd - tailStart) + ", one undo at full size "
                    + perEdit(undoTailEnd - addEnd))
    }
}
