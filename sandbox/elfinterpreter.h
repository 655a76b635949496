#pragma once

#include <string>

namespace Cellwright::Sandbox {

// The program loader an ELF executable names (its PT_INTERP, such as
// /lib64/ld-linux-x86-64.so.2); empty for a static program or a file that is
// not a 64-bit ELF executable.
std::string elfInterpreter(const std::string& executable);

} // namespace Cellwright::Sandbox
