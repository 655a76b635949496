/*
 * Lets test builds check the decoder's confinement. The caller reads a trespass name from the
 * environment and sends it with each request, and the decoder performs the matching system call
 * before decoding. Without CELLWRIGHT_CONFINEMENT_PROBES, requestedTrespass gives None and
 * trespass does nothing.
 */
#include "formats/isolation/trespass.h"

#include <QtGlobal>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Cellwright::Isolation {

bool trespassesAllowed()
{
#ifdef CELLWRIGHT_CONFINEMENT_PROBES
    return true;
#else
    return false;
#endif
}

void trespass(Trespass what)
{
    // Checked here too, so a trespass in a request does nothing in builds without the probes.
    if (!trespassesAllowed())
        return;
    // Each is something an unconfined process does without trouble; the
    // results are dropped, since a confined one is gone before they come.
    switch (what) {
    case Trespass::None:
        return;
    case Trespass::OpenFile:
        ::close(::open("/etc/passwd", O_RDONLY | O_CLOEXEC));
        return;
    case Trespass::CreateSocket:
        ::close(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        return;
    case Trespass::Execute: {
        char program[] = "/bin/true";
        char* arguments[] = {program, nullptr};
        char* environment[] = {nullptr};
        ::execve(program, arguments, environment);
        // Reached only when execve fails; on success the process image is replaced.
        return;
    }
    case Trespass::Fork: {
        const pid_t child = ::fork();
        // The child leaves at once through _exit, and the parent returns without waiting for it.
        if (child == 0)
            ::_exit(0);
        return;
    }
    }
}

Trespass requestedTrespass()
{
    if (!trespassesAllowed())
        return Trespass::None;
    const QByteArray name = qgetenv("CELLWRIGHT_DECODER_TRESPASS");
    if (name == "open-file")
        return Trespass::OpenFile;
    if (name == "socket")
        return Trespass::CreateSocket;
    if (name == "execute")
        return Trespass::Execute;
    if (name == "fork")
        return Trespass::Fork;
    // An unset or unknown name gives None.
    return Trespass::None;
}

} // namespace Cellwright::Isolation
