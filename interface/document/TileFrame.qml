import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQml.Models 2.15
import Views 1.0

// One cell of the frame grid: the frame centred in the cell, its border and
// its selection highlight (the grid draws the cells' numbers over them all).
// Dragging the frame onto another cell reorders the document; all moves of
// one drag become one undo step "Move".
//
// The grid hands every delegate its view, through which the frame model
// (`viewModel`), the undo manager (`undoMangerStack`), the cell size and the
// zoom factor (`scaleFactor`) are reached; while files are dragged over the
// grid its `containsFileDrag` is true and keeps tool tips away. The frame's
// fields come from the model roles; the highlight colour from the main
// window's settings (`qApp.settings`).
Rectangle {
    id: root
    objectName: "tileRoot_" + visualIndex
    width: frameWidth
    height: frameHeight
    color: "transparent"
    // The grid makes cells only for the frames on screen. The dragged one is
    // kept while its frame is dragged, also when the view scrolls it away:
    // the drag ends, and closes its undo step, only with the cell.
    onPrivateDraggingChanged: {
        if (DelegateModel.model)
            DelegateModel.inPersistedItems = privateDragging
    }
    Component.onDestruction: privateEndDrag()

    property int frameWidth: 0
    property int frameHeight: 0
    property int visualIndex: 0
    property var view: null
    property bool isOutlined: false
    property bool isHighlighted: false
    property int objID: privateElement ? privateElement.objID : 0
    property string objIDStr: String(objID)

    // The delegate context's model object, or null where the delegate was made
    // outside a view.
    readonly property var privateElement: typeof model !== "undefined" && model ? model : null
    // Set on the dragged delegate when its drag opened the undo group, so that
    // the drag closes only its own group and never one that is still collecting
    // someone else's edits (an import running in the background).
    property bool privateOwnsMoveGroup: false
    readonly property bool privateDragging: mouseArea.drag.active
    // The frame's picture (a `Tile`).
    readonly property Item tileItem: tile
    // The picture was missing when its project was opened: what the tile
    // draws instead says nothing of the frame's size.
    readonly property bool privateMissing: privateElement !== null && CW.isMissingPicture(privateElement.imageFrame)

    // The tile follows its own row's roles, so a change to one frame touches
    // one tile; this puts the row's values in again by hand.
    function refreshTile() {
        const element = privateElement
        if (!element)
            return
        const tile = tileItem
        if (!tile)
            return
        tile.trimRect = privateWholeRect(element.imageTrimRect)
        tile.imageRect = privateWholeRect(element.imageSheetClippingRect)
        tile.imageSource = element.imageFrame
    }

    function privateWholeRect(rect) {
        if (!rect)
            return Qt.rect(0, 0, 0, 0)
        return Qt.rect(Math.floor(rect.x), Math.floor(rect.y), Math.floor(rect.width), Math.floor(rect.height))
    }

    // A tile dragged from `source` entered this cell: move its frame here.
    function privateMoveHere(source) {
        // Drags that do not come from a tile of this grid (files, other views)
        // carry no visual index of this model.
        if (!source || typeof source.visualIndex !== "number" || source.view !== root.view || !root.view)
            return
        const from = source.visualIndex
        const to = root.visualIndex
        if (from === to)
            return
        const stack = root.view.undoMangerStack
        const frames = root.view.viewModel
        if (!stack.isCreatingGroup) {
            stack.beginGroup(qsTr("Move"))
            source.privateOwnsMoveGroup = true
        }
        // A group collects without performing, except while the undo manager is
        // told to perform at once; the move must happen exactly once.
        const performedByPush = stack.autoCallRedoGroup || !stack.enabled
        stack.push(qsTr("Move"), function () {
            frames.move(to, from, 1)
            frames.updateJSON()
        }, function () {
            frames.move(from, to, 1)
            frames.updateJSON()
        })
        if (!performedByPush) {
            frames.move(from, to, 1)
            frames.updateJSON()
        }
    }

    // The moves were performed while dragging; closing the group only records them.
    function privateEndDrag() {
        const ownsGroup = privateOwnsMoveGroup
        privateOwnsMoveGroup = false
        if (!ownsGroup || !root.view)
            return
        const stack = root.view.undoMangerStack
        if (!stack || !stack.isCreatingGroup)
            return
        stack.autoCallRedo = false
        try {
            stack.endGroup()
        } finally {
            stack.autoCallRedo = true
        }
    }

    Tile {
        id: tile
        objectName: "tileImage"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        scale: root.view ? root.view.scaleFactor : 1
        displayScale: scale
        smooth: typeof qApp !== "undefined" && qApp && qApp.settings ? qApp.settings.smoothZoom : true
        trimRect: root.privateElement ? root.privateWholeRect(root.privateElement.imageTrimRect)
                                      : Qt.rect(0, 0, 0, 0)
        imageRect: root.privateElement ? root.privateWholeRect(root.privateElement.imageSheetClippingRect)
                                       : Qt.rect(0, 0, 0, 0)
        // A cell whose frame was just removed reads no picture any more.
        imageSource: root.privateElement && root.privateElement.imageFrame || ""

        Drag.active: mouseArea.drag.active
        Drag.source: root
        // The tile is centred in the cell, so its centre is the cell's centre.
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
        Drag.onActiveChanged: {
            if (!Drag.active)
                root.privateEndDrag()
        }

        onImageSizeChanged: function (newImageSize) {
            if (root.view && !root.privateMissing)
                root.view.viewModel.updateImageSize(root.visualIndex, newImageSize)
        }

        states: State {
            name: "drag"
            when: tile.Drag.active
            ParentChange {
                target: tile
                parent: root.view
            }
            AnchorChanges {
                target: tile
                anchors.horizontalCenter: undefined
                anchors.verticalCenter: undefined
            }
        }
    }

    // A frame whose picture is gone (a project opened without it) shows where it is.
    Loader {
        anchors.centerIn: parent
        active: root.privateMissing
        sourceComponent: Image {
            objectName: "missingPicturePlaceholder"
            // Above the tile, which draws nothing for a missing picture.
            width: Math.min(root.width, root.height) * 0.6
            height: width
            sourceSize: Qt.size(64, 64)
            source: "qrc:/images/placeHolder.svg"
        }
    }

    DropArea {
        id: dropArea
        objectName: "tileDropArea"
        anchors.fill: parent
        anchors.margins: 15
        onEntered: function (drag) {
            root.privateMoveHere(drag.source)
        }
    }

    // The cell's border, and over the frame the selection's colour, seen through.
    Rectangle {
        id: border
        objectName: "tileBorder"
        anchors.fill: parent
        readonly property color highlightColor: typeof qApp !== "undefined" && qApp && qApp.settings
                                                ? qApp.settings.highlightColor : "blue"
        color: root.isHighlighted ? Qt.rgba(highlightColor.r, highlightColor.g, highlightColor.b, 0.3) : "transparent"
        border.width: root.isOutlined ? 8 : 2
        border.color: root.isOutlined ? "#7f000000" : "black"
    }

    // Presses start drags; clicks go on to the grid view below, which selects.
    MouseArea {
        id: mouseArea
        objectName: "tileMouseArea"
        anchors.fill: parent
        hoverEnabled: true
        propagateComposedEvents: true
        drag.target: root.view ? tile : null
        onClicked: function (mouse) {
            mouse.accepted = false
        }
        onDoubleClicked: function (mouse) {
            mouse.accepted = false
        }

        readonly property bool fileDragOverGrid: root.view && root.view.containsFileDrag === true

        // The tool tip is made only while the pointer is over the cell:
        // one for every cell on screen would weigh more than the cells.
        Loader {
            anchors.fill: parent
            active: mouseArea.containsMouse
            sourceComponent: Item {
                // Set before it is shown: a tool tip shows the text it had when it was asked to.
                // The picture named as its user knows it: a path, or the frame of an animation.
                // A cell whose frame was just removed has no rectangle any more.
                ToolTip.text: root.privateElement && root.privateElement.frameRect && root.view
                              ? CW.fileNameForUser(root.privateElement.imageFrame) + "\n"
                                + qsTr("Image Size: ") + root.privateElement.frameRect.width + " X "
                                + root.privateElement.frameRect.height + "\n"
                                + qsTr("Frame Size: ") + root.view.cellWidth + " X " + root.view.cellHeight
                              : ""
                ToolTip.delay: 1500
                // Gone by itself after a while, and while the grid scrolls under the pointer.
                ToolTip.timeout: 5000
                ToolTip.visible: mouseArea.containsMouse && !mouseArea.pressed && !mouseArea.fileDragOverGrid
                                 && !(root.view && root.view.moving === true)
                Component.onDestruction: ToolTip.hide()
            }
        }
    }
}
