import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../custom"
import "../../utils.js" as Utils

// Extra space added to the bottom right of a sprite sheet: padding typed by
// the user plus what makes the sheet's sides powers of two and, optionally,
// square. The final sheet size is the document's canvas plus all of it.
Item {
    id: root
    objectName: "paddingComponent"
    implicitWidth: 300
    // As tall as its groups are, so that a form holding it can make room.
    implicitHeight: Math.max(260, groups.implicitHeight)

    property int paddingWidth: 0
    property int paddingHeight: 0
    property int powerOfTwoWidthOffset: 0
    property int powerOfTwoHeightOffset: 0
    property int squareWidthOffset: 0
    property int squareHeightOffset: 0
    property int orginalCavasSizeWidth: 0
    property int orginalCavasSizeHeight: 0
    // Whether the sheet's sides are to be powers of two (a packed sheet's pages too).
    readonly property bool powerOfTwo: powerOfTwoBox.checked
    readonly property int finalWidthPadding: paddingWidth + powerOfTwoWidthOffset + squareWidthOffset
    readonly property int finalHeightPadding: paddingHeight + powerOfTwoHeightOffset + squareHeightOffset
    readonly property int canvasSizeWidth: orginalCavasSizeWidth + finalWidthPadding
    readonly property int canvasSizeHeight: orginalCavasSizeHeight + finalHeightPadding
    readonly property color privateTextColor: typeof qApp !== "undefined" && qApp && qApp.isdarkMode
                                              ? "white" : "black"
    readonly property real privateCheckFontSize: Qt.platform.os === "windows" ? 9 : 14

    function setCavaseSize(size) {
        orginalCavasSizeWidth = size.width
        orginalCavasSizeHeight = size.height
    }

    function getFinalSize() {
        return Qt.size(canvasSizeWidth, canvasSizeHeight)
    }

    // The padding a project brings back.
    function setPadding(width, height) {
        widthSpin.value = width
        heightSpin.value = height
        paddingWidth = width
        paddingHeight = height
    }

    function reset() {
        powerOfTwoBox.checked = false
        squareBox.checked = false
        widthSpin.value = 0
        heightSpin.value = 0
        paddingWidth = 0
        paddingHeight = 0
    }

    // The power of two is taken of the sheet without the offsets it added
    // itself, so that repeating the update does not grow the sheet.
    function privateUpdatePowerOfTwo() {
        powerOfTwoWidthOffset = 0
        powerOfTwoHeightOffset = 0
        if (!powerOfTwoBox.checked)
            return
        const width = canvasSizeWidth
        const height = canvasSizeHeight
        const nextWidth = Utils.getNextPowerOfTwo(width)
        const nextHeight = Utils.getNextPowerOfTwo(height)
        if (nextWidth !== width)
            powerOfTwoWidthOffset = nextWidth - width
        if (nextHeight !== height)
            powerOfTwoHeightOffset = nextHeight - height
    }

    function privateUpdateSquare() {
        squareWidthOffset = 0
        squareHeightOffset = 0
        if (!squareBox.checked)
            return
        const width = canvasSizeWidth
        const height = canvasSizeHeight
        if (width < height)
            squareWidthOffset = height - width
        else if (height < width)
            squareHeightOffset = width - height
    }

    function privatePaddingChanged() {
        paddingWidth = widthSpin.value
        paddingHeight = heightSpin.value
        privateUpdatePowerOfTwo()
        privateUpdateSquare()
    }

    ColumnLayout {
        id: groups
        anchors.fill: parent
        spacing: 4

        GroupBox {
            objectName: "advancedPaddingGroup"
            title: qsTr("Advanced Padding")
            Layout.fillWidth: true

            GridLayout {
                columns: 2
                columnSpacing: 10
                Label { text: qsTr("Extra Width"); color: root.privateTextColor }
                Label { text: qsTr("Extra Height"); color: root.privateTextColor }
                CWSpinBox {
                    id: widthSpin
                    objectName: "extraWidth"
                    from: 0
                    to: 12000
                    value: 0
                    Layout.preferredWidth: 120
                    Layout.preferredHeight: 38
                    onValueChanged: root.privatePaddingChanged()
                }
                CWSpinBox {
                    id: heightSpin
                    objectName: "extraHeight"
                    from: 0
                    to: 12000
                    value: 0
                    Layout.preferredWidth: 120
                    Layout.preferredHeight: 38
                    onValueChanged: root.privatePaddingChanged()
                }
                CheckBox {
                    id: powerOfTwoBox
                    objectName: "powerOfTwoCheckBox"
                    // One per row: side by side at their size they run past the box.
                    Layout.columnSpan: 2
                    text: qsTr("Power of Two")
                    font.pointSize: root.privateCheckFontSize
                    onCheckedChanged: root.privateUpdatePowerOfTwo()
                }
                CheckBox {
                    id: squareBox
                    objectName: "squareCheckBox"
                    // One per row: side by side at their size they run past the box.
                    Layout.columnSpan: 2
                    text: qsTr("Square Dimensions")
                    font.pointSize: root.privateCheckFontSize
                    onCheckedChanged: root.privateUpdateSquare()
                }
            }
        }

        GroupBox {
            objectName: "finalSheetSizeGroup"
            title: qsTr("Final Sheet Size")
            Layout.fillWidth: true

            GridLayout {
                columns: 2
                columnSpacing: 10
                Label { text: qsTr("Width"); color: root.privateTextColor }
                Label { text: qsTr("Height"); color: root.privateTextColor }
                Label {
                    objectName: "finalWidth"
                    text: root.canvasSizeWidth
                    color: root.privateTextColor
                }
                Label {
                    objectName: "finalHeight"
                    text: root.canvasSizeHeight
                    color: root.privateTextColor
                }
            }
        }
    }

    MouseArea {
        id: hoverArea
        objectName: "paddingHoverArea"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        ToolTip.delay: 2000
        ToolTip.text: qsTr("Adds padding to bottom right of the sprite sheet")
        ToolTip.visible: containsMouse && root.finalWidthPadding === 0 && root.finalHeightPadding === 0
    }
}
