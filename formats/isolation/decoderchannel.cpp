#include "formats/isolation/decoderchannel.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <algorithm>

#include <poll.h>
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
// virtual machine, several times per picture.
constexpr auto kSpinBeforeSleeping = std::chrono::microseconds(300);

bool waitFor(int socket, short events, Clock::time_point deadline)
{
    const Clock::time_point spinUntil = std::min(deadline, Clock::now() + kSpinBeforeSleeping);
    while (Clock::now() < spinUntil) {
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

bool sendAll(int socket, const char* data, std::size_t length, Clock::time_point deadline)
{
    while (length > 0) {
        if (!waitFor(socket, POLLOUT, deadline))
            return false;
        const ssize_t sent = ::send(socket, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return false;
        }
        data += sent;
        length -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receiveAll(int socket, char* data, std::size_t length, Clock::time_point deadline)
{
    while (length > 0) {
        if (!waitFor(socket, POLLIN, deadline))
            return false;
        const ssize_t received = ::recv(socket, data, length, MSG_DONTWAIT);
        if (received == 0)
            return false; // the peer is gone
        if (received < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return false;
        }
        data += received;
        length -= static_cast<std::size_t>(received);
    }
    return true;
}

constexpr std::size_t kMaxDescriptors = 4;

// Sends the first byte of a message with the descriptors attached to it.
bool sendFirstByteWithDescriptors(int socket, const char* byte, const std::vector<int>& descriptors,
                                  Clock::time_point deadline)
{
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)] = {};
    iovec part{const_cast<char*>(byte), 1};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
    cmsghdr* rights = CMSG_FIRSTHDR(&header);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
    std::memcpy(CMSG_DATA(rights), descriptors.data(), sizeof(int) * descriptors.size());
    for (;;) {
        if (!waitFor(socket, POLLOUT, deadline))
            return false;
        const ssize_t sent = ::sendmsg(socket, &header, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent == 1)
            return true;
        if (sent < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        return false;
    }
}

// Receives the first byte of a message and whatever descriptors came with it.
bool receiveFirstByte(int socket, char* byte, std::vector<int>* descriptors, Clock::time_point deadline)
{
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)] = {};
    iovec part{byte, 1};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t received = -1;
    for (;;) {
        if (!waitFor(socket, POLLIN, deadline))
            return false;
        received = ::recvmsg(socket, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (received < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        break;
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
    return received == 1;
}

} // namespace

bool sendMessage(int socket, const QByteArray& message, Clock::time_point deadline,
                 const std::vector<int>& descriptors)
{
    if (descriptors.size() > kMaxDescriptors)
        return false;
    const uint32_t length = static_cast<uint32_t>(message.size());
    const char* header = reinterpret_cast<const char*>(&length);
    if (descriptors.empty()) {
        if (!sendAll(socket, header, sizeof length, deadline))
            return false;
    } else if (!sendFirstByteWithDescriptors(socket, header, descriptors, deadline)
               || !sendAll(socket, header + 1, sizeof length - 1, deadline)) {
        return false;
    }
    return sendAll(socket, message.constData(), static_cast<std::size_t>(message.size()), deadline);
}

std::optional<QByteArray> receiveMessage(int socket, Clock::time_point deadline, int maxSize,
                                         std::vector<int>* descriptors)
{
    uint32_t length = 0;
    char* header = reinterpret_cast<char*>(&length);
    if (!receiveFirstByte(socket, header, descriptors, deadline)
        || !receiveAll(socket, header + 1, sizeof length - 1, deadline))
        return std::nullopt;
    if (length > static_cast<uint32_t>(maxSize))
        return std::nullopt;
    QByteArray message(static_cast<int>(length), Qt::Uninitialized);
    if (!receiveAll(socket, message.data(), length, deadline))
        return std::nullopt;
    return message;
}

} // namespace Cellwright::Isolation
