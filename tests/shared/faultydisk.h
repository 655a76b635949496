#pragma once

#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace Cellwright::Test {

// A real file system of `bytes` (a tmpfs mounted at a new temporary folder),
// with room for `files` files and folders when that is given, unmounted
// again on destruction. Mounting needs root and a machine that allows it;
// whyNot() then says what stood in the way.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes, qint64 files = 0);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return mMounted; }
    QString whyNot() const { return mWhyNot; }
    QString path() const { return mMountPoint.path(); }
    QString filePath(const QString& name) const { return mMountPoint.filePath(name); }

private:
    QTemporaryDir mMountPoint;
    bool mMounted = false;
    QString mWhyNot;
};

// The kernel's limit on the size of any file this process (and the programs
// it starts meanwhile) writes: a write past it fails with "File too large".
// SIGXFSZ is ignored while the limit holds, as the program ignores it.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isSet() const { return mSet; }

private:
    struct rlimit mPrevious;
    void (*mPreviousHandler)(int) = SIG_DFL;
    bool mSet = false;
};

} // namespace Cellwright::Test
