import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../custom"

// One value field shown as one of four pages: an editable text field, a plain
// label, a spin box or a check box. The shown value is pushed into the pages
// from `text` and `valueBool` rather than bound, so that forceSetText() can put
// a value back without cutting the field off from what it is bound to.
//
// Finished edits land in `newValue` and raise editingFinished(): the text field
// on Return, on losing the focus and when its page is switched to; the spin box
// on every change of its value and the check box on every change of its state
// ("1" or "0"), wherever the change came from; a number typed into the spin
// box outside its range is reported as typed, before the box puts it back.
FocusScope {
    id: root
    objectName: "baseTextFeildPropertie"
    implicitWidth: 100
    implicitHeight: 45
    width: Math.max(90, implicitWidth)
    height: Math.max(42, implicitHeight)

    property string text: ""
    property bool valueBool: false
    property bool readOnly: false
    // Takes the values of BasePropertie.PropertieType: 0 Text, 1 Spin, 2 CheckBox.
    property int type: 0
    property int min: 0
    property int max: 1
    property string newValue: ""
    property bool selectAllOnFocus: true
    readonly property int page: type === 1 ? 2 : type === 2 ? 3 : readOnly ? 1 : 0
    readonly property color privateTextColor: typeof qApp !== "undefined" && qApp && qApp.isdarkMode
                                              ? "white" : "black"

    signal editingFinished()

    function forceSetText(value) {
        if (root.type === 2)
            checkBox.checked = value === true || parseInt(value) > 0
        else
            privateShow(String(value))
    }

    function privateShow(value) {
        textField.text = value
        textLabel.text = value
        const number = parseInt(value)
        spinBox.value = isNaN(number) ? spinBox.from : number
    }

    function privateReport(value) {
        root.newValue = value
        root.editingFinished()
    }

    onTextChanged: privateShow(text)
    onValueBoolChanged: checkBox.checked = valueBool
    onPageChanged: {
        if (page === 0)
            privateReport(textField.text)
    }

    Component.onCompleted: {
        privateShow(text)
        checkBox.checked = valueBool
    }

    StackLayout {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        currentIndex: root.page

        TextField {
            id: textField
            objectName: "textField"
            focus: root.page === 0
            selectByMouse: true
            color: root.privateTextColor
            onEditingFinished: root.privateReport(text)
            onActiveFocusChanged: {
                if (activeFocus && root.selectAllOnFocus)
                    selectAll()
            }
        }

        Label {
            id: textLabel
            objectName: "textLabel"
            verticalAlignment: Text.AlignVCenter
            color: root.privateTextColor
        }

        CWSpinBox {
            id: spinBox
            objectName: "spinBox"
            focus: root.page === 2
            from: root.min
            to: root.max
            stepSize: 1
            selectAllOnFocus: root.selectAllOnFocus
            // A range that grew lets a value clamped by the old range come back.
            onFromChanged: root.privateShow(root.text)
            onToChanged: root.privateShow(root.text)
            onValueChanged: {
                if (root.page === 2)
                    root.privateReport(String(value))
            }
            // Reported as typed, so that the refusal can be explained.
            onTypedOutOfRange: {
                if (root.page === 2)
                    root.privateReport(String(typed))
            }
        }

        CheckBox {
            id: checkBox
            objectName: "checkBox"
            focus: root.page === 3
            text: ""
            onCheckedChanged: {
                if (root.page === 3)
                    root.privateReport(checked ? "1" : "0")
            }
        }
    }
}
