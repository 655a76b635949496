#pragma once

#include <QByteArray>

#include <chrono>
#include <optional>
#include <vector>

namespace Cellwright::Isolation {

using Clock = std::chrono::steady_clock;

// Length-prefixed messages over a stream socket, with a deadline on every
// transfer so that a stuck peer can never stall the caller. Writes never raise
// SIGPIPE: a dead peer is a failed send.
// `descriptors` travel with the message (the receiver gets its own copies).
bool sendMessage(int socket, const QByteArray& message, Clock::time_point deadline,
                 const std::vector<int>& descriptors = {});
// Null on a closed or silent peer, a passed deadline or a message over maxSize.
// Descriptors that came with the message are added to `descriptors` when given,
// and closed otherwise.
std::optional<QByteArray> receiveMessage(int socket, Clock::time_point deadline, int maxSize = 1 << 20,
                                         std::vector<int>* descriptors = nullptr);

} // namespace Cellwright::Isolation
