/*
 * Starts a decoder as a child process joined by a Unix socket pair and exchanges length-prefixed
 * messages with it. Any failed send or receive kills and reaps the child, so a broken exchange
 * never leaves a half-read stream for a later request. Two process-wide atomic counters record how
 * many decoders were started and how many ended by SIGSYS.
 */
#include "formats/isolation/decoderprocess.h"

#include <QFile>
#include <QLoggingCategory>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcIsolatedDecoding)

namespace Cellwright::Isolation {

namespace {
std::atomic_int started{0};
std::atomic_int forbiddenCalls{0};
} // namespace

int DecoderProcess::startedCount()
{
    return started.load();
}

int DecoderProcess::forbiddenCallCount()
{
    return forbiddenCalls.load();
}

std::unique_ptr<DecoderProcess> DecoderProcess::start(const QString& program)
{
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return nullptr;
    // With standard input or output closed the child's end could land on 0 or
    // 1, where dup2 would keep it close-on-exec: move it out of the way first.
    if (sockets[1] <= STDERR_FILENO) {
        // dup2 onto the same number does nothing and would leave close-on-exec set. So a
        // descriptor at 0, 1 or 2 is first copied above 2.
        const int moved = ::fcntl(sockets[1], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(sockets[1]);
        if (moved < 0) {
            ::close(sockets[0]);
            return nullptr;
        }
        sockets[1] = moved;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's end becomes its standard input and output; dup2 clears close-on-exec.
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
    // Descriptors this program opened without close-on-exec stay here.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    const QByteArray path = QFile::encodeName(program);
    char* arguments[] = {const_cast<char*>(path.constData()), nullptr};
    char* noEnvironment[] = {nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.constData(), &actions, nullptr, arguments, noEnvironment);
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    if (spawned != 0) {
        ::close(sockets[0]);
        return nullptr;
    }
    ++started;
    return std::unique_ptr<DecoderProcess>(new DecoderProcess(pid, sockets[0]));
}

DecoderProcess::~DecoderProcess()
{
    terminate();
}

std::optional<QByteArray> DecoderProcess::ask(const QByteArray& request, Clock::time_point deadline,
                                              const std::vector<int>& descriptors)
{
    // One deadline covers both sending the request and waiting for the answer.
    if (!tell(request, deadline, descriptors))
        return std::nullopt;
    return listen(deadline);
}

bool DecoderProcess::tell(const QByteArray& message, Clock::time_point deadline, const std::vector<int>& descriptors)
{
    if (isAlive() && sendMessage(mSocket, message, deadline, descriptors))
        return true;
    // A send that fails part-way leaves the stream at an unknown place, so the process is ended
    // rather than reused.
    terminate();
    return false;
}

std::optional<QByteArray> DecoderProcess::listen(Clock::time_point deadline)
{
    std::optional<QByteArray> answer = isAlive() ? receiveMessage(mSocket, deadline) : std::nullopt;
    if (!answer) {
        terminate();
        return std::nullopt;
    }
    // Only answers are counted. The pool uses this count to stop returning a process to idle.
    ++mServed;
    return answer;
}

void DecoderProcess::terminate()
{
    // Each step resets its field, so repeated calls, including the destructor's, do nothing more.
    if (mSocket >= 0) {
        ::close(mSocket);
        mSocket = -1;
    }
    if (mPid > 0) {
        ::kill(mPid, SIGKILL);
        int status = 0;
        // Reaping after SIGKILL leaves no zombie. If waitpid fails, status stays 0 and is not
        // counted as signalled.
        while (::waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
        }
        // A decoder that was already gone keeps the signal that ended it.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) {
            ++forbiddenCalls;
            qCWarning(lcIsolatedDecoding)
                << "the picture decoder" << mPid << "was ended for a system call its confinement forbids";
        }
        mPid = -1;
    }
}

} // namespace Cellwright::Isolation
