// Without an application menu the item sits in its own menu like any other.
CWMenuItem {
}
