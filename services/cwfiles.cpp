// The service object's file-system side: paths, remembered folders,
// writability probes and random names.
#include "services/cw.h"

#include "core/installlayout.h"
#include "core/keys.h"
#include "platform/ownedtemporaries.h"
#include "platform/temporaryorigins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <climits>

namespace Cellwright::V1 {

QString CW::getBinaryPath()
{
    // The trailing slash lets callers append a file name directly.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/");
}

QString CW::getResourcesPath()
{
    return InstallLayout::resourcesFolder();
}

QUrl CW::getResourcesUrl(QString suffix)
{
    // The suffix is joined to the URL's text as it is, not resolved as a path.
    return QUrl(QUrl::fromLocalFile(getResourcesPath()).toString() + suffix);
}

QString CW::getUserHomePath()
{
    const QStringList homes = QStandardPaths::standardLocations(QStandardPaths::HomeLocation);
    // When no home folder is known the result is an empty string, not a lone slash.
    return homes.isEmpty() ? QString() : homes.first() + QStringLiteral("/");
}

QUrl CW::nativePathToUrl(QString path)
{
    return QUrl::fromLocalFile(path);
}

QString CW::urlToNativePath(QUrl path)
{
    return path.toLocalFile();
}

static QString documentsFolder()
{
    const QStringList documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QString() : documents.first();
}

QString CW::rememberedFolder(const QString& key)
{
    const QString stored = getSetting(key).toString();
    // An unset or empty setting falls back to the first standard Documents folder, which may
    // itself be empty.
    return stored.isEmpty() ? documentsFolder() : stored;
}

void CW::rememberFolder(const QString& key, const QString& path, bool usable)
{
    // An empty path, or one the caller found unusable, stores nothing, so the last good folder
    // stays remembered; stored paths are made absolute.
    if (!path.isEmpty() && usable)
        saveSetting(key, QFileInfo(path).absoluteFilePath());
}

QString CW::getLastSavePath()
{
    return rememberedFolder(lastFilePathSettingsKey);
}

void CW::setLastSavePath(QString path)
{
    // A save folder is kept only when it is writable; an import folder (below) is kept only when
    // it is readable.
    rememberFolder(lastFilePathSettingsKey, path, QFileInfo(path).isWritable());
}

QString CW::getLastImportPath()
{
    return rememberedFolder(lastImportFilePathSettingsKey);
}

void CW::setLastImportPath(QString path)
{
    rememberFolder(lastImportFilePathSettingsKey, path, QFileInfo(path).isReadable());
}

QString CW::fileNameForUser(QUrl fileUrl)
{
    return fileUrl.isLocalFile() ? TemporaryOrigins::nameForUser(fileUrl.toLocalFile()) : fileUrl.toString();
}

QString CW::randomString(int max)
{
    // A negative length asks for the whole shuffled alphabet.
    return OwnedTemporaries::randomLetters(max < 0 ? INT_MAX : max);
}

// Creates a new file with a 16-letter random name, writes four bytes and deletes it. The result is
// true only when every step succeeded; removal is always tried, and a folder that takes the write
// but refuses the removal counts as not writable.
bool CW::canWriteToFolder(QUrl folderPath)
{
    const QString folder = QDir::toNativeSeparators(folderPath.toLocalFile());
    // A URL that is not a local file gives an empty path here.
    if (folder.isEmpty())
        return false;
    QFile probe(folder + QStringLiteral("/") + randomString(16) + QStringLiteral(".temp"));
    // NewOnly: a probe must never truncate a file that happens to carry its name.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // flush() pushes the buffered bytes out, so a failing write shows up here and not only at
    // close().
    const bool written = probe.write("test", 4) == 4 && probe.flush();
    probe.close();
    return probe.remove() && written;
}

} // namespace Cellwright::V1
