#include "export/orderedframewriter.h"

#include "core/errorreporting.h"
#include "export/exportsteps.h"
#include "formats/filereplacement.h"
#include "image/image.h"
#include "platform/processors.h"

#include <QElapsedTimer>
#include <QUrl>
#include <QtConcurrent>

#include <algorithm>
#include <utility>

namespace Cellwright {

namespace {

// Files being encoded and written at once: creating and writing a file
// waits on the file system, so more of them than processors keeps the
// processors busy.
constexpr int kFilesPerProcessor = 2;
// Pictures queued for each worker (measured with kPicturesAheadPerWorker of
// DecodedAhead: fewer left the processors idle between frames).
constexpr std::size_t kPicturesPerWorker = 3;

} // namespace

OrderedFrameWriter::OrderedFrameWriter(unsigned int bitDepth, int flags) : mBitDepth(bitDepth), mFlags(flags)
{
    const int processors = usableProcessors();
    mEncoders.setMaxThreadCount(processors * kFilesPerProcessor);
    // A few pictures waiting for each worker keep them busy while the
    // caller waits for the next decoded source, and few pictures are held
    // at a time.
    mAhead = std::size_t(mEncoders.maxThreadCount()) * kPicturesPerWorker + 1;
}

OrderedFrameWriter::~OrderedFrameWriter()
{
    end();
}

bool OrderedFrameWriter::add(const QString& path, PictureMaker makePicture, QList<QVariantMap> records)
{
    if (mFailure)
        return false;
    mStaged.watchFolderOf(path);
    const unsigned int bitDepth = mBitDepth;
    const int flags = mFlags;
    QFuture<Staged> staged = QtConcurrent::run(&mEncoders, [path, makePicture = std::move(makePicture), bitDepth,
                                                            flags] {
        // What FreeImage reports while encoding belongs to this picture's turn.
        HeldErrorRecords held;
        const QUrl url = QUrl::fromLocalFile(path);
        Staged result;
        {
            // Made here, the picture lives only while it is encoded.
            const std::shared_ptr<const Image> picture = makePicture();
            const EncodedPicture encoded =
                FreeImageConverter::encodeQuietly(url, *picture, bitDepth, ChannelOrder::AsDecoded, flags);
            result.file = FreeImageConverter::stageQuietly(url, encoded, FileReplacement::DataSync::Deferred);
        }
        result.records = held.take();
        return result;
    });
    mPending.push_back(Pending{path, std::move(records), std::move(staged)});
    while (mPending.size() > mAhead) {
        if (!collectOldest())
            return false;
    }
    return true;
}

bool OrderedFrameWriter::finish()
{
    QElapsedTimer timer;
    timer.start();
    while (!mPending.empty()) {
        if (!collectOldest())
            break;
    }
    qCDebug(lcExport) << "last frames written in" << timer.restart() << "ms";
    if (!mFailure) {
        const long long staged = static_cast<long long>(mStaged.size());
        const bool placed = mStaged.placeAll();
        qCDebug(lcExport) << "frames synced and placed in" << timer.restart() << "ms";
        if (placed)
            mWritten = staged;
        else
            mFailure = FreeImageConverter::placementFailure(mStaged.failedTarget(), *mStaged.failure());
    }
    end();
    return !mFailure;
}

void OrderedFrameWriter::abandon()
{
    // What reading their sources reported still reaches the user, in order.
    for (const Pending& pending : mPending)
        postErrorRecords(pending.records);
    end();
}

bool OrderedFrameWriter::collectOldest()
{
    Pending oldest = std::move(mPending.front());
    mPending.pop_front();
    postErrorRecords(oldest.records);
    const Staged staged = oldest.staged.result();
    postErrorRecords(staged.records);
    if (staged.file.failure) {
        mFailure = staged.file.failure;
        end();
        return false;
    }
    mStaged.add(staged.file.replacement, oldest.path);
    return true;
}

void OrderedFrameWriter::end()
{
    // Files written after a failure, or never placed, are removed before the
    // writing is over.
    for (Pending& pending : mPending) {
        const Staged staged = pending.staged.result();
        if (staged.file.replacement)
            staged.file.replacement->discard();
    }
    mPending.clear();
    mEncoders.waitForDone();
    mStaged.discardAll();
}

} // namespace Cellwright
