#pragma once

#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>
#include <QSignalSpy>
#include <QString>
#include <QTest>

namespace Cellwright::Test {

// The first object below `root` named `objectName`, searching QObject children
// and, for items, their visual children (popups reparent their content).
QObject* findByName(QObject* root, const QString& objectName);

// The whole content of a file; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Writes `bytes` as the whole content of a file, creating its folder.
bool writeFile(const QString& path, const QByteArray& bytes);
// `size` bytes of the same noise for the same seed: the content of a file
// a user had, which a failed write must leave as it was.
QByteArray randomBytes(int size, quint32 seed = 7);

// One field of the main window's properties panel: row `row`, the left or
// right field, its page named `page` ("textField", "checkBox", "spinBox", ...).
QQuickItem* propertiesField(QQuickWindow* window, int row, bool left, const char* page);

// Turns the mouse wheel over `scrolled` until `target` is wholly inside the
// window, as a user scrolls a list to reach a field below its edge.
bool wheelIntoView(QQuickItem* scrolled, QQuickItem* target);

// A control inside a dialog's footer (popups keep their items outside the
// window's tree while closed).
QQuickItem* footerButton(QObject* dialog, const char* objectName);

// Clicks the centre of a visible, enabled item with the real mouse.
// Returns false (and warns) when the item is hidden or disabled.
bool clickItem(QQuickItem* item);

// Evaluates a script expression in the window's own document, where its ids are in scope.
QVariant evaluateInWindow(QQuickWindow* window, const QString& expression);

// Every frame tile of the main window's grid that is on screen shows its
// picture (tiles load theirs a moment after the frames join the document).
bool frameTilesShown(QQuickWindow* window);

// Saves a grab of the item's window next to the test binary, for a look after a failure.
void saveWindowGrab(QQuickItem* item, const QString& name);
// The same, only when CELLWRIGHT_TEST_GRABS is set: for looking at dialogs by eye.
void saveWindowGrabOnRequest(QQuickItem* item, const QString& name);

} // namespace Cellwright::Test
