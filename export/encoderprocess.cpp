#include "export/encoderprocess.h"

#include <fcntl.h>
#include <unistd.h>

namespace Cellwright {

namespace {

constexpr int kPipeBytes = 1 << 20;

} // namespace

EncoderProcess::EncoderProcess(QObject* parent) : QProcess(parent)
{
    // QProcess makes no pipe of its own for the child's input: setupChildProcess gives it ours.
    setInputChannelMode(QProcess::ForwardedInputChannel);
}

EncoderProcess::~EncoderProcess() = default;

int EncoderProcess::startWithInputPipe()
{
    int ends[2];
    // Neither end leaks into any program started meanwhile, this one included:
    // the child gets the reading end as a copy on its standard input.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    // Best effort: a smaller pipe only makes the writer wait more often.
    ::fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes);
    mChildInput = ends[0];
    start(QIODevice::ReadOnly);
    // Only the child may read: with no reader left, a write fails at once.
    ::close(ends[0]);
    mChildInput = -1;
    return ends[1];
}

void EncoderProcess::setupChildProcess()
{
    // In the child between fork and exec: only calls safe there.
    if (mChildInput >= 0)
        ::dup2(mChildInput, STDIN_FILENO);
}

} // namespace Cellwright
