#pragma once

#include "formats/isolation/decodeprotocol.h"

#include <memory>

namespace Cellwright::Isolation {

// A file decoded by a decoder process. Without an answer (the decoder crashed,
// hung, hit a limit or could not start) the file counts as undecodable.
struct IsolatedDecode
{
    bool answered = false;
    DecodeAnswer answer;
    // The picture, when the answer is Decoded; its pixels were written by the decoder.
    std::shared_ptr<Image> image;
};

// FreeImage's messages about the file are passed on to the user unless
// `passMessagesOn` is false (the caller only asks whether it decodes).
IsolatedDecode decodeInDecoderProcess(const QString& path, bool passMessagesOn = true);

} // namespace Cellwright::Isolation
