#include "formats/isolation/decoderchannel.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <algorithm>

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Cellwright::Isolation {

namespace {

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, std::numeric_limits<int>::max()));
}

// How long a receiver keeps checking before it sleeps. The two sides of a
// conversation answer each other within tens of microseconds; waking a
// sleeping process on another processor costs about as much again on a
// virtual machine, several times per picture. Each check gives the processor
// away first: the peer is often waiting for this very processor, and a
// receiver that only spun would keep it from answering.
constexpr auto kSpinBeforeSleeping = std::chrono::microseconds(300);

bool waitFor(int socket, short events, Clock::time_point deadline)
{
    const Clock::time_point spinUntil = std::min(deadline, Clock::now() + kSpinBeforeSleeping);
    while (Clock::now() < spinUntil) {
        ::sched_yield();
        pollfd watched{socket, events, 0};
        if (::poll(&watched, 1, 0) > 0)
            return (watched.revents & events) != 0 || (watched.revents & POLLHUP) != 0;
    }
    for (;;) {
        pollfd watched{socket, events, 0};
        const int ready = ::poll(&watched, 1, millisecondsUntil(deadline));
        if (ready > 0)
            return (watched.revents & events) != 0 || (watched.revents & POLLHUP) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

constexpr std::size_t kMaxDescriptors = 4;

// Sends the whole of `parts`, with the descriptors riding on the first byte.
// Each step tries first and waits only when the socket is full, so a message
// costs one system call in the usual case.
bool sendAll(int socket, std::vector<iovec> parts, const std::vector<int>& descriptors,
             Clock::time_point deadline)
{
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)] = {};
    bool descriptorsSent = descriptors.empty();
    std::size_t first = 0;
    while (first < parts.size()) {
        msghdr header{};
        header.msg_iov = parts.data() + first;
        header.msg_iovlen = parts.size() - first;
        if (!descriptorsSent) {
            header.msg_control = control;
            header.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
            cmsghdr* rights = CMSG_FIRSTHDR(&header);
            rights->cmsg_level = SOL_SOCKET;
            rights->cmsg_type = SCM_RIGHTS;
            rights->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
            std::memcpy(CMSG_DATA(rights), descriptors.data(), sizeof(int) * descriptors.size());
        }
        const ssize_t sent = ::sendmsg(socket, &header, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(socket, POLLOUT, deadline))
                continue;
            return false;
        }
        descriptorsSent = descriptorsSent || sent > 0;
        std::size_t left = static_cast<std::size_t>(sent);
        while (first < parts.size() && left >= parts[first].iov_len)
            left -= parts[first++].iov_len;
        if (first < parts.size()) {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return true;
}

// Receives exactly `length` bytes, collecting descriptors that come with them.
bool receiveAll(int socket, char* data, std::size_t length, std::vector<int>* descriptors,
                Clock::time_point deadline)
{
    while (length > 0) {
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)] = {};
        iovec part{data, length};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        const ssize_t received = ::recvmsg(socket, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(socket, POLLIN, deadline))
                continue;
            return false;
        }
        for (cmsghdr* rights = CMSG_FIRSTHDR(&header); rights; rights = CMSG_NXTHDR(&header, rights)) {
            if (rights->cmsg_level != SOL_SOCKET || rights->cmsg_type != SCM_RIGHTS)
                continue;
            const std::size_t count = (rights->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int descriptor = -1;
                std::memcpy(&descriptor, CMSG_DATA(rights) + i * sizeof(int), sizeof(int));
                if (descriptors)
                    descriptors->push_back(descriptor);
                else
                    ::close(descriptor);
            }
        }
        if (received == 0)
            return false; // the peer is gone
        data += received;
        length -= static_cast<std::size_t>(received);
    }
    return true;
}

} // namespace

bool sendMessage(int socket, const QByteArray& message, Clock::time_point deadline,
                 const std::vector<int>& descriptors)
{
    if (descriptors.size() > kMaxDescriptors)
        return false;
    uint32_t length = static_cast<uint32_t>(message.size());
    std::vector<iovec> parts{{&length, sizeof length}};
    if (!message.isEmpty())
        parts.push_back({const_cast<char*>(message.constData()), static_cast<std::size_t>(message.size())});
    return sendAll(socket, std::move(parts), descriptors, deadline);
}

std::optional<QByteArray> receiveMessage(int socket, Clock::time_point deadline, int maxSize,
                                         std::vector<int>* descriptors)
{
    uint32_t length = 0;
    if (!receiveAll(socket, reinterpret_cast<char*>(&length), sizeof length, descriptors, deadline))
        return std::nullopt;
    if (length > static_cast<uint32_t>(maxSize))
        return std::nullopt;
    QByteArray message(static_cast<int>(length), Qt::Uninitialized);
    if (!receiveAll(socket, message.data(), length, descriptors, deadline))
        return std::nullopt;
    return message;
}

} // namespace Cellwright::Isolation
