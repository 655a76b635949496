import QtQuick 2.15
import QtQuick.Controls 2.15

// The sheet export dialog's contents.
SheetsOutDialogForm {
    id: root
    objectName: "sheetsOutDialog"

    readonly property int startFrame: startFrameBox.value
    readonly property int endFrame: endFrameBox.value
    readonly property bool hasError: false
    property size canvasSize: Qt.size(0, 0)
    readonly property int paddingWidth: paddingBox.finalWidthPadding
    readonly property int paddingheight: paddingBox.finalHeightPadding
    // "none", "hash", "array", "godot", "sparrow", "libgdx" or "phaser-multi":
    // the data file written beside the sheet.
    readonly property string atlasDataFormat: atlasDataBox.currentIndex >= 0
                                              ? atlasDataBox.model[atlasDataBox.currentIndex].format : "none"
    // How the frames are laid out: "grid" or "packed", and the options of both.
    readonly property string sheetLayout: layoutBox.currentIndex >= 0
                                          ? layoutBox.model[layoutBox.currentIndex].layout : "grid"
    readonly property int sheetSpacing: spacingBox.value
    readonly property int sheetBorder: borderBox.value
    readonly property int sheetExtrude: extrudeBox.value
    readonly property int sheetMaxSize: maxSizeBox.value
    readonly property bool sheetRotate: rotateBox.enabled && rotateBox.checked
    readonly property bool sheetDedupe: dedupeBox.enabled && dedupeBox.checked
    // The padding box's Power of Two: for a packed sheet, its pages' sides.
    readonly property bool sheetPowerOfTwo: sheetLayout === "packed" && paddingBox.powerOfTwo
    // Set with the format lists when the dialog opens: extensions parallel to
    // the format box's entries, and each extension's bit-depth texts.
    property var saveExt: null
    property var bitdepthMap: null

    function setMinAndMaxFrame(minValue, maxValue) {
        startFrameBox.from = minValue
        startFrameBox.to = maxValue
        endFrameBox.from = minValue
        endFrameBox.to = maxValue
        startFrameBox.value = minValue
        endFrameBox.value = maxValue
    }

    function updateBitDepths() {
        const index = formatBox.currentIndex
        const ext = saveExt && index >= 0 && index < saveExt.length ? saveExt[index] : undefined
        const depths = ext !== undefined && bitdepthMap ? bitdepthMap[ext] : undefined
        bitdeptBox.model = depths ? depths : []
        bitdeptBox.currentIndex = 0
    }

    function reset() {
        paddingBox.reset()
        paddingBox.visible = false
        layoutBox.currentIndex = 0
        spacingBox.value = 0
        borderBox.value = 0
        extrudeBox.value = 0
        maxSizeBox.value = 0
        rotateBox.checked = false
        dedupeBox.checked = false
    }

    onCanvasSizeChanged: paddingBox.setCavaseSize(canvasSize)

    Connections {
        target: root.formatBox
        function onCurrentTextChanged() {
            root.updateBitDepths()
        }
    }

    Connections {
        target: root.paddingToggle
        function onClicked() {
            root.paddingBox.visible = !root.paddingBox.visible
        }
    }
}
