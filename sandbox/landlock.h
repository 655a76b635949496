#pragma once

#include <string>
#include <vector>

namespace Cellwright::Sandbox {

// The Landlock ABI version the running kernel offers; 0 when it offers none
// (too old, or Landlock left out of the kernel's security modules).
int landlockAbi();

// What a process may do beneath one path once its file-system rules apply.
struct PathRule
{
    enum class Access
    {
        Read,    // read files; list folders
        Write,   // write and truncate files; make new files in folders
        Execute, // run the file (and read it, which running needs)
        Device,  // read and write a device such as /dev/null
    };
    std::string path;
    Access access;
};

enum class LandlockOutcome
{
    Enforced,
    Unavailable,
    Failed
};

// Confines this process and everything it runs afterwards to `rules`: every
// file-system access the kernel's Landlock knows is refused unless a rule
// grants it. Where the kernel can, TCP connections, abstract UNIX sockets and
// signals to processes outside are refused too. Paths that do not exist are
// skipped. Sets no-new-privileges, which the kernel requires first.
LandlockOutcome restrictFileSystem(const std::vector<PathRule>& rules);

} // namespace Cellwright::Sandbox
