import QtQuick 2.15
import Views 1.0

// One frame of the document drawn as its whole cell, scaled to fit the item
// it sits in while keeping the cell's aspect ratio. The values come from the
// frame model (`model`) element at `currentFrame`.
Item {
    id: root
    objectName: "previewTile"
    width: cellWidth * aspectRatio
    height: cellHeight * aspectRatio

    property var model: null
    property int currentFrame: 0
    property real cellWidth: 81
    property real cellHeight: 83
    property rect imageClippingRect: Qt.rect(0, 0, 0, 0)
    property rect imageTrimRect: Qt.rect(0, 0, 0, 0)
    property rect imageSheetClippingRect: Qt.rect(0, 0, 0, 0)
    property string imageSource: ""
    // How many times the cell fits across and down the area, and the smaller
    // of the two, by which the cell and its frame are scaled.
    property real widthScaleFactor: 1
    property real heightScaleFactor: 1
    property real aspectRatio: 1
    // The cell's height per unit of its width.
    property real aspectRatioHeigth: cellWidth > 0 ? cellHeight / cellWidth : 1
    readonly property alias tile: tile

    function setDefaultRect() {
        imageClippingRect = Qt.rect(0, 0, 0, 0)
        imageTrimRect = Qt.rect(0, 0, 0, 0)
        imageSheetClippingRect = Qt.rect(0, 0, 0, 0)
        imageSource = ""
        cellWidth = 0
        cellHeight = 0
        currentFrame = 0
    }

    function updateVaulesFromModelChange() {
        if (root.model && currentFrame >= 0 && currentFrame < root.model.count) {
            const element = root.model.get(currentFrame)
            imageClippingRect = privateWholeRect(element.imageClippingRect)
            imageTrimRect = privateWholeRect(element.imageTrimRect)
            imageSheetClippingRect = privateWholeRect(element.imageSheetClippingRect)
            imageSource = element.imageFrame
            cellWidth = root.model.cellWidth
            cellHeight = root.model.cellHeight
        } else {
            setDefaultRect()
        }
        refresh()
    }

    function refresh() {
        const area = root.parent
        if (area && cellWidth > 0 && cellHeight > 0) {
            widthScaleFactor = area.width / cellWidth
            heightScaleFactor = area.height / cellHeight
            aspectRatio = Math.min(widthScaleFactor, heightScaleFactor)
        }
        if (imageSource !== "" && imageTrimRect && imageSheetClippingRect) {
            tile.trimRect = imageTrimRect
            tile.imageRect = imageSheetClippingRect
            tile.imageSource = imageSource
        }
    }

    function privateWholeRect(rect) {
        if (!rect)
            return Qt.rect(0, 0, 0, 0)
        return Qt.rect(Math.floor(rect.x), Math.floor(rect.y), Math.floor(rect.width), Math.floor(rect.height))
    }

    // The area is laid out after the first refresh, and resized with its window.
    Connections {
        target: root.parent
        function onWidthChanged() { root.refresh() }
        function onHeightChanged() { root.refresh() }
    }

    Tile {
        id: tile
        objectName: "tileImage"
        anchors.centerIn: parent
        async: false
        scale: root.aspectRatio
        smooth: typeof qApp !== "undefined" && qApp && qApp.settings ? qApp.settings.smoothZoom : true
        // An emptied document leaves no source; the last picture must not linger.
        visible: root.imageSource !== ""
    }
}
