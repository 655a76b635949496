import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3

// The frames export dialog's contents. Export stays blocked (`hasError`) until
// a folder has been chosen that can be written to.
FilesOutDialogForm {
    id: root
    objectName: "filesOutDialog"

    readonly property int startFrame: startFrameBox.value
    readonly property int endFrame: endFrameBox.value
    readonly property string framePrefix: framePrefixField.text
    // The fewest digits of the files' numbers, padded with zeros; 0 for none.
    // The dialog stays for the session, and so does the choice.
    readonly property int numberWidth: numberWidthBox.currentValue !== undefined ? numberWidthBox.currentValue : 0
    readonly property var folderPath: folderLabel
    property bool hasError: false
    // Set with the format lists when the dialog opens: extensions parallel to
    // the format box's entries, and each extension's bit-depth texts.
    property var saveExt: null
    property var bitdepthMap: null
    property alias folderDialog: folderDialog

    fileNames: privateFileNames(framePrefix, numberWidth, privateChosenExt, endFrame - startFrame + 1)

    // The extension of the chosen format; empty until the formats are known.
    readonly property string privateChosenExt: {
        const index = formatBox.currentIndex
        return saveExt && index >= 0 && index < saveExt.length ? saveExt[index] : ""
    }

    // The names of the first and the last file an export writes, as the
    // export itself names them.
    function privateFileNames(prefix, width, ext, count) {
        if (ext === "" || count < 1)
            return ""
        // One arg(): a "%1" in the prefix is left as it is.
        const first = CW.frameFileName(prefix, 0, width, ext)
        const names = count === 1 ? first : first + " … " + CW.frameFileName(prefix, count - 1, width, ext)
        return qsTr("Files: %1").arg(names)
    }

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

    function enterErrorState() {
        root.state = "file path error state"
        hasError = true
    }

    function browse() {
        root.state = ""
        folderDialog.open()
    }

    // The folder the user chose in the folder dialog.
    function folderChosen(url) {
        if (CW.canWriteToFolder(url)) {
            root.state = ""
            folderLabel.text = String(url)
            hasError = false
            folderDialog.placeHolderValue = false
        } else {
            enterErrorState()
        }
        CW.setLastSavePath(CW.urlToNativePath(url))
    }

    function privateCheckFolder() {
        hasError = false
        if (!folderDialog.placeHolderValue) {
            if (!CW.canWriteToFolder(folderLabel.text))
                enterErrorState()
        } else {
            hasError = true
        }
    }

    Connections {
        target: root.formatBox
        function onCurrentTextChanged() {
            root.updateBitDepths()
        }
    }

    Connections {
        target: root.browseButton
        function onClicked() {
            root.browse()
        }
    }

    onVisibleChanged: privateCheckFolder()
    Component.onCompleted: privateCheckFolder()

    FileDialog {
        id: folderDialog
        objectName: "importDialog"
        title: qsTr("Choose Folder to Import To")
        modality: Qt.WindowModal
        selectFolder: true
        selectExisting: true

        // True until a folder that can be written to has been chosen.
        property bool placeHolderValue: true

        onVisibleChanged: {
            if (visible)
                folder = CW.nativePathToUrl(CW.getLastSavePath())
        }
        onAccepted: root.folderChosen(fileUrls[0])
        onRejected: root.enterErrorState()
    }
}
