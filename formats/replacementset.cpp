/*
 * Replaces a set of target files together, as far as it can. placeAll first syncs each folder's
 * file system once for replacements still waiting on a data sync. It then gives each target that
 * is a regular file a hard-linked second name before placing its replacement, so a failure partway
 * can rename those names back in reverse order. Folder descriptors from watchFolderOf, one per
 * folder, are reused for the syncs and closed on destruction; the file list is empty after every
 * placeAll.
 */
#include "formats/replacementset.h"

#include "platform/ownedtemporaries.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace Cellwright {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// lstat does not follow a symbolic link, so a link, even one to a regular file, yields false and
// gets no kept second name.
bool isRegularFileItself(const QString& path)
{
    struct stat status = {};
    return ::lstat(encoded(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

ReplacementSet::~ReplacementSet()
{
    // Replacements added but never placed are discarded; placed ones stay as the targets they
    // became.
    discardAll();
    for (const auto& [folder, descriptor] : mWatched)
        ::close(descriptor);
}

void ReplacementSet::watchFolderOf(const QString& targetPath)
{
    const QString folder = QFileInfo(targetPath).absolutePath();
    // One descriptor per folder; a folder that fails to open is simply not watched.
    for (const auto& watched : mWatched)
        if (watched.first == folder)
            return;
    const int descriptor = FileReplacement::openFolderOf(targetPath);
    if (descriptor >= 0)
        mWatched.emplace_back(folder, descriptor);
}

void ReplacementSet::add(std::shared_ptr<FileReplacement> flushed, const QString& targetPath)
{
    File file;
    file.replacement = std::move(flushed);
    file.target = targetPath;
    mFiles.push_back(std::move(file));
}

bool ReplacementSet::placeAll()
{
    mFailure.reset();
    mFailedTarget.clear();
    // Files flushed without waiting for the disk reach it before any takes
    // a target's place: one sync of each file system they are on.
    QSet<QString> syncedFolders;
    for (const File& file : mFiles) {
        const QString folder = QFileInfo(file.target).absolutePath();
        if (!file.replacement->awaitsDataSync() || syncedFolders.contains(folder))
            continue;
        syncedFolders.insert(folder);
        // -1 when this folder was never watched or could not be opened.
        int watched = -1;
        for (const auto& [path, descriptor] : mWatched)
            if (path == folder)
                watched = descriptor;
        if (const std::optional<FileReplacement::Failure> failure =
                FileReplacement::syncFileSystemOf(file.target, watched)) {
            mFailure = failure;
            mFailedTarget = file.target;
            discardAll();
            return false;
        }
    }
    for (File& file : mFiles) {
        // The file this one replaces keeps a second name until all are placed.
        file.existed = QFileInfo(file.target).exists() || QFileInfo(file.target).isSymLink();
        if (isRegularFileItself(file.target)) {
            const QString kept = QFileInfo(file.target).absolutePath() + QLatin1Char('/') +
                                 OwnedTemporaries::besideTargetName(QStringLiteral("old"));
            // A failed link, for instance on a file system without hard links, leaves keptOld
            // empty and placing goes on regardless.
            if (::link(encoded(file.target).constData(), encoded(kept).constData()) == 0)
                file.keptOld = kept;
        }
        if (!file.replacement->place(FileReplacement::FolderSync::Later)) {
            mFailure = file.replacement->failure();
            mFailedTarget = file.target;
            // This file was never placed, so its second name is only removed, not renamed back.
            if (!file.keptOld.isEmpty())
                QFile::remove(file.keptOld);
            file.keptOld.clear();
            undoPlaced();
            discardAll();
            return false;
        }
        file.placed = true;
    }
    // The second names go only once every file is placed, since until then a failure may still
    // need them.
    forgetKeptOld();
    QSet<QString> folders;
    for (const File& file : mFiles) {
        const QString folder = QFileInfo(file.target).absolutePath();
        if (!folders.contains(folder)) {
            folders.insert(folder);
            // Each folder is synced once here, after all placements, because place was told to
            // sync later; the result is not checked.
            FileReplacement::syncFolderOf(file.target);
        }
    }
    mFiles.clear();
    return true;
}

void ReplacementSet::undoPlaced()
{
    // In reverse order of placing.
    for (auto file = mFiles.rbegin(); file != mFiles.rend(); ++file) {
        if (!file->placed)
            continue;
        // The old file's second name goes back over the new file; a target
        // that did not exist before goes again. (A file system without hard
        // links kept no second name: the new file then stays, whole.)
        if (!file->keptOld.isEmpty())
            std::rename(encoded(file->keptOld).constData(), encoded(file->target).constData());
        else if (!file->existed)
            QFile::remove(file->target);
        file->keptOld.clear();
        file->placed = false;
    }
}

void ReplacementSet::forgetKeptOld()
{
    for (File& file : mFiles) {
        if (!file.keptOld.isEmpty())
            QFile::remove(file.keptOld);
        file.keptOld.clear();
    }
}

void ReplacementSet::discardAll()
{
    for (File& file : mFiles) {
        // Entries without a replacement are skipped.
        if (!file.placed && file.replacement)
            file.replacement->discard();
    }
    mFiles.clear();
}

} // namespace Cellwright
