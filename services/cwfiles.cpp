// The service object's file-system side: paths, remembered folders,
// temporary storage, writability probes and random names.
#include "services/cw.h"

#include "core/installlayout.h"
#include "core/keys.h"
#include "formats/inputfile.h"
#include "platform/ownedtemporaries.h"
#include "platform/temporaryorigins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>

namespace Cellwright::V1 {

namespace {

// Files in temporary locations are anyone's: what is read from them is
// opened without waiting, and only when it is a regular file (a named pipe
// there would hold the interface for ever).
bool sameContent(const QString& source, const QString& copy)
{
    QFile a, b(copy);
    InputFile input(source);
    if (input.size() != b.size() || !input.handTo(a) || !b.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunk = 1 << 16;
    while (!a.atEnd()) {
        if (a.read(chunk) != b.read(chunk))
            return false;
    }
    return true;
}

// Copies the regular file `source` to the new file `target`.
bool copyRegularFile(const QString& source, const QString& target)
{
    QFile from, to(target);
    InputFile input(source);
    if (!input.handTo(from) || !to.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    constexpr qint64 chunk = 1 << 16;
    while (!from.atEnd()) {
        const QByteArray bytes = from.read(chunk);
        if (bytes.isEmpty() || to.write(bytes) != bytes.size()) {
            to.remove();
            return false;
        }
    }
    if (!to.flush()) {
        to.remove();
        return false;
    }
    return true;
}

// A path in `folder` for a copy of `source`: its own name when that is free
// or already holds the same bytes, else "name-2.ext", "name-3.ext", ...
// A taken name never stands for different content.
QString copyTargetFor(const QString& source, const QString& folder)
{
    const QFileInfo info(source);
    const QString suffix = info.completeSuffix();
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? info.fileName()
                                    : info.baseName() + QStringLiteral("-%1").arg(n)
                                          + (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
        const QString candidate = folder + QDir::separator() + name;
        if (!QFileInfo::exists(candidate) || sameContent(source, candidate))
            return candidate;
    }
}

} // namespace

QString CW::getBinaryPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/");
}

QString CW::getResourcesPath()
{
    return InstallLayout::resourcesFolder();
}

QUrl CW::getResourcesUrl(QString suffix)
{
    return QUrl(QUrl::fromLocalFile(getResourcesPath()).toString() + suffix);
}

QString CW::getUserHomePath()
{
    const QStringList homes = QStandardPaths::standardLocations(QStandardPaths::HomeLocation);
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
    return stored.isEmpty() ? documentsFolder() : stored;
}

void CW::rememberFolder(const QString& key, const QString& path, bool usable)
{
    if (!path.isEmpty() && usable)
        saveSetting(key, QFileInfo(path).absoluteFilePath());
}

QString CW::getLastSavePath()
{
    return rememberedFolder(lastFilePathSettingsKey);
}

void CW::setLastSavePath(QString path)
{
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

QString CW::getMainTempDirectory()
{
    static QTemporaryDir cwMainTemporaryDir(OwnedTemporaries::locationTemplate());
    return cwMainTemporaryDir.isValid() ? cwMainTemporaryDir.path() : QString();
}

bool CW::isTempDirectory(QUrl path)
{
    const QString decoded = path.path(QUrl::FullyDecoded);
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::TempLocation);
    return std::any_of(locations.begin(), locations.end(),
                       [&](const QString& location) { return decoded.startsWith(location); });
}

void CW::replaceWithMainTempDirectory(QList<QVariant>& listofUrls)
{
    const QString folder = getMainTempDirectory();
    if (folder.isEmpty())
        return; // No folder of our own: the files stay where they are.
    const auto extractedHere = [this](const QString& path) {
        return std::any_of(mImportFolders.begin(), mImportFolders.end(), [&](const auto& importFolder) {
            return importFolder->isValid() && path.startsWith(importFolder->path() + QLatin1Char('/'));
        });
    };
    for (QVariant& element : listofUrls) {
        const QUrl url(element.toString());
        if (!isTempDirectory(url))
            continue;
        const QString source = url.path(QUrl::FullyDecoded);
        if (!mCopyTemporaryInputs && !extractedHere(source))
            continue;
        const QString target = copyTargetFor(source, folder);
        // Frames this program extracted are its own and move; anything else
        // in a temporary location is copied, as its owner may change it.
        const bool placed = QFileInfo::exists(target) ||
                            (extractedHere(source) ? QFile::rename(source, target) : copyRegularFile(source, target));
        if (placed) {
            // Messages about the file name what it came from, not this folder.
            TemporaryOrigins::rememberCopy(target, source);
            element = QUrl::fromLocalFile(target).toString();
        }
    }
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

bool CW::canWriteToFolder(QUrl folderPath)
{
    const QString folder = QDir::toNativeSeparators(folderPath.toLocalFile());
    if (folder.isEmpty())
        return false;
    QFile probe(folder + QStringLiteral("/") + randomString(16) + QStringLiteral(".temp"));
    // NewOnly: a probe must never truncate a file that happens to carry its name.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool written = probe.write("test", 4) == 4 && probe.flush();
    probe.close();
    return probe.remove() && written;
}

} // namespace Cellwright::V1
