#pragma once

#include <FreeImage.h>

namespace Cellwright::Isolation {

// The decoder process's side: answers decode requests on `socket` until the
// caller hangs up. Runs FreeImage on untrusted files, so it lives in a process
// of its own with limits on memory and processor time (see decodermain).
int serveDecodeRequests(int socket);

// FreeImage's message callback for the decoder process: messages are kept and
// sent back with the answer instead of being reported here.
void collectFreeImageMessage(FREE_IMAGE_FORMAT format, const char* message);

} // namespace Cellwright::Isolation
