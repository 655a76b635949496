import Qt.labs.platform 1.1

// Placed in the application menu where the platform has one.
MenuItem {
    role: MenuItem.ApplicationSpecificRole
}
