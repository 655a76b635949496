import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/ui/component"

// The sheet export's padding box and the preferences' colour picker.
Item {
    id: root
    width: 320
    height: 300

    QtObject {
        id: qApp
        property bool isdarkMode: false
    }

    Component {
        id: paddingComponent
        PaddingComponent {}
    }

    Component {
        id: pickerComponent
        ColorPicker {}
    }

    TestCase {
        name: "PaddingComponent"
        when: windowShown

        // Steps run in order on one box over a canvas of 100 x 50.
        function test_finalSize_data() {
            return [
                { tag: "nothing added", steps: [], size: [100, 50], padding: [0, 0] },
                { tag: "power of two", steps: [["power", true]], size: [128, 64], padding: [28, 14] },
                { tag: "power of two, then square", steps: [["power", true], ["square", true]],
                  size: [128, 128], padding: [28, 78] },
                // 130 rounds up to 256, and the height follows as square.
                { tag: "power of two, square, then 30 wider",
                  steps: [["power", true], ["square", true], ["width", 30]], size: [256, 256], padding: [156, 206] },
                { tag: "square only", steps: [["square", true]], size: [100, 100], padding: [0, 50] },
                { tag: "extra padding only", steps: [["width", 7], ["height", 3]], size: [107, 53], padding: [7, 3] },
                { tag: "power of two off again", steps: [["power", true], ["power", false]], size: [100, 50],
                  padding: [0, 0] }
            ]
        }

        function test_finalSize(data) {
            const box = createTemporaryObject(paddingComponent, root)
            box.setCavaseSize(Qt.size(100, 50))
            for (const [what, value] of data.steps) {
                if (what === "power")
                    findChild(box, "powerOfTwoCheckBox").checked = value
                else if (what === "square")
                    findChild(box, "squareCheckBox").checked = value
                else
                    findChild(box, what === "width" ? "extraWidth" : "extraHeight").value = value
            }
            compare(box.getFinalSize(), Qt.size(data.size[0], data.size[1]))
            compare([box.finalWidthPadding, box.finalHeightPadding], data.padding)
            compare(findChild(box, "finalWidth").text, String(data.size[0]))
            compare(findChild(box, "finalHeight").text, String(data.size[1]))

            box.reset()
            compare(box.getFinalSize(), Qt.size(100, 50))
            compare([findChild(box, "powerOfTwoCheckBox").checked, findChild(box, "squareCheckBox").checked],
                    [false, false])
            compare([findChild(box, "extraWidth").value, findChild(box, "extraHeight").value], [0, 0])
        }

        function test_spinRange() {
            const box = createTemporaryObject(paddingComponent, root)
            const spin = findChild(box, "extraWidth")
            compare([spin.from, spin.to, spin.value], [0, 12000, 0])
            spin.value = 20000
            compare(box.paddingWidth, 12000)
        }

        function test_colorPicker_data() {
            return [
                { tag: "accepted", accept: true, expected: "#80ff0000" },
                { tag: "rejected", accept: false, expected: "#000000" }
            ]
        }

        function test_colorPicker(data) {
            const picker = createTemporaryObject(pickerComponent, root)
            compare(findChild(picker, "colorPickerLabel").text, "Color Picker Name")
            verify(Qt.colorEqual(findChild(picker, "buttonColor").color, "black"))
            const button = findChild(picker, "colorControl")
            mouseClick(button)
            compare(button.enabled, false)
            tryCompare(picker, "dialogVisable", true)
            picker.currentColor = "#80ff0000"
            if (data.accept)
                picker.accept()
            else
                picker.reject()
            tryCompare(picker, "dialogVisable", false)
            compare(button.enabled, true)
            verify(Qt.colorEqual(picker.color, data.expected), String(picker.color))
            verify(Qt.colorEqual(findChild(picker, "buttonColor").color, data.expected))
        }
    }
}
