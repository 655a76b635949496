import QtQuick 2.15
import QtQml.Models 2.15
import Views 1.0

// The frames laid out in rows and columns, one TileFrame per frame on screen,
// over the document and its undo history, which live here.
//
// Only cells on screen have delegates: the grid view tells which columns and
// rows of cells it shows (`shownFirstColumn` ... `shownLastRow`; all of them
// while it knows no visible area), and only those frames are in the delegate
// model's group "shown", which a GridView as wide and as tall as that
// rectangle lays out. A document of thousands of frames, in a sheet far wider
// than the window, costs what a screenful of its cells costs.
Item {
    id: root
    objectName: "baseImageGridView"
    // A layout needs at least one column; an empty document has none.
    readonly property int columns: Math.max(1, frames.columns)
    width: frames.count > 0 ? columns * privateCellWidth : 0
    height: frames.count > 0 ? Math.ceil(frames.count / columns) * privateCellHeight : 0

    // The grid view that the tiles reach the document, the zoom and the cell size through.
    property var gridView: null
    property real scaleFactor: gridView ? gridView.scaleFactor : 1

    property alias repeaterView: repeaterAdapter
    property alias delegateModel: delegateModel
    property alias model: frames
    property alias undoStack: undoManager
    property alias cellView: cells

    property int currentPreviewtIndex: 0
    property var currentPreviewItem: null

    // Whole pixels, as the tiles take them.
    readonly property int privateCellWidth: Math.floor(frames.cellWidth * scaleFactor)
    readonly property int privateCellHeight: Math.floor(frames.cellHeight * scaleFactor)
    // The outline stays where it was while the preview's index is outside the document.
    property int privateOutlinedIndex: 0

    // The cells on screen, as the grid view settles them.
    readonly property bool privateWindowed: gridView !== null && gridView.shownLastRow !== undefined
                                            && gridView.shownLastRow < 2147483647
    // The rectangle of cells whose frames are in the group "shown", as it was
    // when the group was last brought up to date; the cells' GridView covers it.
    property int privateFirstShownRow: 0
    property int privateFirstShownColumn: 0
    property int privateShownRows: 0
    property int privateShownColumns: 0
    // Whether the group holds exactly that rectangle's frames: a change to the
    // document moves frames in and out of it until the delegate model has taken
    // the change in.
    property bool privateShownInStep: true

    // The document's count and columns when the group was last brought up to date.
    property int privateShownCount: 0
    property int privateShownLayoutColumns: 0

    onColumnsChanged: privateShowCells(false)
    onPrivateWindowedChanged: privateShowCells(false)
    // The rectangle in sight, once all four of its edges are settled.
    Connections {
        target: root.gridView
        ignoreUnknownSignals: true
        function onShownCellsSettled() { root.privateShowCells(false) }
    }
    // Told once the delegate model has taken in a change of the document; the
    // group changed here reaches the cells' view with that change, as one.
    Connections {
        target: delegateModel.items
        function onChanged() { root.privateShowCells(true) }
    }
    Component.onCompleted: privateShowCells(true)

    // Puts the frames of the cells on screen, and only those, in the group
    // "shown". After an edit of the document the group is read back to learn
    // which frames it holds; otherwise it holds the last rectangle's.
    function privateShowCells(documentChanged) {
        const count = frames.count
        // The delegate model has not taken in a change yet: it tells when it has.
        if (delegateModel.items.count !== count) {
            privateShownInStep = false
            return
        }
        const columns = root.columns
        const rows = count > 0 ? Math.ceil(count / columns) : 0
        let firstRow = 0
        let lastRow = rows - 1
        let firstColumn = 0
        let lastColumn = columns - 1
        if (privateWindowed) {
            firstRow = Math.max(firstRow, gridView.shownFirstRow)
            lastRow = Math.min(lastRow, gridView.shownLastRow)
            firstColumn = Math.max(firstColumn, gridView.shownFirstColumn)
            lastColumn = Math.min(lastColumn, gridView.shownLastColumn)
        }
        if (lastRow < firstRow || lastColumn < firstColumn) {
            lastRow = firstRow - 1
            lastColumn = firstColumn - 1
        }
        // The frames in the group now, by their place in the document, ascending.
        const members = []
        if (!documentChanged && privateShownInStep && count === privateShownCount
                && columns === privateShownLayoutColumns) {
            for (const range of privateRectangleFrames(privateFirstShownRow, privateFirstShownRow + privateShownRows - 1,
                                                       privateFirstShownColumn,
                                                       privateFirstShownColumn + privateShownColumns - 1)) {
                for (let index = range[0]; index <= range[1]; ++index)
                    members.push(index)
            }
        } else {
            for (let i = 0; i < shownGroup.count; ++i)
                members.push(shownGroup.get(i).itemsIndex)
        }
        const wanted = privateRectangleFrames(firstRow, lastRow, firstColumn, lastColumn)
        const toRemove = []
        const toAdd = []
        const addRun = function (runs, index) {
            const run = runs.length > 0 ? runs[runs.length - 1] : null
            if (run && run[1] === index - 1)
                run[1] = index
            else
                runs.push([index, index])
        }
        let member = 0
        for (const range of wanted) {
            while (member < members.length && members[member] < range[0])
                addRun(toRemove, members[member++])
            for (let index = range[0]; index <= range[1]; ++index) {
                if (member < members.length && members[member] === index)
                    ++member
                else
                    addRun(toAdd, index)
            }
        }
        while (member < members.length)
            addRun(toRemove, members[member++])
        for (const run of toRemove)
            delegateModel.items.removeGroups(run[0], run[1] - run[0] + 1, "shown")
        for (const run of toAdd)
            delegateModel.items.addGroups(run[0], run[1] - run[0] + 1, "shown")
        privateFirstShownRow = firstRow
        privateFirstShownColumn = firstColumn
        privateShownRows = lastRow - firstRow + 1
        privateShownColumns = lastColumn - firstColumn + 1
        privateShownCount = count
        privateShownLayoutColumns = columns
        privateShownInStep = true
        cells.privateFollow()
    }

    // The frames of the cells in the rows and columns given, as runs of
    // places in the document, one per row.
    function privateRectangleFrames(firstRow, lastRow, firstColumn, lastColumn) {
        const count = frames.count
        const columns = root.columns
        const runs = []
        for (let row = firstRow; row <= lastRow; ++row) {
            const first = row * columns + firstColumn
            const last = Math.min(count - 1, row * columns + lastColumn)
            if (first <= last)
                runs.push([first, last])
        }
        return runs
    }

    onCurrentPreviewtIndexChanged: {
        if (currentPreviewtIndex < 0 || currentPreviewtIndex >= frames.count)
            return
        privateOutlinedIndex = currentPreviewtIndex
        currentPreviewItem = repeaterAdapter.itemAt(currentPreviewtIndex)
    }

    // The Repeater-like face the grid view and the tests reach the delegates through.
    QtObject {
        id: repeaterAdapter
        objectName: "gridRepeater"
        readonly property int count: frames.count

        // Null for a frame whose cell is not on screen.
        function itemAt(index) {
            if (index < 0 || index >= frames.count || index >= delegateModel.items.count)
                return null
            if (root.privateShownInStep) {
                // The group holds the rectangle's frames in order, row by row.
                const row = Math.floor(index / root.columns) - root.privateFirstShownRow
                const column = index % root.columns - root.privateFirstShownColumn
                if (row < 0 || row >= root.privateShownRows || column < 0 || column >= root.privateShownColumns)
                    return null
                const item = cells.itemAtIndex(row * root.privateShownColumns + column)
                if (item && item.visualIndex === index)
                    return item
            }
            const entry = delegateModel.items.get(index)
            return entry.inShown ? cells.itemAtIndex(entry.shownIndex) : null
        }
    }

    UndoManager {
        id: undoManager
    }

    // Bound here rather than by a later assignment: whatever reaches the
    // document from a Component.onCompleted finds its history already there.
    ImageTileModel {
        id: frames
        undoStack: undoManager
    }

    DelegateModel {
        id: delegateModel
        model: frames
        groups: DelegateModelGroup {
            id: shownGroup
            name: "shown"
            includeByDefault: false
        }
        filterOnGroup: "shown"
        delegate: TileFrame {
            frameWidth: root.privateCellWidth
            frameHeight: root.privateCellHeight
            visualIndex: DelegateModel.itemsIndex
            isOutlined: visualIndex === root.privateOutlinedIndex
            isHighlighted: root.gridView !== null && root.gridView.selectionRevision >= 0
                           && root.gridView.isModelIdSelected(objID)
            view: root.gridView
        }
    }

    // The cells on screen, laid out where they would be if all of them were,
    // scrolled to its first row however it moved its content meanwhile.
    GridView {
        id: cells
        objectName: "gridCells"
        x: root.privateFirstShownColumn * root.privateCellWidth
        y: root.privateFirstShownRow * root.privateCellHeight
        // Half a cell more than the columns need keeps rounding from dropping one.
        width: root.privateShownColumns * root.privateCellWidth + root.privateCellWidth / 2
        height: root.privateShownRows * root.privateCellHeight
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        flow: GridView.FlowLeftToRight
        cellWidth: Math.max(1, root.privateCellWidth)
        cellHeight: Math.max(1, root.privateCellHeight)
        model: delegateModel

        // Followed by hand rather than bound: reading originY can lay the
        // view out again and move originY, which a binding reports as a loop.
        // The view also moves its content by itself when the model changes;
        // it must keep showing the rows under it.
        property bool privateFollowing: false
        function privateFollow() {
            if (privateFollowing)
                return
            privateFollowing = true
            // Each move may shift originY once more as the rows are laid out again.
            for (let turn = 0; turn < 4; ++turn) {
                const wanted = originY
                if (contentY === wanted)
                    break
                contentY = wanted
            }
            privateFollowing = false
        }
        onOriginYChanged: privateFollow()
        onContentYChanged: privateFollow()
        Component.onCompleted: privateFollow()

        move: Transition {
            id: moveTransition
            NumberAnimation {
                properties: "x,y"
                easing.type: Easing.OutQuad
            }
        }
        moveDisplaced: Transition {
            id: displacedTransition
            NumberAnimation {
                properties: "x,y"
                easing.type: Easing.OutQuad
            }
        }
    }

    // The cells' numbers, white with a dark outline at each cell's corner:
    // one item draws them all, over the cells, so that they cost one draw
    // call instead of one between every two pictures.
    TileNumbers {
        id: numbers
        objectName: "tileNumbers"
        width: root.width
        height: root.height
        count: frames.count
        columns: root.columns
        cellWidth: root.privateCellWidth
        cellHeight: root.privateCellHeight
        firstRow: root.privateWindowed ? root.gridView.shownFirstRow : 0
        lastRow: root.privateWindowed ? root.gridView.shownLastRow : 2147483647
        firstColumn: root.privateWindowed ? root.gridView.shownFirstColumn : 0
        lastColumn: root.privateWindowed ? root.gridView.shownLastColumn : 2147483647
    }

    // While zooming the cells jump to their places instead of sliding there.
    states: State {
        name: "scaling"
        PropertyChanges {
            target: moveTransition
            enabled: false
        }
        PropertyChanges {
            target: displacedTransition
            enabled: false
        }
    }
}
