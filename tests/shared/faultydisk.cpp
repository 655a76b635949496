/*
 * Gives tests two ways to make writes fail for lack of room. SmallDisk mounts a tmpfs of fixed
 * size on a fresh temporary folder. FileSizeLimit lowers this process's soft limit on file size.
 * Each undoes its change in its destructor. Member destructors run after the destructor body, so
 * the tmpfs is unmounted before QTemporaryDir removes the folder.
 */
#include "shared/faultydisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

namespace Cellwright::Test {

SmallDisk::SmallDisk(qint64 bytes, qint64 files)
{
    if (!mMountPoint.isValid()) {
        mWhyNot = QStringLiteral("no folder to mount on: ") + mMountPoint.errorString();
        return;
    }
    QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (files > 0)
        options += ",nr_inodes=" + QByteArray::number(files);
    if (::mount("tmpfs", QFile::encodeName(mMountPoint.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        mWhyNot =
            QStringLiteral("a small tmpfs cannot be mounted here: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    mMounted = true;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH unmounts even while files on the tmpfs are still open.
    if (mMounted)
        ::umount2(QFile::encodeName(mMountPoint.path()).constData(), MNT_DETACH);
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &mPrevious) != 0)
        return;
    struct rlimit limit = mPrevious;
    limit.rlim_cur = rlim_t(bytes);
    // Unless the hard limit is unlimited, a soft limit above it would be refused, so nothing is
    // changed.
    if (mPrevious.rlim_max != RLIM_INFINITY && limit.rlim_cur > mPrevious.rlim_max)
        return;
    // SIGXFSZ is ignored before the limit is lowered, so a write past it fails with EFBIG instead
    // of ending the process.
    mPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    mSet = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    // The old handler comes back when setrlimit fails, leaving the process as it was.
    if (!mSet)
        std::signal(SIGXFSZ, mPreviousHandler);
}

FileSizeLimit::~FileSizeLimit()
{
    if (!mSet)
        return;
    ::setrlimit(RLIMIT_FSIZE, &mPrevious);
    // The signal is restored only after the old limit is back in place.
    std::signal(SIGXFSZ, mPreviousHandler);
}

} // namespace Cellwright::Test
