/*
 * Reads /proc to describe the direct children of this test process that run under a given kernel
 * name: their no-new-privileges flag, seccomp mode, open descriptors with what each points to, and
 * environment. OpenWatch takes a non-blocking inotify instance and watches one path for opens and
 * reads. opened() drains whatever events are pending and keeps answering true once any has
 * arrived. Only accesses after construction are noticed, so the watch must be made before the code
 * under test runs.
 */
#include "childprocesses.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <sys/inotify.h>
#include <unistd.h>

namespace Cellwright::Test {

namespace {

QByteArray procFile(pid_t pid, const char* name)
{
    // A process that ended meanwhile, or a file that cannot be read, gives an empty array, which
    // the callers treat like a missing field.
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where a /proc link points, as the kernel wrote it ("socket:[123]" stays as it is).
QString linkTarget(const QString& link)
{
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
    // readlink writes no terminating NUL, so only `length` bytes are taken; a failure (-1) or an
    // empty result gives an empty string.
    return length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
}

// "PPid:\t123" and the like, from /proc/PID/status.
QString statusField(const QByteArray& status, const char* field)
{
    // The colon keeps a field from matching a longer name with the same start, such as "Seccomp"
    // against a "Seccomp_filters:" line.
    const QByteArray start = QByteArray(field) + ':';
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(start))
            return QString::fromLatin1(line.mid(start.size())).trimmed();
    return QString();
}

} // namespace

QList<ChildProcess> childProcesses(const QString& name)
{
    QList<ChildProcess> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        // Entries such as "self" or "sys" are not numbers and are skipped.
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        const QByteArray status = procFile(pid, "status");
        // A child that ended since the listing has an empty status, so its PPid parses as 0 and it
        // is passed over.
        if (statusField(status, "PPid").toInt() != ::getpid() || statusField(status, "Name") != name)
            continue;
        ChildProcess child;
        child.pid = pid;
        child.name = name;
        child.noNewPrivileges = statusField(status, "NoNewPrivs") == QLatin1String("1");
        child.seccompMode = statusField(status, "Seccomp").toInt();
        const QString fdFolder = QStringLiteral("/proc/%1/fd").arg(pid);
        const QStringList descriptors =
            QDir(fdFolder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& fd : descriptors)
            child.descriptors.append({fd.toInt(), linkTarget(fdFolder + QLatin1Char('/') + fd)});
        // Pairs sort by descriptor number first, numerically, so 10 comes after 9 rather than
        // after 1 as in the folder listing.
        std::sort(child.descriptors.begin(), child.descriptors.end());
        // environ is NUL-separated with a trailing NUL, which leaves an empty last piece that is
        // dropped.
        for (const QByteArray& variable : procFile(pid, "environ").split('\0'))
            if (!variable.isEmpty())
                child.environment << QString::fromLocal8Bit(variable);
        children << child;
    }
    return children;
}

OpenWatch::OpenWatch(const QString& path) : mInotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // When inotify cannot be set up, mWatch stays -1 and isWatching() reports false.
    if (mInotify >= 0)
        mWatch = ::inotify_add_watch(mInotify, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
}

OpenWatch::~OpenWatch()
{
    if (mInotify >= 0)
        ::close(mInotify);
}

bool OpenWatch::opened()
{
    alignas(inotify_event) char events[4096];
    // Events are not parsed, since any successful read means at least one access happened; reading
    // until the non-blocking read fails empties the queue, and mOpened stays true afterwards.
    while (mInotify >= 0 && ::read(mInotify, events, sizeof events) > 0)
        mOpened = true;
    return mOpened;
}

} // namespace Cellwright::Test
