import QtQuick 2.15
import QtQml.Models 2.15

// The frames laid out in rows and columns, one TileFrame per frame, over the
// document and its undo history, which live here.
Grid {
    id: root
    objectName: "baseImageGridView"
    // A positioner needs at least one column; an empty document has none.
    columns: Math.max(1, frames.columns)

    // The grid view that the tiles reach the document, the zoom and the cell size through.
    property var gridView: null
    property real scaleFactor: gridView ? gridView.scaleFactor : 1

    property alias repeaterView: repeater
    property alias delegateModel: delegateModel
    property alias model: frames
    property alias undoStack: undoManager

    property int currentPreviewtIndex: 0
    property var currentPreviewItem: null

    onCurrentPreviewtIndexChanged: {
        if (currentPreviewtIndex < 0 || currentPreviewtIndex >= repeater.count)
            return
        if (currentPreviewItem)
            currentPreviewItem.isOutlined = false
        currentPreviewItem = repeater.itemAt(currentPreviewtIndex)
        if (currentPreviewItem)
            currentPreviewItem.isOutlined = true
    }

    move: Transition {
        id: moveTransition
        NumberAnimation {
            properties: "x,y"
            easing.type: Easing.OutQuad
        }
    }

    // While zooming the cells jump to their places instead of sliding there.
    states: State {
        name: "scaling"
        PropertyChanges {
            target: moveTransition
            enabled: false
        }
    }

    UndoManager {
        id: undoManager
    }

    ImageTileModel {
        id: frames
    }

    Repeater {
        id: repeater
        objectName: "gridRepeater"
        model: DelegateModel {
            id: delegateModel
            model: frames
            delegate: TileFrame {
                frameWidth: frames.cellWidth * root.scaleFactor
                frameHeight: frames.cellHeight * root.scaleFactor
                visualIndex: DelegateModel.itemsIndex
                isOutlined: false
                view: root.gridView
            }
        }
    }
}
