#include "formats/decodedahead.h"

#include "core/errorreporting.h"
#include "formats/freeimageconverter.h"
#include "platform/processors.h"

#include <algorithm>
#include <utility>

namespace Cellwright {

namespace {

// More threads than processors would only take turns.
constexpr unsigned kMostWorkers = 4;
// Measured on a frames export of 1000 small frames on two processors: one
// picture ahead per worker left both processors idle a tenth of the time.
constexpr std::size_t kPicturesAheadPerWorker = 4;

} // namespace

DecodedAhead::DecodedAhead(std::vector<QUrl> files, std::shared_ptr<FreeImageConverter> shared)
    : mFiles(std::move(files)), mShared(std::move(shared))
{
    for (std::size_t i = 0; i < mFiles.size(); ++i) {
        if (!mRuns.empty() && mFiles[i] == mFiles[mRuns.back().first])
            ++mRuns.back().count;
        else
            mRuns.push_back(Run{i, 1});
    }
    mDecoded.resize(mRuns.size());
    // The shared converter opened the first file last: its picture serves.
    if (mShared && !mRuns.empty() && mShared->pictureUrl() == mFiles.front() && mShared->getImage()) {
        mDecoded.front() = Decoded{Picture{true, mShared->getImage(), {}}, nullptr};
        mNextToClaim = 1;
    }
    const unsigned processors = unsigned(usableProcessors());
    const std::size_t workers = std::min<std::size_t>(std::min(processors, kMostWorkers), mRuns.size() - mNextToClaim);
    // Each worker may be a few pictures ahead of the one the caller waits
    // for: a caller that stops to wait for its own consumers (encoders) then
    // finds the next pictures ready, and the workers are not left idle
    // meanwhile; still few pictures are held at a time.
    mAhead = std::max<std::size_t>(1, workers * kPicturesAheadPerWorker);
    for (std::size_t i = 0; i < workers; ++i)
        mWorkers.emplace_back([this] { work(); });
}

DecodedAhead::~DecodedAhead()
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mChanged.notify_all();
    for (std::thread& worker : mWorkers)
        worker.join();
    handOverToShared();
}

void DecodedAhead::handOverToShared()
{
    const std::optional<Decoded>& last =
        mCurrentRun < mRuns.size() && mTakenInRun > 0 ? mDecoded[mCurrentRun] : mLastTaken;
    if (mShared && last && last->converter)
        mShared->takeOver(*last->converter);
}

std::shared_ptr<Image> DecodedAhead::next()
{
    QList<QVariantMap> errors;
    std::shared_ptr<Image> image;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mCurrentRun < mRuns.size() && mTakenInRun == mRuns[mCurrentRun].count) {
            // The caller is done with that file: its picture may go, once the
            // shared converter no longer needs it as the last one taken.
            mLastTaken = std::move(mDecoded[mCurrentRun]);
            mDecoded[mCurrentRun].reset();
            ++mCurrentRun;
            mTakenInRun = 0;
            mChanged.notify_all();
        }
        if (mCurrentRun >= mRuns.size())
            return nullptr;
        mChanged.wait(lock, [this] { return mDecoded[mCurrentRun].has_value(); });
        Picture& picture = mDecoded[mCurrentRun]->picture;
        if (mTakenInRun++ == 0)
            errors = std::exchange(picture.errors, {});
        if (picture.decoded)
            image = picture.image;
    }
    postErrorRecords(errors);
    return image;
}

void DecodedAhead::work()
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
        Decoded decoded = decode(run);
        lock.lock();
        mDecoded[index] = std::move(decoded);
        mChanged.notify_all();
    }
}

DecodedAhead::Decoded DecodedAhead::decode(const Run& run) const
{
    // A converter of its own for every file, so that each decode reports
    // what it would have reported in turn, repeated files included.
    HeldErrorRecords held;
    auto converter = std::make_shared<FreeImageConverter>();
    const QUrl& file = mFiles[run.first];
    converter->open(file);
    Decoded decoded;
    decoded.picture.decoded = converter->pictureUrl() == file && converter->getImage();
    if (decoded.picture.decoded)
        decoded.picture.image = converter->getImage();
    decoded.picture.errors = held.take();
    decoded.converter = std::move(converter);
    return decoded;
}

} // namespace Cellwright
