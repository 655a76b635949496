#pragma once

#include "export/framepicture.h"

#include <QList>
#include <QVariantMap>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Cellwright {

class Image;

// The decoded pictures of an export's frames, decoded ahead on worker threads
// while the caller composes and encodes, and handed out in frame order.
// Consecutive frames of one file share one decode, as they would through one
// converter. Error records that decoding reports are held and handed out with
// the frame, for the caller to post at that frame's turn: the records come in
// the order a decode in turn would have given, and a frame the caller never
// takes reports nothing.
class DecodedSources
{
public:
    struct Source
    {
        // The picture was decoded from this frame's own file (FramePicture::open).
        bool opened = false;
        // The whole decoded picture of the frame's file, or null.
        std::shared_ptr<Image> picture;
        // What decoding reported; only the first frame of a file's run has any.
        QList<QVariantMap> errors;
    };

    explicit DecodedSources(std::vector<FramePicture> frames);
    ~DecodedSources();
    DecodedSources(const DecodedSources&) = delete;
    DecodedSources& operator=(const DecodedSources&) = delete;

    // The next frame's source, in the order of the frames; waits for its
    // decode. Past the last frame: a source that was not opened.
    Source next();

private:
    // A run of consecutive frames whose files are the same.
    struct Run
    {
        std::size_t first = 0;
        std::size_t count = 0;
    };

    void work();
    Source decode(const Run& run) const;

    const std::vector<FramePicture> mFrames;
    std::vector<Run> mRuns;
    std::vector<std::optional<Source>> mDecoded;

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::size_t mNextToClaim = 0;
    // The run the caller is on; workers stay within a few runs of it.
    std::size_t mCurrentRun = 0;
    std::size_t mTakenInRun = 0;
    std::size_t mAhead = 1;
    bool mStopping = false;
    std::vector<std::thread> mWorkers;
};

} // namespace Cellwright
