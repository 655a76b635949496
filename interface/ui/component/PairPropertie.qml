import QtQuick 2.15
import QtQuick.Controls 2.15

// A group heading over two labelled value fields side by side.
Column {
    id: root
    objectName: "pairPropertie"
    spacing: 2

    enum PropertieSide {
        Right,
        Left
    }

    property alias leftField: leftField
    property alias rightField: rightField
    property alias leftLabel: leftField.label
    property alias rightLabel: rightField.label
    property alias groupLabel: groupLabel
    property bool leftEnabled: true
    property bool rightEnabled: true

    signal leftEditingFinished()
    signal rightEditingFinished()

    function forceSetPropertie(side, value) {
        if (side === PairPropertie.Left)
            leftField.forceSetText(value)
        else if (side === PairPropertie.Right)
            rightField.forceSetText(value)
        else
            console.warn(side + " is not a vaild side when setting " + value)
    }

    Label {
        id: groupLabel
        objectName: "groupLabel"
        font.bold: true
        visible: text !== ""
        color: typeof qApp !== "undefined" && qApp && qApp.isdarkMode ? "white" : "black"
    }

    Row {
        spacing: 10

        BasePropertie {
            id: leftField
            objectName: "leftField"
            enabled: root.leftEnabled
            onEditingFinished: root.leftEditingFinished()
        }

        BasePropertie {
            id: rightField
            objectName: "rightField"
            enabled: root.rightEnabled
            onEditingFinished: root.rightEditingFinished()
        }
    }
}
