// The picture decoder process. FreeImage's own decoders are unmaintained and
// crash, hang or exhaust memory on malformed files; they run here, under
// limits, instead of inside the program. The program talks to this process
// over a socket on standard input (formats/isolation). Before it reads any
// picture the process confines itself: a decoder that a file took over can
// use the descriptors it was given and nothing else (sandbox/decoderfilter.cpp).
#include "formats/isolation/decoderserver.h"
#include "sandbox/syscallfilters.h"

#include <FreeImage.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Address space for one decode: a 100-megapixel picture, its 32-bit copy and
// the caller's buffer fit; a file that makes FreeImage ask for gigabytes gets
// a failed allocation instead.
constexpr rlim_t kAddressSpace = 3ULL << 30;

bool builtWithAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

void applyLimits()
{
    const rlimit noCoreFiles{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCoreFiles);
    // The sanitizer reserves terabytes of shadow memory up front.
    if (!builtWithAddressSanitizer()) {
        const rlimit memory{kAddressSpace, kAddressSpace};
        ::setrlimit(RLIMIT_AS, &memory);
    }
}

// Keeps the channel on standard input and nothing else the starter left
// open; no environment variable reaches the libraries. Standard output and
// error go to /dev/null rather than being closed, so that a library that
// prints cannot write into a descriptor received later under that number.
bool keepOnlyTheChannel()
{
    ::clearenv();
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0 || ::dup2(devNull, STDOUT_FILENO) < 0 || ::dup2(devNull, STDERR_FILENO) < 0)
        return false;
    return ::close_range(STDERR_FILENO + 1, ~0U, 0) == 0;
}

} // namespace

int main()
{
    applyLimits();
    std::signal(SIGPIPE, SIG_IGN);
    if (!keepOnlyTheChannel())
        return 1;

    FreeImage_Initialise();
    FreeImage_SetOutputMessage(&Cellwright::Isolation::collectFreeImageMessage);
    // A decoder that cannot confine itself decodes nothing: the caller finds
    // it gone and the file undecodable.
    if (!Cellwright::Sandbox::confineDecoderSystemCalls())
        return 1;
    const int result = Cellwright::Isolation::serveDecodeRequests(STDIN_FILENO);
    FreeImage_DeInitialise();
    return result;
}
