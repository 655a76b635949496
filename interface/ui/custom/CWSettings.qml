import QtQuick 2.15
import Qt.labs.settings 1.1

// The user's preferences and remembered folders, persisted by Qt's settings
// store in the group settingsKey.
Settings {
    id: root
    objectName: "mainSettings"
    category: settingsKey

    property color primaryTileColor: "gainsboro"
    property color secondaryTileColor: "white"
    property color highlightColor: "blue"
    property string theme: defaultStyle
    property string currentTheme: "Material Dark"
    property string lastFilePath: ""
    property string lastImportFilePath: ""
    property string lastProjectFolder: ""
    // The projects opened or saved last, newest first, as local paths.
    property var recentProjects: []
    property bool highContrast: false
    property bool isDarkMode: false
    property int previewFps: 32
    // Zoomed tiles and the preview are drawn smoothly; off, each pixel is a
    // square, as pixel art is judged.
    property bool smoothZoom: true

    function resetToDefault() {
        primaryTileColor = "gainsboro"
        secondaryTileColor = "white"
        highlightColor = "blue"
        theme = defaultStyle
        highContrast = false
        isDarkMode = false
        previewFps = 32
        smoothZoom = true
        sync()
    }

    Component.onCompleted: {
        console.log("Settings Loaded")
        if (theme !== currentTheme)
            currentTheme = theme
    }
}
