import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "ui/custom"
import "ui/dialogs"

// The main window: the hub between native services and the interface.
CWApplicationWindow {
    id: root
    objectName: "appWindow"
    title: Qt.application.name + " Beta"
    width: 1024
    height: 768
    minimumWidth: 512
    minimumHeight: 600
    visible: true
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint | Qt.WindowMinMaxButtonsHint
           | Qt.WindowFullscreenButtonHint | Qt.WindowCloseButtonHint

    isdarkMode: mainSettings.isDarkMode

    // The help page ships beside the executable and opens in the desktop's browser.
    property string helpUrl: CW.getResourcesUrl("help/index.html").toString()
    property color sBackgroundColor: isdarkMode ? "#383838" : "white"
    property var qApp: root
    property alias settings: mainSettings

    signal exportAsFile(var dataToSave)
    signal exportAsMovie(var movieDataToSave)
    signal exportAsSheet(var sheetDataToSave)
    signal errorEmitted(var error)
    signal logInfoEmitted(var info)
    signal progressValue(var value)
    signal progressDetails(var detials)
    signal progressStatus(var status)
    signal progressFinished()
    signal imageWasImported(var url)

    function openHelp() {
        Qt.openUrlExternally(root.helpUrl)
    }

    onErrorEmitted: {
        const title = error && error.title ? error.title : qsTr("No Title")
        const suggestion = error && error.suggestion ? error.suggestion : " "
        const description = error && error.description !== undefined ? error.description : ""
        errorDialog.errorTitle = title
        errorDialog.errorText = description + "\n" + suggestion
        console.log("Error Posted:" + title + " , " + suggestion + " , " + description)
        // Through the property, not show(): a record posted during start-up,
        // before this window is mapped, must still open the dialog afterwards.
        errorDialog.visible = true
        // Above the main window even where no window manager keeps dialogs on top.
        Qt.callLater(errorDialog.raise)
    }

    onLogInfoEmitted: console.log(JSON.stringify(info))

    onProgressDetails: {
        if (!progressDialog.visible) {
            progressDialog.progressView.details = ""
            progressDialog.open()
        }
        progressDialog.progressView.details = progressDialog.progressView.details + detials
    }

    onProgressStatus: {
        if (!progressDialog.visible)
            progressDialog.open()
        progressDialog.progressView.progressTitle.text = status
    }

    onProgressValue: {
        if (!progressDialog.visible)
            progressDialog.open()
        progressDialog.progressView.value = value
    }

    onProgressFinished: {
        if (progressDialog.progressView.indeterminate) {
            progressDialog.progressView.indeterminate = false
            progressDialog.progressView.value = 1
        }
        progressDialog.finished()
    }

    Action {
        id: aboutAction
        objectName: "aboutAction"
        text: qsTr("About ") + Qt.application.name
        onTriggered: aboutDialog.visible = true
    }

    Action {
        id: exitAction
        objectName: "exitAction"
        text: qsTr("Exit")
        shortcut: StandardKey.Quit
        onTriggered: Qt.quit()
    }

    menuBar: MenuBar {
        Menu {
            title: qsTr("File")
            MenuItem { action: exitAction }
        }
        Menu {
            objectName: "helpMenu"
            title: qsTr("Help")
            MenuItem {
                objectName: "helpMenuItem"
                text: qsTr("Online Help")
                onTriggered: root.openHelp()
            }
            MenuSeparator {}
            MenuItem { action: aboutAction }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: root.sBackgroundColor
    }

    ProgressDialog {
        id: progressDialog
    }

    ErrorDialog {
        id: errorDialog
        helpMethod: function() { root.openHelp() }
    }

    AboutDialog {
        id: aboutDialog
        title: aboutAction.text
    }

    CWSettings {
        id: mainSettings
    }
}
