#include "shared/testutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
