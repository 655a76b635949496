#include "formats/filereplacement.h"

#include "formats/inputfile.h"
#include "platform/ownedtemporaries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Cellwright {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// The permissions a newly created file gets in this process: 0666 less the
// umask. The umask is read from /proc, since umask() can only be read by
// changing it, which would race with other threads creating files.
mode_t newFileMode()
{
    static const mode_t mode = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        mode_t mask = 022;
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("Umask:")) {
                    bool ok = false;
                    const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok)
                        mask = mode_t(value);
                }
            }
        }
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// The permission bits of an existing regular file at `path`.
std::optional<mode_t> regularFileMode(const QString& path)
{
    struct stat status;
    if (::lstat(encoded(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return mode_t(status.st_mode & 0777);
}

} // namespace

FileReplacement::FileReplacement(const QString& targetPath, const QString& temporarySuffix)
    : mTargetPath(targetPath)
{
    // A leading dot hides the half-written file from file browsers.
    mTemporaryPath =
        QFileInfo(targetPath).absolutePath() + QLatin1Char('/') + OwnedTemporaries::besideTargetName(temporarySuffix);
}

FileReplacement::~FileReplacement()
{
    discard();
}

bool FileReplacement::fail(Failure::Step step, const QString& reason, int error)
{
    mFailure = Failure{step, reason, error};
    return false;
}

bool FileReplacement::failFromErrno(Failure::Step step)
{
    const int error = errno;
    return fail(step, QString::fromLocal8Bit(std::strerror(error)), error);
}

bool FileReplacement::prepare()
{
    mFailure.reset();
    // A device, a pipe or a folder under the target's name is never replaced
    // by a file: the rename would take a device node (/dev/null) out of the
    // system, and a pipe is somebody's channel.
    if (QFileInfo(mTargetPath).isDir())
        return fail(Failure::Step::Creating, QString::fromLocal8Bit(std::strerror(EISDIR)), EISDIR);
    if (const std::optional<QString> refusal = specialTargetRefusal(mTargetPath))
        return fail(Failure::Step::Creating, *refusal);
    OwnedTemporaries::removeDeadLeftoversBesideTargets(QFileInfo(mTargetPath).absolutePath());
    // Readable by nobody else until it holds the target's content: a new
    // target starts private, an existing one's permissions are kept.
    const mode_t mode = regularFileMode(mTargetPath).value_or(0600);
    mDescriptor =
        ::open(encoded(mTemporaryPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (mDescriptor < 0)
        return failFromErrno(Failure::Step::Creating);
    mCreated = true;
    return true;
}

bool FileReplacement::write(const char* data, qint64 size)
{
    if (mDescriptor < 0 || mFailure || size < 0)
        return false;
    qint64 done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(mDescriptor, data + done, size_t(size - done), off_t(mPosition + done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failFromErrno(Failure::Step::Writing);
        if (written == 0)
            return fail(Failure::Step::Writing, QStringLiteral("nothing more could be written"));
        done += written;
    }
    mPosition += size;
    mBytesWritten += size;
    mWrittenEnd = std::max(mWrittenEnd, mPosition);
    return true;
}

bool FileReplacement::seek(qint64 offset, int whence)
{
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = mPosition;
    else if (whence == SEEK_END)
        base = mWrittenEnd;
    else if (whence != SEEK_SET)
        return false;
    if (base + offset < 0)
        return false;
    mPosition = base + offset;
    return true;
}

bool FileReplacement::commit()
{
    return flush() && place(FolderSync::Now);
}

bool FileReplacement::flush(DataSync dataSync)
{
    if (mDone || !mCreated)
        return fail(Failure::Step::Replacing, QStringLiteral("there was no new file"));
    if (mFailure)
        return abandon();

    // Another program wrote the file through its own descriptor, perhaps after
    // making it anew: check the file the name leads to now.
    if (mBytesWritten == 0) {
        ::close(mDescriptor);
        mDescriptor = ::open(encoded(mTemporaryPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (mDescriptor < 0) {
            failFromErrno(Failure::Step::Writing);
            return abandon();
        }
    }
    if (dataSync == DataSync::Now && ::fsync(mDescriptor) != 0) {
        failFromErrno(Failure::Step::Writing);
        return abandon();
    }
    // The disk starts on the data now, without waiting for it, so that the
    // one sync later has little left to do.
    if (dataSync == DataSync::Deferred)
        ::sync_file_range(mDescriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
    struct stat status;
    if (::fstat(mDescriptor, &status) != 0) {
        failFromErrno(Failure::Step::Writing);
        return abandon();
    }
    if (!S_ISREG(status.st_mode) || status.st_size == 0) {
        fail(Failure::Step::Writing, QStringLiteral("nothing was written"));
        return abandon();
    }
    if (mBytesWritten > 0 && status.st_size != mWrittenEnd) {
        fail(Failure::Step::Writing,
             QStringLiteral("only %1 of %2 bytes reached the disk").arg(qint64(status.st_size)).arg(mWrittenEnd));
        return abandon();
    }
    // The file is whole: it may carry the target's permissions now. Closed
    // here, so that a writer holding thousands of flushed files until it
    // places them all holds no descriptors.
    ::fchmod(mDescriptor, regularFileMode(mTargetPath).value_or(newFileMode()));
    // Some file systems tell of a failed write only when the file is closed.
    const bool closed = ::close(mDescriptor) == 0;
    mDescriptor = -1;
    if (!closed) {
        failFromErrno(Failure::Step::Writing);
        return abandon();
    }
    mFlushed = true;
    mAwaitsDataSync = dataSync == DataSync::Deferred;
    return true;
}

int FileReplacement::openFolderOf(const QString& path)
{
    return ::open(encoded(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

std::optional<FileReplacement::Failure> FileReplacement::syncFileSystemOf(const QString& path, int watched)
{
    const int folder = watched >= 0 ? watched : openFolderOf(path);
    const bool synced = folder >= 0 && ::syncfs(folder) == 0;
    const int error = errno;
    if (folder >= 0 && folder != watched)
        ::close(folder);
    if (synced)
        return std::nullopt;
    return Failure{Failure::Step::Writing, QString::fromLocal8Bit(std::strerror(error)), error};
}

bool FileReplacement::place(FolderSync folderSync)
{
    if (mDone || !mFlushed)
        return fail(Failure::Step::Replacing, QStringLiteral("there was no new file"));
    // rename(2) replaces an existing target atomically; QFile::rename refuses to.
    if (std::rename(encoded(mTemporaryPath).constData(), encoded(mTargetPath).constData()) != 0) {
        failFromErrno(Failure::Step::Replacing);
        return abandon();
    }
    if (folderSync == FolderSync::Now)
        syncFolderOf(mTargetPath);
    mDone = true;
    return true;
}

bool FileReplacement::abandon()
{
    const std::optional<Failure> failure = mFailure;
    discard();
    mFailure = failure;
    return false;
}

void FileReplacement::syncFolderOf(const QString& path)
{
    const int folder = ::open(encoded(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

void FileReplacement::discard()
{
    if (mDescriptor >= 0) {
        ::close(mDescriptor);
        mDescriptor = -1;
    }
    if (mDone)
        return;
    // Only a file this object created is removed: an unlucky name clash must
    // not delete someone else's file.
    if (mCreated)
        QFile::remove(mTemporaryPath);
    mDone = true;
}

std::optional<QString> FileReplacement::specialTargetRefusal(const QString& targetPath)
{
    const std::optional<QString> kind = InputFile::specialKindAt(targetPath);
    if (!kind || QFileInfo(targetPath).isDir())
        return std::nullopt;
    return QCoreApplication::translate("FileReplacement", "%1 is not a regular file but %2, and it is never replaced "
                                                          "by one")
        .arg(QDir::toNativeSeparators(targetPath), *kind);
}

QString FileReplacement::randomString(int length)
{
    return OwnedTemporaries::randomLetters(length);
}

} // namespace Cellwright
