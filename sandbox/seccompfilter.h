#pragma once

#include <seccomp.h>

#include <initializer_list>

namespace Cellwright::Sandbox {

// A libseccomp filter being built; released on scope exit. Only the native
// architecture is in it: a system call made through another one (the 32-bit
// int 0x80 entry, x32 numbers) meets libseccomp's default for foreign
// architectures, which kills the process.
class SeccompFilter
{
public:
    explicit SeccompFilter(uint32_t defaultAction) : mContext(seccomp_init(defaultAction)) {}
    ~SeccompFilter()
    {
        if (mContext)
            seccomp_release(mContext);
    }
    SeccompFilter(const SeccompFilter&) = delete;
    SeccompFilter& operator=(const SeccompFilter&) = delete;

    // `action` for each call, whatever its arguments.
    void add(uint32_t action, std::initializer_list<int> calls)
    {
        for (const int call : calls)
            mComplete = mComplete && mContext && seccomp_rule_add(mContext, action, call, 0) == 0;
    }
    // `action` for a call whose arguments match every comparison.
    void add(uint32_t action, int call, std::initializer_list<scmp_arg_cmp> comparisons)
    {
        mComplete = mComplete && mContext &&
                    seccomp_rule_add_array(mContext, action, call, static_cast<unsigned>(comparisons.size()),
                                           comparisons.begin()) == 0;
    }
    // Loads the filter into this process; false when any rule or the load failed.
    bool load() { return mComplete && mContext && seccomp_load(mContext) == 0; }

private:
    scmp_filter_ctx mContext;
    bool mComplete = true;
};

} // namespace Cellwright::Sandbox
