#pragma once

#include "formats/isolation/decoderchannel.h"

#include <QString>

#include <memory>
#include <sys/types.h>

namespace Cellwright::Isolation {

// One running decoder program, talked to over a socket pair. Any failure to
// answer in time ends the process: a decoder that crashed, hangs or broke the
// protocol is never asked again.
class DecoderProcess
{
public:
    // Starts `program` with the socket as its standard input and output, no
    // other descriptor and an empty environment; null when it cannot start.
    static std::unique_ptr<DecoderProcess> start(const QString& program);
    // How many decoder processes this program has started.
    static int startedCount();
    // How many of them the kernel ended for a system call their confinement
    // forbids (SIGSYS).
    static int forbiddenCallCount();
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    // Sends a request and waits for its answer; null (and the process ended)
    // when the decoder does not answer by the deadline.
    std::optional<QByteArray> ask(const QByteArray& request, Clock::time_point deadline,
                                  const std::vector<int>& descriptors = {});
    // Sends a message without waiting for an answer; false (and the process
    // ended) when it cannot be sent.
    bool tell(const QByteArray& message, Clock::time_point deadline, const std::vector<int>& descriptors = {});
    // Waits for the answer to what was told; null (and the process ended)
    // when none comes by the deadline.
    std::optional<QByteArray> listen(Clock::time_point deadline);
    bool isAlive() const { return mPid > 0; }
    int requestsServed() const { return mServed; }
    // Ends the process at once and reaps it.
    void terminate();

private:
    DecoderProcess(pid_t pid, int socket) : mPid(pid), mSocket(socket) {}

    pid_t mPid = -1;
    int mSocket = -1;
    int mServed = 0;
};

} // namespace Cellwright::Isolation
