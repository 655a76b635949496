#include "export/decodedsources.h"

#include "app/errorreporting.h"
#include "formats/freeimageconverter.h"

#include <algorithm>
#include <utility>

namespace Cellwright {

namespace {

// Decoding is most of an export's work before the encoding of the result;
// more threads than processors would only take turns.
constexpr unsigned kMostWorkers = 4;

} // namespace

DecodedSources::DecodedSources(std::vector<FramePicture> frames) : mFrames(std::move(frames))
{
    for (std::size_t i = 0; i < mFrames.size(); ++i) {
        if (!mRuns.empty() && mFrames[i].sourceUrl() == mFrames[mRuns.back().first].sourceUrl())
            ++mRuns.back().count;
        else
            mRuns.push_back(Run{i, 1});
    }
    mDecoded.resize(mRuns.size());
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers = std::min<std::size_t>(std::min(processors, kMostWorkers), mRuns.size());
    // Each worker may be one picture ahead of the one the caller waits for:
    // enough to keep them busy, while holding few pictures at a time.
    mAhead = std::max<std::size_t>(1, workers);
    for (std::size_t i = 0; i < workers; ++i)
        mWorkers.emplace_back([this] { work(); });
}

DecodedSources::~DecodedSources()
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mChanged.notify_all();
    for (std::thread& worker : mWorkers)
        worker.join();
}

DecodedSources::Source DecodedSources::next()
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (mCurrentRun < mRuns.size() && mTakenInRun == mRuns[mCurrentRun].count) {
        // The caller is done with that file: its picture may go.
        mDecoded[mCurrentRun].reset();
        ++mCurrentRun;
        mTakenInRun = 0;
        mChanged.notify_all();
    }
    if (mCurrentRun >= mRuns.size())
        return Source();
    mChanged.wait(lock, [this] { return mDecoded[mCurrentRun].has_value(); });
    Source& decoded = *mDecoded[mCurrentRun];
    Source source{decoded.opened, decoded.picture, {}};
    if (mTakenInRun++ == 0)
        source.errors = std::exchange(decoded.errors, {});
    return source;
}

void DecodedSources::work()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mChanged.wait(
            lock, [this] { return mStopping || mNextToClaim >= mRuns.size() || mNextToClaim <= mCurrentRun + mAhead; });
        if (mStopping || mNextToClaim >= mRuns.size())
            return;
        const std::size_t index = mNextToClaim++;
        const Run run = mRuns[index];
        lock.unlock();
        Source source = decode(run);
        lock.lock();
        mDecoded[index] = std::move(source);
        mChanged.notify_all();
    }
}

DecodedSources::Source DecodedSources::decode(const Run& run) const
{
    // A converter of its own for every file, so that each decode reports
    // what it would have reported in turn, repeated files included.
    HeldErrorRecords held;
    FreeImageConverter converter;
    Source source;
    source.opened = mFrames[run.first].open(converter);
    source.picture = converter.getImage();
    source.errors = held.take();
    return source;
}

} // namespace Cellwright
