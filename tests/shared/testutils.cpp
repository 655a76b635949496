#include "shared/testutils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>

namespace Cellwright::Test {

QObject* findByName(QObject* root, const QString& objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QObject* child : root->children()) {
        if (QObject* found = findByName(child, objectName))
            return found;
    }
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

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QQuickItem* footerButton(QObject* dialog, const char* objectName)
{
    auto* footer = dialog ? dialog->property("footer").value<QQuickItem*>() : nullptr;
    return qobject_cast<QQuickItem*>(findByName(footer, QString::fromLatin1(objectName)));
}

bool clickItem(QQuickItem* item)
{
    if (!item || !item->window()) {
        qWarning("clickItem: no item or no window");
        return false;
    }
    if (!item->isVisible() || !item->isEnabled()) {
        qWarning("clickItem: %s is %s", qPrintable(item->objectName()),
                 item->isVisible() ? "disabled" : "hidden");
        return false;
    }
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

QVariant evaluateInWindow(QQuickWindow* window, const QString& expression)
{
    QQmlExpression script(qmlContext(window), window, expression);
    const QVariant value = script.evaluate();
    if (script.hasError())
        qWarning() << expression << script.error();
    return value;
}

bool frameTilesShown(QQuickWindow* window)
{
    return evaluateInWindow(window, QStringLiteral("(function () { const cells = documentView.repeaterGrid;"
                                                   " for (let i = 0; i < cells.count; ++i) {"
                                                   "  const cell = cells.itemAt(i);"
                                                   "  const tile = cell ? cell.children[0] : null;"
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
    grab.save(QDir(QCoreApplication::applicationDirPath()).filePath(name + QStringLiteral(".png")));
}

void saveWindowGrabOnRequest(QQuickItem* item, const QString& name)
{
    if (qEnvironmentVariableIsSet("CELLWRIGHT_TEST_GRABS"))
        saveWindowGrab(item, name);
}

} // namespace Cellwright::Test
