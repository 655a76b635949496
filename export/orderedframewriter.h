#pragma once

#include "formats/freeimageconverter.h"
#include "formats/savefailure.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace Cellwright {

class Image;

// Writes pictures into their files, putting the files in place strictly in
// the order the pictures are added, while the next few are encoded, written
// beside their targets and flushed to the disk on worker threads: encoding
// and waiting on the disk are most of a frame's cost, and placing in order
// keeps what a failure means. The first file that cannot be written ends the
// writing; pictures after it never reach their files, as if each had been
// saved in turn. Error records that belong to a picture (what reading its
// source reported, what the encoder reported) are posted just before its file
// is put in place. The folder is synced once, when the writing ends. Used
// from one thread.
class OrderedFrameWriter
{
public:
    // `flags` are FreeImage's save flags for every file.
    OrderedFrameWriter(unsigned int bitDepth, int flags);
    ~OrderedFrameWriter();
    OrderedFrameWriter(const OrderedFrameWriter&) = delete;
    OrderedFrameWriter& operator=(const OrderedFrameWriter&) = delete;

    // Makes a picture (RGBA_U8 in decoded byte order) for a file.
    using PictureMaker = std::function<std::shared_ptr<const Image>()>;

    // Queues the picture that `makePicture` makes, on a worker thread just
    // before encoding it, for `path`; writes the oldest queued ones once
    // enough are ahead. False once a file failed.
    bool add(const QString& path, PictureMaker makePicture, QList<QVariantMap> records);
    // Writes everything queued; false when a file failed.
    bool finish();

    long long written() const { return mWritten; }
    // The file that ended the writing, and why.
    const std::optional<SaveFailure>& failure() const { return mFailure; }

private:
    struct Staged
    {
        FreeImageConverter::StagedFile file;
        QList<QVariantMap> records;
    };
    struct Pending
    {
        QString path;
        QList<QVariantMap> records;
        QFuture<Staged> staged;
    };

    bool placeOldest();
    // Ends the writing: drops the files staged after a failure and syncs
    // the folder of those placed.
    void end();

    const unsigned int mBitDepth;
    const int mFlags;
    std::size_t mAhead = 1;
    QThreadPool mEncoders;
    std::deque<Pending> mPending;
    long long mWritten = 0;
    std::optional<SaveFailure> mFailure;
    QString mLastPlaced;
};

} // namespace Cellwright
