/*
 * Helpers for driving the Qt Quick user interface in tests and for setting up files. Objects are
 * found by objectName across both QObject children and visual item children. Clicks and wheel
 * turns go through the window as real input events. QML expressions are evaluated in the window's
 * own context. Grabs of the window can be saved for a look afterwards. The file helpers create
 * folders as needed and report failure as an empty read or a false return.
 */
#include "shared/testutils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QWheelEvent>

#include <algorithm>

namespace Cellwright::Test {

QObject* findByName(QObject* root, const QString& objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    // The search is depth-first, through QObject children before visual children, so the first
    // match in that order wins.
    for (QObject* child : root->children()) {
        if (QObject* found = findByName(child, objectName))
            return found;
    }
    // Visual children are searched as well, because an item's visual parent can differ from its
    // QObject parent.
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        for (QQuickItem* child : item->childItems()) {
            if (QObject* found = findByName(child, objectName))
                return found;
        }
    }
    return nullptr;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    // generate() gives 32 bits and only the low byte is kept; a given seed always yields the same
    // bytes.
    for (char& byte : bytes)
        byte = char(random.generate());
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // The mkpath result is not checked; when the folder is missing, open() fails below and false
    // is returned.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure, as does failing to open the file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QQuickItem* propertiesField(QQuickWindow* window, int row, bool left, const char* page)
{
    QObject* pair = findByName(window, QStringLiteral("propertiesRow_%1").arg(row));
    // A missing row or field gives null, and findByName then returns null too.
    auto* field = pair ? pair->property(left ? "leftField" : "rightField").value<QObject*>() : nullptr;
    return qobject_cast<QQuickItem*>(findByName(field, QString::fromLatin1(page)));
}

bool wheelIntoView(QQuickItem* scrolled, QQuickItem* target)
{
    QQuickWindow* window = scrolled ? scrolled->window() : nullptr;
    if (!window || !target)
        return false;
    // The wheel always turns over the centre of the scrolled item.
    const QPointF over = scrolled->mapToScene(QPointF(scrolled->width() / 2, scrolled->height() / 2));
    // Inside the scrolled item's own rectangle, and inside the window.
    const auto inside = [&] {
        // The visible band is the scrolled item's rectangle clipped to the window, between 0 and
        // the window's height.
        const qreal top = std::max<qreal>(0, scrolled->mapToScene(QPointF(0, 0)).y());
        const qreal bottom = std::min<qreal>(window->height(), scrolled->mapToScene(QPointF(0, scrolled->height())).y());
        return target->mapToScene(QPointF(0, target->height())).y() <= bottom
               && target->mapToScene(QPointF(0, 0)).y() >= top;
    };
    // At most 20 notches, with 60 ms after each for scrolling to settle; the final inside() check
    // gives the result.
    for (int turn = 0; turn < 20 && !inside(); ++turn) {
        // A target below the centre gets a negative angle delta, which scrolls the content down
        // toward it, and a target above gets a positive one.
        const bool down = target->mapToScene(QPointF(0, 0)).y() > over.y();
        QWheelEvent wheel(over, window->mapToGlobal(over.toPoint()), QPoint(), QPoint(0, down ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &wheel);
        QTest::qWait(60);
    }
    return inside();
}

QQuickItem* footerButton(QObject* dialog, const char* objectName)
{
    auto* footer = dialog ? dialog->property("footer").value<QQuickItem*>() : nullptr;
    return qobject_cast<QQuickItem*>(findByName(footer, QString::fromLatin1(objectName)));
}

bool clickItem(QQuickItem* item)
{
    // Each refusal warns, so a failed click shows why in the test log.
    if (!item || !item->window()) {
        qWarning("clickItem: no item or no window");
        return false;
    }
    if (!item->isVisible() || !item->isEnabled()) {
        qWarning("clickItem: %s is %s", qPrintable(item->objectName()),
                 item->isVisible() ? "disabled" : "hidden");
        return false;
    }
    // For example, an item 80 by 30 is clicked at its scene point (40, 15).
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

QVariant evaluateInWindow(QQuickWindow* window, const QString& expression)
{
    // qmlContext(window) gives the context the window was created in, so the document's ids
    // resolve.
    QQmlExpression script(qmlContext(window), window, expression);
    const QVariant value = script.evaluate();
    // On an error the warning is logged and an invalid value is returned; callers see false from
    // toBool().
    if (script.hasError())
        qWarning() << expression << script.error();
    return value;
}

bool frameTilesShown(QQuickWindow* window)
{
    // A tile fails the check only while visible and either still loading or at most 1 pixel wide;
    // hidden tiles are ignored, and an empty grid passes.
    return evaluateInWindow(window, QStringLiteral("(function () { const cells = documentView.repeaterGrid;"
                                                   " for (let i = 0; i < cells.count; ++i) {"
                                                   "  const cell = cells.itemAt(i);"
                                                   "  const tile = cell ? cell.tileItem : null;"
                                                   "  if (tile && tile.visible && (tile.loading || tile.width <= 1))"
                                                   "   return false }"
                                                   " return true })()"))
        .toBool();
}

void saveWindowGrab(QQuickItem* item, const QString& name)
{
    if (!item || !item->window())
        return;
    const QImage grab = item->window()->grabWindow();
    // The file is written as `name`.png in the test binary's folder, replacing any earlier grab of
    // that name.
    grab.save(QDir(QCoreApplication::applicationDirPath()).filePath(name + QStringLiteral(".png")));
}

void saveWindowGrabOnRequest(QQuickItem* item, const QString& name)
{
    // Only whether the variable is set is checked, so any value, even an empty one, turns grabs
    // on.
    if (qEnvironmentVariableIsSet("CELLWRIGHT_TEST_GRABS"))
        saveWindowGrab(item, name);
}

} // namespace Cellwright::Test
