import Qt.labs.platform 1.1

MenuSeparator {
}
