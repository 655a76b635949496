import QtQuick 2.15
import QtQuick.Controls 2.15

// A labelled value field: the label above one BaseTextFeildPropertie, whose
// finished edits it passes on.
Column {
    id: root
    objectName: "basePropertie"
    spacing: 2

    enum PropertieType {
        Text,
        Spin,
        CheckBox
    }

    property alias label: label
    property alias field: field
    property string text: ""
    property bool valueBool: false
    readonly property string newValue: field.newValue
    property bool readOnly: false
    property int type: BasePropertie.Text
    property int max: 1
    property int min: 0
    readonly property int textAsInt: parseInt(text)
    readonly property bool textAsbool: textAsInt > 0

    signal editingFinished()

    function forceSetText(value) {
        field.forceSetText(value)
    }

    Label {
        id: label
        objectName: "label"
        text: qsTr("Label")
        width: field.width
        height: Math.min(42, Math.max(25, implicitHeight))
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignBottom
        color: typeof qApp !== "undefined" && qApp && qApp.isdarkMode ? "white" : "black"
    }

    BaseTextFeildPropertie {
        id: field
        objectName: "field"
        text: root.text
        valueBool: root.valueBool
        readOnly: root.readOnly
        type: root.type
        min: root.min
        max: root.max
        onEditingFinished: root.editingFinished()
    }
}
