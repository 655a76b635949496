// The decoder process's system calls after it has confined itself. Found by
// tracing decodes of every format FreeImage reads (tests/native/isolation);
// the reason for each group is beside it.
#include "sandbox/seccompfilter.h"
#include "sandbox/syscallfilters.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace Cellwright::Sandbox {

bool confineDecoderSystemCalls()
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    SeccompFilter filter(SCMP_ACT_KILL_PROCESS);
    const uint32_t allow = SCMP_ACT_ALLOW;

    // The conversation: messages and descriptors travel on the channel only.
    filter.add(allow, SCMP_SYS(recvmsg), {SCMP_A0(SCMP_CMP_EQ, STDIN_FILENO)});
    filter.add(allow, SCMP_SYS(sendmsg), {SCMP_A0(SCMP_CMP_EQ, STDIN_FILENO)});
    filter.add(allow, {SCMP_SYS(poll), SCMP_SYS(ppoll), SCMP_SYS(sched_yield)});
    // Descriptors it holds: the channel, the picture and the caller's pixel
    // buffers (their lengths are checked with lseek). Libraries that print,
    // and the C++ library's last words before an abort, write to /dev/null
    // on 1 and 2.
    filter.add(allow, {SCMP_SYS(read), SCMP_SYS(write), SCMP_SYS(lseek), SCMP_SYS(close)});
    // glibc's fstat(): newfstatat(fd, "", AT_EMPTY_PATH). With that flag alone
    // and no folder descriptor held, no name can be looked up.
    filter.add(allow, SCMP_SYS(newfstatat), {SCMP_A3(SCMP_CMP_EQ, AT_EMPTY_PATH)});
    // stdio asks whether /dev/null is a terminal before it first prints.
    filter.add(allow, SCMP_SYS(ioctl), {SCMP_A1(SCMP_CMP_EQ, TCGETS)});
    // Memory, never executable: the picture and the buffers are mapped, the
    // heap grows (brk, and mmap for large blocks, which realloc() moves with
    // mremap and free() gives back with munmap or madvise), and no new code
    // can be made to run.
    filter.add(allow, SCMP_SYS(mmap), {SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)});
    filter.add(allow, SCMP_SYS(mprotect), {SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)});
    filter.add(allow, {SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise), SCMP_SYS(brk)});
    // The machine's memory size: the C library's qsort() asks for it before
    // it sorts, and libtiff sorts its tag tables when it opens a file.
    filter.add(allow, {SCMP_SYS(sysinfo)});
    // Clocks for the channel's deadlines (read without a system call where
    // the kernel's clock source allows, with one where it does not),
    // futexes (one-time initialisation and locks in the C and C++
    // libraries), and the processor-time limit set before each file, on
    // this process only.
    filter.add(allow, {SCMP_SYS(clock_gettime), SCMP_SYS(gettimeofday), SCMP_SYS(futex), SCMP_SYS(getrusage)});
    filter.add(allow, SCMP_SYS(prlimit64), {SCMP_A0(SCMP_CMP_EQ, 0)});
    // Ending: normally, or by abort() (a failed allocation in C++ code, a
    // failed assertion), which blocks signals and raises SIGABRT at its own
    // thread, and resets the handler should that return; a system call cut
    // short by a stopped process is restarted by the kernel through
    // restart_syscall.
    filter.add(allow, {SCMP_SYS(exit_group), SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigaction),
                       SCMP_SYS(restart_syscall), SCMP_SYS(getpid), SCMP_SYS(gettid)});
    filter.add(allow, SCMP_SYS(tgkill), {SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(::getpid()))});
    return filter.load();
}

} // namespace Cellwright::Sandbox
