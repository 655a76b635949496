import QtQuick 2.15
import QtQml.Models 2.15
import Views 1.0

// The frames laid out in rows and columns, one TileFrame per frame on screen,
// over the document and its undo history, which live here.
//
// Only cells on screen have delegates: a GridView looks at the rows that the
// grid view shows (`shownFirstRow` to `shownLastRow`; all rows while it knows
// no visible area), so a document of thousands of frames costs what a
// screenful of rows of them costs.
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

    // The rows of cells on screen, as the grid view settles them.
    readonly property bool privateWindowed: gridView !== null && gridView.shownLastRow !== undefined
                                            && gridView.shownLastRow < 2147483647
    readonly property real privateTop: privateWindowed
                                       ? Math.max(0, Math.min(height, gridView.shownFirstRow * privateCellHeight)) : 0
    onPrivateTopChanged: cells.privateFollow()
    readonly property real privateBottom: privateWindowed
                                          ? Math.max(privateTop, Math.min(height, (gridView.shownLastRow + 1)
                                                                                  * privateCellHeight))
                                          : height

    onCurrentPreviewtIndexChanged: {
        if (currentPreviewtIndex < 0 || currentPreviewtIndex >= frames.count)
            return
        privateOutlinedIndex = currentPreviewtIndex
        currentPreviewItem = cells.itemAtIndex(currentPreviewtIndex)
    }

    // The Repeater-like face the grid view and the tests reach the delegates through.
    QtObject {
        id: repeaterAdapter
        objectName: "gridRepeater"
        readonly property int count: cells.count

        // Null for a frame whose cell is not on screen.
        function itemAt(index) {
            return cells.itemAtIndex(index)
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

    // A window onto the rows on screen: as tall as the visible part of the
    // cells, scrolled to the same place, so every cell lies where it would if
    // all of them were laid out.
    GridView {
        id: cells
        objectName: "gridCells"
        y: root.privateTop
        // Half a cell more than the columns need keeps rounding from dropping one.
        width: root.width + root.privateCellWidth / 2
        height: root.privateBottom - root.privateTop
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        flow: GridView.FlowLeftToRight
        cellWidth: Math.max(1, root.privateCellWidth)
        cellHeight: Math.max(1, root.privateCellHeight)
        cacheBuffer: Math.max(0, root.privateCellHeight)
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
                const wanted = root.privateTop + originY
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
