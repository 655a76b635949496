#include "formats/isolation/decoderpool.h"

#include "core/installlayout.h"
#include "platform/processors.h"

namespace Cellwright::Isolation {

namespace {
// A decoder is replaced after this many files, so a slow leak inside a
// decoder library cannot grow without bound.
constexpr int kRequestsPerProcess = 2000;
} // namespace

DecoderPool::Lease::Lease(DecoderPool& pool, std::unique_ptr<DecoderProcess> process)
    : mPool(&pool), mProcess(std::move(process))
{
}

DecoderPool::Lease::~Lease()
{
    if (mProcess && mProcess->isAlive() && mProcess->requestsServed() < kRequestsPerProcess)
        mPool->giveBack(std::move(mProcess));
}

DecoderPool& DecoderPool::instance()
{
    static DecoderPool pool;
    return pool;
}

DecoderPool::Lease DecoderPool::acquire()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mIdle.empty()) {
            std::unique_ptr<DecoderProcess> process = std::move(mIdle.back());
            mIdle.pop_back();
            return Lease(*this, std::move(process));
        }
    }
    return Lease(*this, DecoderProcess::start(programPath()));
}

void DecoderPool::giveBack(std::unique_ptr<DecoderProcess> process)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Keep no more idle decoders than can be busy at once, on the processors
    // this process may use. The count is read once.
    static const int processors = usableProcessors();
    if (static_cast<int>(mIdle.size()) < processors)
        mIdle.push_back(std::move(process));
}

QString DecoderPool::programPath()
{
    return InstallLayout::helperProgram(QStringLiteral("cellwright-decoder"),
                                        QStringLiteral(CELLWRIGHT_DECODER_BUILD_PATH));
}

Clock::duration DecoderPool::answerTimeout()
{
    // Tests that feed hanging files shorten the wait.
    bool ok = false;
    const int milliseconds = qEnvironmentVariableIntValue("CELLWRIGHT_DECODE_TIMEOUT_MS", &ok);
    return std::chrono::milliseconds(ok && milliseconds > 0 ? milliseconds : 15000);
}

} // namespace Cellwright::Isolation
