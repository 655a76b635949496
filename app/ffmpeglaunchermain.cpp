// The ffmpeg launcher. ffmpeg's demuxers read files from anywhere and have a
// history of memory-corruption faults; this small program confines itself
// and then becomes ffmpeg, so a compromised ffmpeg keeps the confinement:
// no network sockets, no new processes, no tracing (system-call filter) and,
// where the kernel has Landlock, no file outside what the run names (its
// inputs, its output) and the system's libraries and settings, and nothing
// run but ffmpeg. Arguments: see sandbox/launcherprotocol.h.
#include "sandbox/elfinterpreter.h"
#include "sandbox/landlock.h"
#include "sandbox/launcherprotocol.h"
#include "sandbox/syscallfilters.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <climits>
#include <unistd.h>

using namespace Cellwright::Sandbox;

namespace {

// What ffmpeg reads besides its inputs: the loader's cache and the shared
// libraries (/usr, /lib*), the libraries' settings (/etc: fonts, GnuTLS,
// gcrypt; nothing of the user's), its own process and the processor and
// memory layout (libnuma and the C library ask /proc and /sys at start).
const std::vector<PathRule> kSystemRules{
    {"/usr", PathRule::Access::Read},
    {"/lib", PathRule::Access::Read},
    {"/lib64", PathRule::Access::Read},
    {"/lib32", PathRule::Access::Read},
    {"/etc", PathRule::Access::Read},
    {"/proc/self", PathRule::Access::Read},
    {"/proc/filesystems", PathRule::Access::Read},
    {"/proc/cpuinfo", PathRule::Access::Read},
    {"/proc/meminfo", PathRule::Access::Read},
    {"/sys/devices/system/cpu", PathRule::Access::Read},
    {"/sys/devices/system/node", PathRule::Access::Read},
    {"/dev/null", PathRule::Access::Device},
    {"/dev/zero", PathRule::Access::Device},
    {"/dev/urandom", PathRule::Access::Device},
    {"/dev/random", PathRule::Access::Device},
};

[[noreturn]] void couldNotRun(const char* reason)
{
    std::fprintf(stderr, "%s%s\n", Launcher::kCouldNotRun, reason);
    std::exit(Launcher::kCouldNotRunStatus);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The rules for running `ffmpeg`: the system's, the program and its loader
// (the only files it may execute), and the folder the program really lies
// in, for builds that keep their libraries beside it.
std::vector<PathRule> rulesFor(const std::string& ffmpeg, std::vector<PathRule> runRules)
{
    std::vector<PathRule> rules = kSystemRules;
    char real[PATH_MAX];
    // A bare name is one the program found nowhere: its search below fails
    // as the program's own would, and nothing may run.
    if (ffmpeg.find('/') != std::string::npos && ::realpath(ffmpeg.c_str(), real)) {
        rules.push_back({real, PathRule::Access::Execute});
        rules.push_back({folderOf(real), PathRule::Access::Read});
        const std::string loader = elfInterpreter(real);
        if (!loader.empty())
            rules.push_back({loader, PathRule::Access::Execute});
    }
    rules.insert(rules.end(), runRules.begin(), runRules.end());
    return rules;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<PathRule> runRules;
    int first = 1;
    for (; first < argc; ++first) {
        const bool read = std::strcmp(argv[first], Launcher::kRead) == 0;
        const bool write = std::strcmp(argv[first], Launcher::kWrite) == 0;
        if (!read && !write)
            break;
        if (first + 1 >= argc)
            couldNotRun("an option lacks its path");
        runRules.push_back({argv[++first], read ? PathRule::Access::Read : PathRule::Access::Write});
    }
    if (first + 1 >= argc || std::strcmp(argv[first], Launcher::kEndOfOptions) != 0)
        couldNotRun("no program was named");
    char** program = argv + first + 1;

    // Without Landlock the system-call filter still applies; the program
    // says so once in its own log (formats/ffmpeglaunch.cpp).
    if (restrictFileSystem(rulesFor(program[0], runRules)) == LandlockOutcome::Failed)
        couldNotRun("its file-system rules could not be applied");
    if (!filterFfmpegSystemCalls())
        couldNotRun("its system-call filter could not be applied");
    ::execvp(program[0], program);
    // Worded as the program's own process starter words a failed start.
    couldNotRun((std::string("execvp: ") + std::strerror(errno)).c_str());
}
