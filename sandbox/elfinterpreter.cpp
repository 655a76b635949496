/*
 * Reads an executable's ELF header and program headers with positioned reads, and returns the path
 * held in its PT_INTERP segment. It returns empty when any check or read fails.
 */
#include "sandbox/elfinterpreter.h"

#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

namespace Cellwright::Sandbox {

namespace {

bool readAt(int descriptor, void* into, std::size_t length, off_t offset)
{
    // A short read counts as a failure, so a truncated file never half-fills a header.
    return ::pread(descriptor, into, length, offset) == static_cast<ssize_t>(length);
}

} // namespace

std::string elfInterpreter(const std::string& executable)
{
    const int descriptor = ::open(executable.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    std::string interpreter;
    Elf64_Ehdr header{};
    if (readAt(descriptor, &header, sizeof header, 0) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
        header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_phentsize == sizeof(Elf64_Phdr)) {
        for (unsigned i = 0; i < header.e_phnum; ++i) {
            Elf64_Phdr segment{};
            // Each header lies at e_phoff plus its index times the header size. A failed read ends
            // the search.
            if (!readAt(descriptor, &segment, sizeof segment, static_cast<off_t>(header.e_phoff + i * sizeof segment)))
                break;
            // Interpreter paths over 4096 bytes are passed by, which bounds the allocation below.
            if (segment.p_type != PT_INTERP || segment.p_filesz == 0 || segment.p_filesz > 4096)
                continue;
            std::string path(segment.p_filesz, '\0');
            if (readAt(descriptor, path.data(), path.size(), static_cast<off_t>(segment.p_offset)))
                interpreter = path.c_str(); // stops at the terminating NUL
            break;
        }
    }
    ::close(descriptor);
    return interpreter;
}

} // namespace Cellwright::Sandbox
