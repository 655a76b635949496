/*
 * Names temporaries after the running process id, and later recognises them by strict patterns
 * that recover that id. Cleanup lists a folder and asks the matching owner function for each
 * name's pid. It then probes with a null signal whether that process still exists, and deletes
 * only entries of dead owners that belong to this user. The temporary-folder sweep removes files
 * and folders; the beside-target sweep removes regular files only, once per canonical folder.
 */
#include "platform/ownedtemporaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <string>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTemporaries, "cellwright.temporaries", QtWarningMsg)

namespace Cellwright::OwnedTemporaries {

namespace {

const QString mark = QStringLiteral("cellwright-");

// Returns the first capture as a pid, or 0 when the name does not match or the number falls
// outside 1..INT_MAX: "cellwright-4242-a1B2c3" gives 4242, while ten digits such as 9999999999
// give 0.
qint64 ownerIn(const QRegularExpression& pattern, const QString& name)
{
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 pid = match.captured(1).toLongLong(&ok);
    return ok && pid > 0 && pid <= INT_MAX ? pid : 0;
}

enum class Kind
{
    FilesAndFolders,
    FilesOnly
};

// Removes the entries of `folder` that `ownerOf` names as ours and whose
// process is gone. Only entries of this user are touched, and links never.
int removeDead(const QString& folder, Kind kind, qint64 (*ownerOf)(const QString&))
{
    int removed = 0;
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const qint64 pid = ownerOf(name);
        if (pid == 0 || !processIsGone(pid))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        struct stat status;
        // lstat reports a link itself, so a link is neither a regular file nor a folder and is
        // left alone; entries of other users are skipped.
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || status.st_uid != ::geteuid())
            continue;
        bool done = false;
        if (S_ISREG(status.st_mode))
            done = QFile::remove(path);
        else if (S_ISDIR(status.st_mode) && kind == Kind::FilesAndFolders)
            done = QDir(path).removeRecursively();
        qCDebug(lcTemporaries) << (done ? "removed" : "could not remove") << path;
        removed += done ? 1 : 0;
    }
    return removed;
}

} // namespace

QString randomLetters(int length)
{
    std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::mt19937 generator(device());
    // Taking a prefix of the shuffled alphabet keeps every character distinct; length is clamped
    // to 0..62.
    std::shuffle(alphabet.begin(), alphabet.end(), generator);
    return QString::fromLatin1(alphabet.data(), std::clamp(length, 0, int(alphabet.size())));
}

QString locationTemplate()
{
    return QDir::tempPath() + QLatin1Char('/') + mark + QString::number(::getpid()) + QStringLiteral("-XXXXXX");
}

QString besideTargetName(const QString& suffix)
{
    return QLatin1Char('.') + mark + QString::number(::getpid()) + QLatin1Char('-') + randomLetters(16) +
           QLatin1Char('.') + suffix;
}

qint64 ownerOfLocationEntry(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^cellwright-([0-9]{1,10})-[0-9A-Za-z]{6}$"));
    return ownerIn(pattern, name);
}

qint64 ownerOfBesideTargetEntry(const QString& name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\.cellwright-([0-9]{1,10})-[0-9A-Za-z]{16}\\.[0-9A-Za-z]{1,16}$"));
    return ownerIn(pattern, name);
}

bool isInsideLocationEntry(const QString& path)
{
    const QString relative = QDir(QDir::tempPath()).relativeFilePath(QFileInfo(path).absoluteFilePath());
    // With /tmp as the temporary folder, /tmp/cellwright-77-a1B2c3/f.png gives
    // "cellwright-77-a1B2c3/f.png" and true. The entry itself has no slash, and paths outside
    // start with "../"; both give false.
    if (relative.startsWith(QStringLiteral("../")) || !relative.contains(QLatin1Char('/')))
        return false;
    return ownerOfLocationEntry(relative.section(QLatin1Char('/'), 0, 0)) != 0;
}

// Signal 0 only probes existence. The pid must be positive because kill with 0 or a negative id
// targets process groups.
bool processIsGone(qint64 pid)
{
    // EPERM means the process exists but belongs to someone else.
    return pid > 0 && pid <= INT_MAX && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

int removeDeadLeftoversInTemporaryLocation()
{
    return removeDead(QDir::tempPath(), Kind::FilesAndFolders, &ownerOfLocationEntry);
}

int removeDeadLeftoversBesideTargets(const QString& folder)
{
    static QMutex mutex;
    static QSet<QString> swept;
    // The canonical path makes different spellings of one folder share one entry; a folder that
    // cannot be resolved gives an empty path and 0.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return 0;
    {
        const QMutexLocker lock(&mutex);
        // The folder is marked swept before removal runs, so a concurrent second caller returns 0
        // without waiting for the first.
        if (swept.contains(canonical))
            return 0;
        swept.insert(canonical);
    }
    return removeDead(canonical, Kind::FilesOnly, &ownerOfBesideTargetEntry);
}

} // namespace Cellwright::OwnedTemporaries
