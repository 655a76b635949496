#pragma once

namespace Cellwright::Sandbox {

// The picture decoder's filter: only the system calls that decoding from the
// descriptors it already holds needs; any other call kills the process at
// once (SIGSYS). Sets no-new-privileges first, which the kernel requires.
bool confineDecoderSystemCalls();

// ffmpeg's filter, applied by its launcher before it runs ffmpeg and kept by
// ffmpeg: everything a local conversion needs is allowed, while network
// sockets, new processes, tracing and administration calls fail.
bool filterFfmpegSystemCalls();

} // namespace Cellwright::Sandbox
