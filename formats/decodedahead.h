#pragma once

#include <QList>
#include <QUrl>
#include <QVariantMap>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Cellwright {

class FreeImageConverter;
class Image;

// Still pictures decoded on worker threads ahead of their use, through
// converters of their own, and handed out in the order of their files, while
// the caller works on the ones before (composes, encodes, measures).
// Consecutive entries of one file share one decode, as they would through one
// converter. Error records that decoding reports are held and handed out with
// the picture, for the caller to post at its turn: the records come in the
// order a decode in turn would have given, and a picture the caller never
// takes reports nothing.
//
// With a shared converter (the interface thread's), the files behave as if
// opened through it: a first file that it holds the picture of is not decoded
// again, and afterwards it holds the picture of the last file taken, so the
// next caller of the same file does not decode it either.
class DecodedAhead
{
public:
    explicit DecodedAhead(std::vector<QUrl> files, std::shared_ptr<FreeImageConverter> shared = nullptr);
    ~DecodedAhead();
    DecodedAhead(const DecodedAhead&) = delete;
    DecodedAhead& operator=(const DecodedAhead&) = delete;

    // The next file's picture, in the order of the files, once decoded; the
    // records its decoding held are posted first. Null when the file gives no
    // picture (a file never lends another file's picture) and past the last
    // file.
    std::shared_ptr<Image> next();

private:
    struct Picture
    {
        // The image was decoded from this very file.
        bool decoded = false;
        std::shared_ptr<Image> image;
        // What decoding reported, until the caller takes the picture.
        QList<QVariantMap> errors;
    };
    // A run of consecutive entries whose files are the same.
    struct Run
    {
        std::size_t first = 0;
        std::size_t count = 0;
    };

    // A run's picture with the converter that decoded it.
    struct Decoded
    {
        Picture picture;
        std::shared_ptr<FreeImageConverter> converter;
    };

    void work();
    Decoded decode(const Run& run) const;
    // Leaves the shared converter as if it had opened the files up to the
    // current run itself.
    void handOverToShared();

    const std::vector<QUrl> mFiles;
    const std::shared_ptr<FreeImageConverter> mShared;
    std::vector<Run> mRuns;
    std::vector<std::optional<Decoded>> mDecoded;

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::size_t mNextToClaim = 0;
    // The run the caller is on; workers stay within a few runs of it.
    std::size_t mCurrentRun = 0;
    std::size_t mTakenInRun = 0;
    std::optional<Decoded> mLastTaken;
    std::size_t mAhead = 1;
    bool mStopping = false;
    std::vector<std::thread> mWorkers;
};

} // namespace Cellwright
