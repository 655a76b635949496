import Qt.labs.platform 1.1

// The platform's own menu bar, bound to a window through `window`.
MenuBar {
}
