#pragma once

#include "formats/freeimageconverter.h"
#include "formats/replacementset.h"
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

// Writes pictures into their files, all of them or none: each picture is
// encoded and written beside its target on a worker thread while the next
// few are made (encoding is most of a frame's cost), and only when every file
// is whole are they put in place together (ReplacementSet), after one sync
// of the disk for them all: waiting on the disk once per file took longer
// than encoding them. The first file that cannot be written ends
// the writing and removes what was written; no file the user had is
// replaced. Error records that belong to a picture (what reading its source
// reported, what the encoder reported) are posted in the order the pictures
// were added. Used from one thread.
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
    // before encoding it, for `path`; waits for the oldest queued ones once
    // enough are ahead. False once a file failed.
    bool add(const QString& path, PictureMaker makePicture, QList<QVariantMap> records);
    // Waits for everything queued, then puts every file in place; false when
    // a file failed, and then none was placed.
    bool finish();
    // Waits for everything queued and removes it all: nothing is placed.
    void abandon();

    // How many files were put in place: all of them, or none.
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

    bool collectOldest();
    // Ends the writing: waits for the workers and drops whatever is not placed.
    void end();

    const unsigned int mBitDepth;
    const int mFlags;
    std::size_t mAhead = 1;
    QThreadPool mEncoders;
    std::deque<Pending> mPending;
    ReplacementSet mStaged;
    long long mWritten = 0;
    std::optional<SaveFailure> mFailure;
};

} // namespace Cellwright
