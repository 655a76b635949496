#pragma once

#include "formats/isolation/decoderprocess.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace Cellwright::Isolation {

// Decoder processes kept running between files, so a sequence of frames does
// not start a process per frame. Each caller borrows one process for a whole
// conversation; a process that died or served its share is not given back.
class DecoderPool
{
public:
    class Lease
    {
    public:
        Lease(DecoderPool& pool, std::unique_ptr<DecoderProcess> process);
        ~Lease();
        Lease(Lease&&) = default;
        DecoderProcess* operator->() const { return mProcess.get(); }
        explicit operator bool() const { return mProcess && mProcess->isAlive(); }

    private:
        DecoderPool* mPool;
        std::unique_ptr<DecoderProcess> mProcess;
    };

    static DecoderPool& instance();

    // An idle decoder, or a newly started one; false when none can start.
    Lease acquire();
    // The decoder program: beside the executable, else in an installation's
    // helpers' folder, else where the build put it.
    static QString programPath();
    // How long one answer may take before the decoder is ended.
    static Clock::duration answerTimeout();

private:
    void giveBack(std::unique_ptr<DecoderProcess> process);

    std::mutex mMutex;
    std::vector<std::unique_ptr<DecoderProcess>> mIdle;
};

} // namespace Cellwright::Isolation
