/*
 * Builds a Landlock ruleset sized to the kernel's ABI version and applies it to this process.
 * fileSystemRightsOf picks the rights the ruleset handles, so any of them that no rule grants is
 * refused. rightsFor and addRule turn each PathRule into a path-beneath rule limited to those
 * rights. restrictFileSystem then sets no-new-privileges and restricts itself, returning Failed at
 * the first step that fails.
 */
#include "sandbox/landlock.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Cellwright::Sandbox {

namespace {

// Rights newer than the system's headers; the values are the kernel's ABI.
constexpr std::uint64_t kTruncate = 1ULL << 14;    // ABI 3
constexpr std::uint64_t kIoctlDevice = 1ULL << 15; // ABI 5
constexpr std::uint64_t kBindTcp = 1ULL << 0;      // ABI 4, network rights
constexpr std::uint64_t kConnectTcp = 1ULL << 1;
constexpr std::uint64_t kScopeAbstractUnixSocket = 1ULL << 0; // ABI 6, scopes
constexpr std::uint64_t kScopeSignal = 1ULL << 1;

// The ruleset's attributes as the newest ABI lays them out; older kernels
// are handed only the leading fields they know.
struct RulesetAttributes
{
    std::uint64_t handledAccessFs;
    std::uint64_t handledAccessNet;
    std::uint64_t scoped;
};

// The handled rights grow with the ABI version, because the kernel refuses a ruleset that names
// rights it does not know. A right left unhandled stays allowed everywhere.
std::uint64_t fileSystemRightsOf(int abi)
{
    std::uint64_t rights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
                           LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                           LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR |
                           LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                           LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2)
        rights |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3)
        rights |= kTruncate;
    if (abi >= 5)
        rights |= kIoctlDevice;
    return rights;
}

// The rights a rule grants, of those the kernel handles. Rights that only
// folders have are dropped for a rule on a file, which the kernel refuses.
std::uint64_t rightsFor(PathRule::Access access, bool folder, std::uint64_t handled)
{
    constexpr std::uint64_t fileRights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                                         LANDLOCK_ACCESS_FS_READ_FILE | kTruncate | kIoctlDevice;
    std::uint64_t rights = 0;
    switch (access) {
    case PathRule::Access::Read:
        rights = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
        break;
    case PathRule::Access::Write:
        rights = LANDLOCK_ACCESS_FS_WRITE_FILE | kTruncate | LANDLOCK_ACCESS_FS_MAKE_REG;
        break;
    case PathRule::Access::Execute:
        rights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE;
        break;
    case PathRule::Access::Device:
        rights = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_WRITE_FILE;
        break;
    }
    // For example, Write on a file under ABI 2 starts as WRITE_FILE, kTruncate and MAKE_REG. The
    // file mask drops MAKE_REG and the handled mask drops kTruncate, which leaves WRITE_FILE.
    if (!folder)
        rights &= fileRights;
    // Masking with the handled rights keeps bits that an older kernel does not know out of the
    // rule.
    return rights & handled;
}

// Closes a descriptor on scope exit.
struct Descriptor
{
    int value;
    ~Descriptor()
    {
        if (value >= 0)
            ::close(value);
    }
};

bool addRule(int ruleset, const PathRule& rule, std::uint64_t handled)
{
    // O_PATH opens the path without reading it, which is all a rule's parent descriptor needs.
    const Descriptor beneath{::open(rule.path.c_str(), O_PATH | O_CLOEXEC)};
    if (beneath.value < 0)
        return errno == ENOENT || errno == ENOTDIR || errno == EACCES;
    struct stat status = {};
    if (::fstat(beneath.value, &status) != 0)
        return false;
    landlock_path_beneath_attr attribute{};
    // Whether the path is a folder decides which of the rights survive.
    attribute.allowed_access = rightsFor(rule.access, S_ISDIR(status.st_mode), handled);
    attribute.parent_fd = beneath.value;
    // A rule that would grant nothing is not added at all.
    if (attribute.allowed_access == 0)
        return true;
    return ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &attribute, 0) == 0;
}

} // namespace

int landlockAbi()
{
    // Passing no attributes with the version flag asks only for the ABI number. Any error,
    // including a kernel without Landlock, gives 0.
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? static_cast<int>(abi) : 0;
}

LandlockOutcome restrictFileSystem(const std::vector<PathRule>& rules)
{
    const int abi = landlockAbi();
    if (abi == 0)
        return LandlockOutcome::Unavailable;

    RulesetAttributes attributes{};
    attributes.handledAccessFs = fileSystemRightsOf(abi);
    // The size tells the kernel how many leading fields to read: 8 bytes below ABI 4, 16 for ABI 4
    // and 5, and 24 from ABI 6.
    std::size_t size = sizeof attributes.handledAccessFs;
    if (abi >= 4) {
        // Handled with no rule granting them: no TCP port can be bound or reached.
        attributes.handledAccessNet = kBindTcp | kConnectTcp;
        size = offsetof(RulesetAttributes, scoped);
    }
    if (abi >= 6) {
        attributes.scoped = kScopeAbstractUnixSocket | kScopeSignal;
        size = sizeof attributes;
    }
    const Descriptor ruleset{static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attributes, size, 0))};
    if (ruleset.value < 0)
        return LandlockOutcome::Failed;
    for (const PathRule& rule : rules)
        if (!addRule(ruleset.value, rule, attributes.handledAccessFs))
            return LandlockOutcome::Failed;
    // The kernel requires no-new-privileges before landlock_restrict_self for a process without
    // privileges.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return LandlockOutcome::Failed;
    if (::syscall(SYS_landlock_restrict_self, ruleset.value, 0) != 0)
        return LandlockOutcome::Failed;
    // The ruleset descriptor is closed on return, but the restriction it applied stays.
    return LandlockOutcome::Enforced;
}

} // namespace Cellwright::Sandbox
