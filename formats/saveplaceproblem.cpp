/*
 * Turns a FileReplacement::Failure into a reason a user can act on: failures while writing, or
 * without an errno, pass their reason through, and the rest are matched on errno to a sentence
 * about the target's folder.
 */
#include "formats/saveplaceproblem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace Cellwright {

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("SavePlaceProblem", text);
}

} // namespace

QString savePlaceProblem(const FileReplacement::Failure& failure, const QString& targetPath)
{
    // Writing failures keep the system's wording, and an error of 0 leaves no errno to match.
    if (failure.step == FileReplacement::Failure::Step::Writing || failure.error == 0)
        return failure.reason;
    // The parent folder is made absolute and shown with the platform's separators, so a relative
    // target still names its full folder.
    const QString folder = QDir::toNativeSeparators(QFileInfo(targetPath).absolutePath());
    switch (failure.error) {
    case ENOENT:
    case ENOTDIR:
        return translated("the folder %1 does not exist").arg(folder);
    case EACCES:
    case EPERM:
        return translated("you have no permission to write into the folder %1").arg(folder);
    case EROFS:
        return translated("the folder %1 is on a disk that can only be read").arg(folder);
    case ENOSPC:
    case EDQUOT:
        return translated("the disk that holds the folder %1 is full").arg(folder);
    case EISDIR:
        // rename(2) over a folder: the file's name is taken by the folder.
        return translated("a folder of that name is in the way, and a folder is never replaced by a file");
    case ENAMETOOLONG:
        return translated("the name is too long for the disk that holds the folder %1").arg(folder);
    default:
        // Other errno values keep the system's reason in brackets after the folder.
        return translated("the folder %1 could not be written into (%2)").arg(folder, failure.reason);
    }
}

} // namespace Cellwright
