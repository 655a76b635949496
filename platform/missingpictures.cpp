/*
 * Holds one process-wide set of cleaned paths behind a mutex: remember adds paths and isKnown
 * tests one, from any thread.
 */
#include "platform/missingpictures.h"

#include <QDir>
#include <QMutex>
#include <QSet>

namespace Cellwright::MissingPictures {

namespace {

QMutex mutex;
QSet<QString> known;

} // namespace

void remember(const QStringList& localPaths)
{
    const QMutexLocker lock(&mutex);
    for (const QString& path : localPaths)
        known.insert(QDir::cleanPath(path));
}

bool isKnown(const QString& localPath)
{
    const QMutexLocker lock(&mutex);
    // An empty set answers false without cleaning the path.
    return !known.isEmpty() && known.contains(QDir::cleanPath(localPath));
}

} // namespace Cellwright::MissingPictures
