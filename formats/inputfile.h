#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

namespace Cellwright {

// A file from outside the program (a picture a project or the clipboard
// names, a project, a recovery note, a command-line input), opened for
// reading only when it is a regular file. Nothing here ever waits on the
// file: a named pipe, a terminal or a device is looked at with stat() and
// refused before it is opened, and the open itself does not block, so a
// file swapped for a pipe in between is caught by fstat() on the open
// descriptor without stalling anyone.
class InputFile
{
public:
    enum class Problem
    {
        None,
        Missing,     // nothing of that name
        NameNotText, // the name came through as text that lost bytes (not UTF-8)
        Folder,
        NotRegular, // a named pipe, socket or device: see specialKind()
        Empty,
        Denied,     // no permission to read it
        Unreadable, // any other failure of the system; see systemReason()
    };

    explicit InputFile(const QString& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return mDescriptor >= 0; }
    int descriptor() const { return mDescriptor; }
    // The length fstat() gave when the file was opened.
    long long size() const { return mSize; }
    Problem problem() const { return mProblem; }
    // For NotRegular: "a named pipe", "a socket", "a device" (translated).
    QString specialKind() const { return mSpecialKind; }
    // For Unreadable: the system's words.
    QString systemReason() const { return mSystemReason; }
    // The problem as a sentence about any file: "The file does not exist.",
    // "It is not a regular file but a named pipe.", ...
    QString reason() const;

    // Up to `count` bytes from the current offset; fewer only at the end.
    // -1 on a read error.
    long long read(char* into, long long count);
    QByteArray read(long long count);
    // Back to the start.
    bool rewind();
    // Hands the open descriptor to `file` (which closes it); this object is
    // closed afterwards.
    bool handTo(QFile& file);
    // Gives up the descriptor without closing it.
    int release();

    // Whether `path` names a regular file with something in it, told without
    // opening it.
    static bool isRegularFile(const QString& path);
    // What stands at `path` (links followed) when it is there and is not a
    // regular file: "a folder", "a named pipe", "a socket", "a device".
    static std::optional<QString> specialKindAt(const QString& path);

private:
    int mDescriptor = -1;
    long long mSize = 0;
    Problem mProblem = Problem::None;
    QString mSpecialKind;
    QString mSystemReason;
};

} // namespace Cellwright
