/*
 * Compares two paths by what they lead to: stat's device and inode when both exist, or the
 * resolved folder plus the file name when neither does. A path that exists and one that does not
 * are never the same.
 */
#include "formats/fileidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace Cellwright {

namespace {

// Where a name not taken yet would be made: its folder with links resolved.
QString placeOf(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // When the folder cannot be resolved, canonicalFilePath is empty, and the absolute path,
    // cleaned of . and .. but with its links unresolved, is used instead.
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

bool isSameFile(const QString& a, const QString& b)
{
    struct stat first = {};
    struct stat second = {};
    const bool firstExists = ::stat(QFile::encodeName(a).constData(), &first) == 0;
    const bool secondExists = ::stat(QFile::encodeName(b).constData(), &second) == 0;
    // stat follows links, so a symbolic link and its target compare as the same file.
    if (firstExists != secondExists)
        return false;
    if (firstExists)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return placeOf(a) == placeOf(b);
}

} // namespace Cellwright
