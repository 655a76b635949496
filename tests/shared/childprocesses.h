#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace Cellwright::Test {

// What the kernel tells of one child process of this test (from /proc).
struct ChildProcess
{
    pid_t pid = 0;
    // The process's name as the kernel keeps it: at most 15 characters of
    // the file it runs ("cellwright-deco", "ffmpeg").
    QString name;
    bool noNewPrivileges = false;
    // 0 none, 1 strict, 2 a system-call filter.
    int seccompMode = 0;
    // Each open descriptor's number and what it is ("/dev/null", "socket:[123]").
    QList<QPair<int, QString>> descriptors;
    QStringList environment;
};

// The running children of this process named `name`, right now.
QList<ChildProcess> childProcesses(const QString& name);

// Watches a file for being opened, by anyone (inotify), from construction on.
class OpenWatch
{
public:
    explicit OpenWatch(const QString& path);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool isWatching() const { return mWatch >= 0; }
    // Whether the file was opened since the watch began.
    bool opened();

private:
    int mInotify = -1;
    int mWatch = -1;
    bool mOpened = false;
};

} // namespace Cellwright::Test
