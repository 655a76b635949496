import QtQuick 2.15
import QtQuick.Controls 2.15
import "ui/custom"

// Cuts one sheet frame into a regular grid of frames. Whoever opens it hands
// over the sheet's image and three functions; OK computes the cell rectangles
// row by row, left to right, and calls them. Reused: the fields keep their
// last values between uses.
Dialog {
    id: root
    objectName: "sliceDialog"
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent

    property alias animControls: form
    readonly property int rows: parseInt(form.rowField.text)
    readonly property int columns: parseInt(form.columnField.text)
    property var preSliceFunction: null
    property var sliceFunction: null
    property var postSliceFunction: null
    property url imageSource: ""
    property string imageProvider: "image://cwImageProvider/"
    // The sheet's size as the image service reads it from the file.
    property size privateImageSize: Qt.size(-1, -1)

    function setRow(row) {
        form.rowField.text = String(row)
    }

    function setColumn(column) {
        form.columnField.text = String(column)
    }

    function setRowColumn(row, column) {
        setRow(row)
        setColumn(column)
    }

    // The rectangles of the R x C cells of a picture of `size`, row by row,
    // left to right; sizes are not rounded.
    function cellRects(rowCount, columnCount, size) {
        const rects = []
        if (!(rowCount > 0) || !(columnCount > 0))
            return rects
        const cellWidth = size.width / columnCount
        const cellHeight = size.height / rowCount
        let row = 0
        for (let k = 0; k < rowCount * columnCount; ++k) {
            const column = k % columnCount
            if (column === 0 && k > 0)
                ++row
            rects.push(Qt.rect(column * cellWidth, row * cellHeight, cellWidth, cellHeight))
        }
        return rects
    }

    function privateNaturalSize() {
        if (privateImageSize.width > 0 && privateImageSize.height > 0)
            return privateImageSize
        return form.image.sourceSize
    }

    function privateShowImage() {
        if (String(imageSource) === "") {
            form.image.source = "qrc:/images/templateImage.svg"
            return
        }
        form.image.source = imageProvider + String(imageSource)
        privateImageSize = CW.imageSize(imageSource)
        form.rowField.max = privateImageSize.height
        form.columnField.max = privateImageSize.width
    }

    function privateSlice() {
        // A field still being edited commits its value when it loses the focus.
        form.forceActiveFocus()
        if (preSliceFunction)
            preSliceFunction()
        const source = String(imageSource)
        const rects = cellRects(rows, columns, privateNaturalSize())
        if (sliceFunction) {
            for (let k = 0; k < rects.length; ++k)
                sliceFunction([source], [rects[k]])
            if (postSliceFunction)
                postSliceFunction()
        }
    }

    onImageSourceChanged: privateShowImage()
    onImageProviderChanged: privateShowImage()
    onAccepted: privateSlice()

    background: Rectangle {
        color: typeof qApp !== "undefined" && qApp && qApp.isdarkMode ? "black" : "white"
    }

    contentItem: SliceAnimDialogForm {
        id: form
        focus: true
    }

    // A finished edit becomes the field's text, which the grid lines follow.
    Connections {
        target: form.pairField
        function onLeftEditingFinished() {
            form.rowField.text = form.rowField.newValue
        }
        function onRightEditingFinished() {
            form.columnField.text = form.columnField.newValue
        }
    }

    footer: CWDialogButtonBox {
        objectName: "sliceDialogButtons"
        Button {
            objectName: "sliceDialogOKButton"
            text: qsTr("OK")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        Button {
            objectName: "sliceDialogCancelButton"
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
