// ffmpeg's system calls: allowed unless listed here. A denylist, because
// ffmpeg and the libraries it loads are large and change between versions;
// what a local conversion never needs fails with an error ffmpeg can report.
#include "sandbox/seccompfilter.h"
#include "sandbox/syscallfilters.h"

#include <cerrno>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>

namespace Cellwright::Sandbox {

bool filterFfmpegSystemCalls()
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    SeccompFilter filter(SCMP_ACT_ALLOW);
    const uint32_t refuse = SCMP_ACT_ERRNO(EACCES);

    // Network: only local (AF_UNIX) sockets can be made, whatever protocol
    // an input names.
    filter.add(refuse, SCMP_SYS(socket), {SCMP_A0(SCMP_CMP_NE, AF_UNIX)});
    filter.add(refuse, SCMP_SYS(socketpair), {SCMP_A0(SCMP_CMP_NE, AF_UNIX)});
    // io_uring runs socket, connect and open operations that no system-call
    // filter sees.
    filter.add(refuse, {SCMP_SYS(io_uring_setup), SCMP_SYS(io_uring_enter), SCMP_SYS(io_uring_register)});
    // New processes: threads are ffmpeg's own, processes never. clone3 hides
    // its flags in memory a filter cannot read: "not implemented" makes the
    // C library fall back to clone, whose flags are checked.
    filter.add(refuse, {SCMP_SYS(fork), SCMP_SYS(vfork)});
    filter.add(refuse, SCMP_SYS(clone), {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)});
    filter.add(SCMP_ACT_ERRNO(ENOSYS), {SCMP_SYS(clone3)});
    // Other processes' memory, tracing, namespaces, mounts, kernel keys and
    // the kernel's own administration.
    filter.add(refuse, {SCMP_SYS(ptrace),
                        SCMP_SYS(process_vm_readv),
                        SCMP_SYS(process_vm_writev),
                        SCMP_SYS(pidfd_getfd),
                        SCMP_SYS(kcmp),
                        SCMP_SYS(perf_event_open),
                        SCMP_SYS(bpf),
                        SCMP_SYS(userfaultfd),
                        SCMP_SYS(unshare),
                        SCMP_SYS(setns),
                        SCMP_SYS(mount),
                        SCMP_SYS(umount2),
                        SCMP_SYS(pivot_root),
                        SCMP_SYS(chroot),
                        SCMP_SYS(open_tree),
                        SCMP_SYS(move_mount),
                        SCMP_SYS(fsopen),
                        SCMP_SYS(fsconfig),
                        SCMP_SYS(fsmount),
                        SCMP_SYS(fspick),
                        SCMP_SYS(mount_setattr),
                        SCMP_SYS(open_by_handle_at),
                        SCMP_SYS(keyctl),
                        SCMP_SYS(add_key),
                        SCMP_SYS(request_key),
                        SCMP_SYS(init_module),
                        SCMP_SYS(finit_module),
                        SCMP_SYS(delete_module),
                        SCMP_SYS(kexec_load),
                        SCMP_SYS(kexec_file_load),
                        SCMP_SYS(reboot),
                        SCMP_SYS(swapon),
                        SCMP_SYS(swapoff),
                        SCMP_SYS(acct),
                        SCMP_SYS(syslog),
                        SCMP_SYS(quotactl),
                        SCMP_SYS(iopl),
                        SCMP_SYS(ioperm),
                        SCMP_SYS(settimeofday),
                        SCMP_SYS(clock_settime),
                        SCMP_SYS(clock_adjtime),
                        SCMP_SYS(adjtimex),
                        SCMP_SYS(sethostname),
                        SCMP_SYS(setdomainname),
                        SCMP_SYS(personality)});
    return filter.load();
}

} // namespace Cellwright::Sandbox
