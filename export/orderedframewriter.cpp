#include "export/orderedframewriter.h"

#include "app/errorreporting.h"
#include "formats/freeimageconverter.h"
#include "image/image.h"

#include <QUrl>
#include <QtConcurrent>

#include <algorithm>
#include <thread>
#include <utility>

namespace Cellwright {

OrderedFrameWriter::OrderedFrameWriter(unsigned int bitDepth, int flags) : mBitDepth(bitDepth), mFlags(flags)
{
    const int processors = int(std::max(1u, std::thread::hardware_concurrency()));
    mEncoders.setMaxThreadCount(processors);
    // One picture waiting beyond those being encoded keeps every encoder
    // busy while few pictures are held at a time.
    mAhead = std::size_t(processors) + 1;
}

OrderedFrameWriter::~OrderedFrameWriter()
{
    // Encodings still running after a failure hold their own pictures.
    mEncoders.waitForDone();
}

bool OrderedFrameWriter::add(const QString& path, PictureMaker makePicture, QList<QVariantMap> records)
{
    if (mFailure)
        return false;
    const unsigned int bitDepth = mBitDepth;
    const int flags = mFlags;
    QFuture<Encoded> encoded = QtConcurrent::run(&mEncoders, [path, makePicture = std::move(makePicture), bitDepth,
                                                              flags] {
        // What FreeImage reports while encoding belongs to this picture's turn.
        HeldErrorRecords held;
        Encoded result;
        // Made here, the picture lives only while it is encoded.
        const std::shared_ptr<const Image> picture = makePicture();
        result.picture = FreeImageConverter::encodeQuietly(QUrl::fromLocalFile(path), *picture, bitDepth,
                                                           ChannelOrder::AsDecoded, flags);
        result.records = held.take();
        return result;
    });
    mPending.push_back(Pending{path, std::move(records), std::move(encoded)});
    while (mPending.size() > mAhead) {
        if (!writeOldest())
            return false;
    }
    return true;
}

bool OrderedFrameWriter::finish()
{
    while (!mPending.empty()) {
        if (!writeOldest())
            return false;
    }
    return !mFailure;
}

bool OrderedFrameWriter::writeOldest()
{
    Pending oldest = std::move(mPending.front());
    mPending.pop_front();
    postErrorRecords(oldest.records);
    const Encoded encoded = oldest.encoded.result();
    postErrorRecords(encoded.records);
    mFailure = FreeImageConverter::writeQuietly(QUrl::fromLocalFile(oldest.path), encoded.picture);
    if (mFailure) {
        mPending.clear();
        return false;
    }
    ++mWritten;
    return true;
}

} // namespace Cellwright
