/*
 * Opens an outside file for reading only after stat() shows a regular, non-empty file, then checks
 * again with fstat() on the open descriptor and records the first refusal as a Problem. Once the
 * file is open, the object owns the descriptor until handTo() passes it to a QFile or release()
 * gives it up, and the destructor closes whatever is still held. reason() turns the recorded
 * Problem into a translated sentence. The two static helpers answer using stat() alone.
 */
#include "formats/inputfile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Cellwright {

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("InputFile", text);
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return translated("a folder");
    if (S_ISFIFO(mode))
        return translated("a named pipe");
    if (S_ISSOCK(mode))
        return translated("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return translated("a device");
    return translated("not a plain file");
}

} // namespace

InputFile::InputFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Maps errno to a Problem: a missing path component counts as Missing and both permission
    // errors as Denied. Only the remaining errors keep the system's own text for reason().
    const auto failWith = [this](int error) {
        if (error == ENOENT || error == ENOTDIR)
            mProblem = Problem::Missing;
        else if (error == EACCES || error == EPERM)
            mProblem = Problem::Denied;
        else if (error == EISDIR)
            mProblem = Problem::Folder;
        else {
            mProblem = Problem::Unreadable;
            mSystemReason = QString::fromLocal8Bit(std::strerror(error));
        }
    };
    // An empty name, or one with an embedded NUL byte, cannot reach the system call intact, so it
    // is reported as Missing without trying.
    if (name.isEmpty() || name.contains('\0')) {
        mProblem = Problem::Missing;
        return;
    }
    // Looked at before it is opened: opening a device can have effects of its
    // own (a tape rewinds when closed), and a pipe has nothing to read.
    struct stat status = {};
    if (::stat(name.constData(), &status) != 0) {
        failWith(errno);
        // A name whose bytes could not be read as text comes through with
        // replacement characters, and no file carries those.
        if (mProblem == Problem::Missing && path.contains(QChar::ReplacementCharacter))
            mProblem = Problem::NameNotText;
        return;
    }
    // Returns true only while mProblem is still None, so it must run before any other problem is
    // recorded. A zero-length regular file is refused as Empty.
    const auto refuseUnlessRegular = [this](const struct stat& found) {
        if (S_ISDIR(found.st_mode))
            mProblem = Problem::Folder;
        else if (!S_ISREG(found.st_mode)) {
            mProblem = Problem::NotRegular;
            mSpecialKind = kindOf(found.st_mode);
        } else if (found.st_size == 0)
            mProblem = Problem::Empty;
        return mProblem == Problem::None;
    };
    if (!refuseUnlessRegular(status))
        return;
    // O_NONBLOCK keeps the open from waiting if a FIFO has replaced the file since stat().
    // O_NOCTTY keeps a terminal from becoming the controlling terminal.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        failWith(errno);
        return;
    }
    // The name may have been given to something else since it was looked at.
    if (::fstat(descriptor, &status) != 0 || !refuseUnlessRegular(status)) {
        // A failed fstat leaves mProblem at None and is mapped from errno. A refusal by the
        // recheck has already set mProblem, and errno would describe nothing then.
        if (mProblem == Problem::None)
            failWith(errno);
        ::close(descriptor);
        return;
    }
    // Regular files never block; the flag only guarded the open.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    mDescriptor = descriptor;
    mSize = static_cast<long long>(status.st_size);
}

InputFile::~InputFile()
{
    if (mDescriptor >= 0)
        ::close(mDescriptor);
}

QString InputFile::reason() const
{
    switch (mProblem) {
    case Problem::None:
        return {};
    case Problem::Missing:
        return translated("The file does not exist.");
    case Problem::NameNotText:
        return translated("Its name is not readable text (UTF-8), so it cannot be opened; rename the file.");
    case Problem::Folder:
        return translated("It is a folder, not a file.");
    case Problem::NotRegular:
        return translated("It is not a regular file but %1.").arg(mSpecialKind);
    case Problem::Empty:
        return translated("The file is empty.");
    case Problem::Denied:
        return translated("It cannot be read: permission denied.");
    case Problem::Unreadable:
        return translated("It cannot be read: %1.").arg(mSystemReason);
    }
    return {};
}

long long InputFile::read(char* into, long long count)
{
    // Loops until `count` bytes have arrived or the file ends, restarting after signal
    // interruptions. An error part-way returns -1 and drops what was already read.
    if (mDescriptor < 0)
        return -1;
    long long done = 0;
    while (done < count) {
        const ssize_t got = ::read(mDescriptor, into + done, static_cast<size_t>(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

QByteArray InputFile::read(long long count)
{
    // The buffer is clamped to the size known at open: asking for 1000 bytes of a 300-byte file
    // allocates 300, and a negative count allocates none. A read error gives an empty result.
    QByteArray bytes(static_cast<int>(std::max(0LL, std::min<long long>(count, mSize))), Qt::Uninitialized);
    const long long got = read(bytes.data(), bytes.size());
    bytes.resize(got < 0 ? 0 : static_cast<int>(got));
    return bytes;
}

bool InputFile::rewind()
{
    return mDescriptor >= 0 && ::lseek(mDescriptor, 0, SEEK_SET) == 0;
}

bool InputFile::handTo(QFile& file)
{
    if (mDescriptor < 0)
        return false;
    // If QFile refuses the descriptor, it stays open and owned here.
    if (!file.open(mDescriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return false;
    mDescriptor = -1;
    return true;
}

int InputFile::release()
{
    // Afterwards the caller must close the descriptor, because the destructor will not. Returns -1
    // when nothing was open.
    const int descriptor = mDescriptor;
    mDescriptor = -1;
    return descriptor;
}

bool InputFile::isRegularFile(const QString& path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

std::optional<QString> InputFile::specialKindAt(const QString& path)
{
    struct stat status = {};
    // A missing path and a regular file both give nullopt, so this result cannot tell them apart.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return std::nullopt;
    return kindOf(status.st_mode);
}

} // namespace Cellwright
