import QtQuick 2.15
import QtQuick.Controls 2.15
import "../component"

// The document's layout as a list of labelled field pairs. Each row of `model`
// describes one pair; a field's value is either literal text or a binding key:
// "cwSM:" and a dotted property path of the frame model (`secondModel`), or
// "cwCA:" and a path of the grid view (`canvas`). Finished edits go to the
// frame model's setters, and a refused edit puts the model's value back.
Item {
    id: root
    objectName: "propertiesView"
    implicitWidth: 256
    implicitHeight: 461

    readonly property string modelPropPrefix: "cwSM"
    readonly property string canvasPropPrefix: "cwCA"
    property var model: sidebarRows
    property var secondModel: null
    property var canvas: null
    property alias propertyList: list

    // Reports waiting to be handled, by binding key; the latest one of a key wins.
    // Fields report values that arrive from the model too, often from inside a
    // model change or inside another command's action (frames removed by an
    // undoable command shrink the Columns range). Handling every report once
    // the current change is over keeps the setters from being re-entered
    // half-way through an edit, and lets what a report changes be recorded as
    // an edit of its own.
    property var privatePending: ({})
    // Why the last edit was refused or changed, said under the fields; empty
    // once an edit is taken as it was given.
    property string fieldNote: ""

    function parseLabel(value) {
        if (typeof value !== "string")
            return value
        const parts = value.split(":")
        let resolved
        let found = false
        try {
            if (parts.length > 1 && (parts[0] === modelPropPrefix || parts[0] === canvasPropPrefix)) {
                let target = parts[0] === modelPropPrefix ? root.secondModel : root.canvas
                // Not given yet: the main view hands the panel its document later.
                if (target === null || target === undefined)
                    return ""
                const path = parts.slice(1).join(":").split(".")
                for (let i = 0; i < path.length; ++i)
                    target = target[path[i]]
                resolved = target
                found = true
            }
        } catch (error) {
            console.warn("parseLabel Error: " + JSON.stringify(String(error)))
            return ""
        }
        return found ? resolved : value
    }

    // Pushes a row's current values into its fields again. The labels follow
    // the row through their bindings; the values are forced, because a field
    // that was given a value by hand shows it until told otherwise.
    function updateItem(index) {
        if (index < 0 || index >= root.model.count)
            return
        const pair = list.itemAtIndex(index)
        if (!pair)
            return
        const row = root.model.get(index)
        pair.forceSetPropertie(PairPropertie.Left, row.leftFieldType === BasePropertie.CheckBox
                                                   ? root.privateBool(row.leftFieldBool)
                                                   : root.privateText(row.leftFieldText))
        pair.forceSetPropertie(PairPropertie.Right, row.rightFieldType === BasePropertie.CheckBox
                                                    ? root.privateBool(row.rightFieldBool)
                                                    : root.privateText(row.rightFieldText))
    }

    function privateText(key) {
        const value = parseLabel(key)
        return value === undefined || value === null ? "" : String(value)
    }

    function privateBool(key) {
        return parseLabel(key) === true
    }

    function privateNumber(key) {
        const value = Number(parseLabel(key))
        return isFinite(value) ? value : 0
    }

    function privateMin(minKey, maxKey) {
        const min = privateNumber(minKey)
        return min > privateNumber(maxKey) ? 0 : min
    }

    function privateEnabled(flag, type, minKey, maxKey) {
        if (flag === undefined || flag === null)
            return true
        if (type === BasePropertie.Spin)
            return privateMin(minKey, maxKey) < privateNumber(maxKey)
        return flag === true
    }

    function privateIsKey(value) {
        return typeof value === "string" && value !== "" && value.indexOf(modelPropPrefix + ":") === 0
    }

    function privateKeyOf(textKey, boolKey) {
        if (privateIsKey(textKey))
            return textKey
        if (privateIsKey(boolKey))
            return boolKey
        return ""
    }

    function privateReport(index, side, key, value) {
        if (!key)
            return
        privatePending[key] = { "index": index, "side": side, "value": value }
        Qt.callLater(root.privateFlushPending)
    }

    function privateFlushPending() {
        const pending = privatePending
        privatePending = {}
        for (const key in pending) {
            const report = pending[key]
            privateApply(list.itemAtIndex(report.index), report.side, key, report.value)
        }
    }

    function privateApply(pair, side, key, value) {
        const frames = root.secondModel
        if (!frames)
            return
        const number = parseInt(value)
        let before
        let accepted = true
        switch (key) {
        case modelPropPrefix + ":columns":
            before = frames.columns
            accepted = frames.setColumns(number)
            break
        case modelPropPrefix + ":overideLargestFrameSize":
            frames.overideLargestFrameSize = number > 0
            break
        case modelPropPrefix + ":powerOftwo":
            before = frames.powerOftwo
            accepted = frames.setPowerOfTwo(number > 0)
            break
        case modelPropPrefix + ":cellWidth":
            before = frames.cellWidth
            accepted = frames.updateCellWidth(number)
            break
        case modelPropPrefix + ":cellHeight":
            before = frames.cellHeight
            accepted = frames.updateCellHeight(number)
            break
        default:
            return
        }
        // A field that reports the value the model has already (a value put
        // back, a focus leaving) changes nothing, and leaves the note.
        if (before === undefined || number !== before)
            fieldNote = privateNoteFor(key, number)
        if (!accepted && pair)
            pair.forceSetPropertie(side, before)
        if (pair) {
            const field = side === PairPropertie.Left ? pair.leftField : pair.rightField
            field.field.focus = false
        }
        if (root.canvas && root.canvas.forceActiveFocus)
            root.canvas.forceActiveFocus()
    }

    // "1, 2 or 4".
    function privateListed(values) {
        if (values.length < 2)
            return values.join("")
        return values.slice(0, -1).join(", ") + qsTr(" or ") + values[values.length - 1]
    }

    // What keeps a value typed into `key` from being taken as it was typed.
    function privateNoteFor(key, typed) {
        const frames = root.secondModel
        // An empty document has no layout to explain: its fields only follow it.
        if (frames.count === 0)
            return ""
        switch (key) {
        case modelPropPrefix + ":columns":
            if (frames.columns === typed)
                return ""
            if (frames.powerOftwo && frames.validColumns.length > 0)
                return qsTr("Keep Power of Two allows %1 columns for these frames, so that both sides of the sheet "
                            + "are powers of two.").arg(privateListed(frames.validColumns))
            return qsTr("Columns go from 1 to %1, the number of frames.").arg(frames.count)
        case modelPropPrefix + ":cellWidth":
        case modelPropPrefix + ":cellHeight": {
            const width = key === modelPropPrefix + ":cellWidth"
            const now = width ? frames.cellWidth : frames.cellHeight
            if (now === typed)
                return ""
            const largest = width ? frames.largestFrameSize.width : frames.largestFrameSize.height
            if (!isNaN(typed) && typed < largest)
                return qsTr("A custom cell is at least as large as the largest frame, %1 x %2 pixels.")
                    .arg(frames.largestFrameSize.width).arg(frames.largestFrameSize.height)
            if (frames.powerOftwo)
                return qsTr("Keep Power of Two makes the cells %1 x %2 pixels, so that both sides of the sheet are "
                            + "powers of two.").arg(frames.cellWidth).arg(frames.cellHeight)
            return qsTr("A cell's side is a whole number of pixels.")
        }
        default:
            return ""
        }
    }

    function privateRow(fields) {
        const row = {
            "group": "", "labelLeft": "", "labelRight": "",
            "leftLabelBold": true, "rightLabelBold": true,
            "leftFieldText": "", "rightFieldText": "",
            "leftFieldBool": false, "rightFieldBool": false,
            "leftFieldReadOnly": false, "rightFieldReadOnly": false,
            "leftFieldType": BasePropertie.Text, "rightFieldType": BasePropertie.Text,
            "leftFieldMin": 0, "rightFieldMin": 0, "leftFieldMax": 0, "rightFieldMax": 0,
            "leftFieldEndable": true, "rightFieldEndable": true
        }
        for (const name in fields)
            row[name] = fields[name]
        return row
    }

    // The rows of the sidebar panel; the main view couples rows 2 and 3 to the
    // document by their indexes.
    ListModel {
        id: sidebarRows
        objectName: "sidebarRows"
        dynamicRoles: true

        Component.onCompleted: {
            append(root.privateRow({
                "group": qsTr("Canvas Properties"),
                "labelLeft": qsTr("Rows"), "labelRight": qsTr("Columns"),
                "leftLabelBold": false, "rightLabelBold": false,
                "leftFieldText": "cwSM:rows", "leftFieldReadOnly": true,
                "leftFieldMin": 1, "leftFieldMax": "cwSM:count",
                "rightFieldText": "cwSM:columns", "rightFieldType": BasePropertie.Spin,
                "rightFieldMin": "cwSM:validColumnsMin", "rightFieldMax": "cwSM:validColumnsMax"
            }))
            append(root.privateRow({
                "group": qsTr("Size"),
                "labelLeft": qsTr("Width"), "labelRight": qsTr("Height"),
                "leftFieldText": "cwSM:canvasSize.width", "leftFieldReadOnly": true,
                "rightFieldText": "cwSM:canvasSize.height", "rightFieldReadOnly": true
            }))
            append(root.privateRow({
                "group": qsTr("Frame Size"),
                "labelLeft": qsTr("Custom Size"), "labelRight": qsTr("Keep Power of Two"),
                "leftFieldType": BasePropertie.CheckBox, "leftFieldBool": "cwSM:overideLargestFrameSize",
                "rightFieldType": BasePropertie.CheckBox, "rightFieldBool": "cwSM:powerOftwo",
                "leftFieldEndable": false, "rightFieldEndable": false
            }))
            append(root.privateRow({
                "labelLeft": qsTr("Width"), "labelRight": qsTr("Height"),
                "leftFieldText": "cwSM:cellWidth", "leftFieldReadOnly": true,
                "rightFieldText": "cwSM:cellHeight", "rightFieldReadOnly": true
            }))
        }
    }

    ListView {
        id: list
        objectName: "propertyList"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: note.visible ? note.top : parent.bottom
        anchors.margins: 5
        clip: true
        spacing: 6
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        model: root.model

        // A short window leaves the last rows below the panel's edge.
        ScrollBar.vertical: ScrollBar {
            objectName: "propertiesScrollBar"
            policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        delegate: PairPropertie {
            id: pair
            objectName: "propertiesRow_" + index
            width: list.width

            groupLabel.text: model.group !== undefined ? model.group : ""
            leftLabel.text: model.labelLeft !== undefined ? model.labelLeft : ""
            rightLabel.text: model.labelRight !== undefined ? model.labelRight : ""
            leftLabel.font.bold: model.leftLabelBold !== false
            rightLabel.font.bold: model.rightLabelBold !== false

            leftField.text: root.privateText(model.leftFieldText)
            rightField.text: root.privateText(model.rightFieldText)
            leftField.valueBool: root.privateBool(model.leftFieldBool)
            rightField.valueBool: root.privateBool(model.rightFieldBool)
            leftField.readOnly: model.leftFieldReadOnly === true
            rightField.readOnly: model.rightFieldReadOnly === true
            leftField.type: model.leftFieldType !== undefined ? model.leftFieldType : BasePropertie.Text
            rightField.type: model.rightFieldType !== undefined ? model.rightFieldType : BasePropertie.Text
            leftField.max: root.privateNumber(model.leftFieldMax)
            rightField.max: root.privateNumber(model.rightFieldMax)
            leftField.min: root.privateMin(model.leftFieldMin, model.leftFieldMax)
            rightField.min: root.privateMin(model.rightFieldMin, model.rightFieldMax)
            leftEnabled: root.privateEnabled(model.leftFieldEndable, leftField.type, model.leftFieldMin,
                                             model.leftFieldMax)
            rightEnabled: root.privateEnabled(model.rightFieldEndable, rightField.type, model.rightFieldMin,
                                              model.rightFieldMax)

            onLeftEditingFinished: root.privateReport(index, PairPropertie.Left,
                                                      root.privateKeyOf(model.leftFieldText, model.leftFieldBool),
                                                      leftField.newValue)
            onRightEditingFinished: root.privateReport(index, PairPropertie.Right,
                                                       root.privateKeyOf(model.rightFieldText, model.rightFieldBool),
                                                       rightField.newValue)
        }
    }

    // A note is about the frames it was given for.
    Connections {
        target: root.secondModel
        function onCountChanged() { root.fieldNote = "" }
    }

    Label {
        id: note
        objectName: "propertiesNote"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 5
        visible: root.fieldNote !== ""
        text: root.fieldNote
        wrapMode: Text.Wrap
        font.italic: true
        color: typeof qApp !== "undefined" && qApp && qApp.isdarkMode ? "white" : "black"
    }
}
