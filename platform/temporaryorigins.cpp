/*
 * Keeps a mutex-guarded map from each temporary file's cleaned absolute path to the user file,
 * frame number and duration it stands for. rememberCopy lets a copy inherit its original's entry,
 * so chains of copies still lead back to the user's file. Lookups that miss fall back to
 * recognising this program's temporary folders and extracted-frame file names.
 */
#include "platform/temporaryorigins.h"

#include "platform/ownedtemporaries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace Cellwright::TemporaryOrigins {

namespace {

struct Origin
{
    QString userFile;
    // 0: the whole file.
    int frame = 0;
    int durationMs = 0;
};

QMutex mutex;
QHash<QString, Origin> origins;

QString keyOf(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString frameOf(int frame, const QString& file)
{
    return QCoreApplication::translate("TemporaryOrigins", "frame %1 of %2").arg(frame).arg(file);
}

// Extracted frames are named after their animation: "walk.gif-frame003.png".
const QRegularExpression& extractedFrameName()
{
    // "walk.gif-frame003.png" yields "walk.gif" and "3"; the 0* drops leading zeros before the
    // number is read.
    static const QRegularExpression pattern(QStringLiteral("^(.+)-frame0*([0-9]{1,9})\\.png$"));
    return pattern;
}

} // namespace

void rememberFrame(const QString& copy, const QString& userFile, int frame, int durationMs)
{
    const QMutexLocker lock(&mutex);
    origins.insert(keyOf(copy), Origin{QDir::toNativeSeparators(keyOf(userFile)), frame, durationMs});
}

void rememberCopy(const QString& copy, const QString& original)
{
    const QString originalKey = keyOf(original);
    // A file "copied" onto itself tells nothing of where it came from.
    if (keyOf(copy) == originalKey)
        return;
    const QMutexLocker lock(&mutex);
    // An original with no entry becomes the origin itself, with frame 0 and duration 0.
    origins.insert(keyOf(copy), origins.value(originalKey, Origin{QDir::toNativeSeparators(originalKey), 0}));
}

int frameDurationMs(const QString& path)
{
    // keyOf runs before the lock, so the lock is held only for the lookup.
    const QString key = keyOf(path);
    const QMutexLocker lock(&mutex);
    // A missing key gives a default Origin, hence 0.
    return origins.value(key).durationMs;
}

bool isTemporaryCopy(const QString& path)
{
    {
        const QMutexLocker lock(&mutex);
        if (origins.contains(keyOf(path)))
            return true;
    }
    return OwnedTemporaries::isInsideLocationEntry(path);
}

QString nameForUser(const QString& path)
{
    const QString key = keyOf(path);
    {
        const QMutexLocker lock(&mutex);
        const auto known = origins.constFind(key);
        if (known != origins.cend())
            return known->frame > 0 ? frameOf(known->frame, known->userFile) : known->userFile;
    }
    // A path that is neither remembered nor inside a temporary folder is the user's own file.
    if (!OwnedTemporaries::isInsideLocationEntry(key))
        return QDir::toNativeSeparators(path);
    const QString name = QFileInfo(key).fileName();
    const QRegularExpressionMatch frame = extractedFrameName().match(name);
    return frame.hasMatch() ? frameOf(frame.captured(2).toInt(), frame.captured(1)) : name;
}

} // namespace Cellwright::TemporaryOrigins
