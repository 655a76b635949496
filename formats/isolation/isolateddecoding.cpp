/*
 * Decodes a picture file in a pooled decoder process and builds the image from its answer. A
 * leased decoder gets one request carrying the opened file and the calling thread's spare buffers,
 * and the next spare is prepared while it decodes. When the answer says the pixels are already in
 * the spares, they are handed to the image. Otherwise the image allocates its own buffers and a
 * second exchange asks the decoder to write into them, or tells it to skip. A decoder that gives
 * no usable answer is terminated, and the file then counts as undecodable.
 */
#include "formats/isolation/isolateddecoding.h"

#include "core/errorreporting.h"
#include "formats/inputfile.h"
#include "formats/isolation/decoderpool.h"
#include "formats/isolation/sparebuffers.h"
#include "formats/isolation/trespass.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <atomic>

Q_LOGGING_CATEGORY(lcIsolatedDecoding, "cellwright.formats.isolation", QtWarningMsg)

namespace Cellwright::Isolation {

namespace {

void reportMissingDecoderOnce()
{
    static std::atomic_bool reported{false};
    // The exchange lets only the first caller, on any thread, report the missing decoder; every
    // later failure stays silent.
    if (reported.exchange(true))
        return;
    reportError(QCoreApplication::translate("QObject", "Picture Decoder Missing"),
                QCoreApplication::translate("QObject", "Could not start the picture decoder ") +
                    DecoderPool::programPath() +
                    QCoreApplication::translate("QObject", ": only PNG, JPEG and WebP pictures can be opened"));
}

} // namespace

IsolatedDecode decodeInDecoderProcess(const QString& path, bool passMessagesOn)
{
    IsolatedDecode result;
    DecoderPool::Lease decoder = DecoderPool::instance().acquire();
    if (!decoder) {
        reportMissingDecoderOnce();
        return result;
    }
    SpareBuffers& spares = SpareBuffers::forThisThread();
    // Called before descriptors() and the byte counts are read, so the request describes the
    // spares that are actually sent.
    spares.ready();
    // A file that cannot be opened goes without: the decoder answers as for
    // an unreadable file.
    // Opened here, since the decoder may open nothing; only a regular file is passed on.
    const InputFile picture(path);
    const DecodeRequest request{picture.isOpen(), spares.pixelBytes(), spares.paletteBytes(), requestedTrespass()};
    std::vector<int> attached = spares.descriptors();
    // The picture goes first because the decoder treats the first descriptor as the picture only
    // when pictureAttached is set, and all the rest as spares.
    if (request.pictureAttached)
        attached.insert(attached.begin(), picture.descriptor());
    // One deadline covers both sending the request and waiting for its answer.
    const Clock::time_point deadline = Clock::now() + DecoderPool::answerTimeout();
    std::optional<QByteArray> reply;
    if (decoder->tell(encodeDecodeRequest(request), deadline, attached)) {
        // Done between sending and listening, so making the next buffer overlaps the decoder's
        // work instead of adding to the wait.
        spares.prepareNext();
        reply = decoder->listen(deadline);
    }
    const auto answer = reply ? parseAnswer(*reply) : std::nullopt;
    if (!answer) {
        // A missing or unparsable reply leaves the decoder's place in the protocol unknown, so it
        // is ended rather than reused.
        decoder->terminate();
        qCWarning(lcIsolatedDecoding) << "the picture decoder gave no answer for" << path;
        return result;
    }
    result.answered = true;
    result.answer = *answer;
    for (const QString& message : passMessagesOn ? answer->messages : QStringList())
        freeImageHandeler(FIF_UNKNOWN, message.toLatin1().constData());
    if (answer->outcome != FileDecode::Outcome::Decoded)
        return result;
    if (answer->description.layout)
        spares.expect(*answer->description.layout);

    bool asked = false;
    // The callback either adopts the spares the decoder already filled or runs the second
    // exchange; `asked` records whether WritePixels was sent, so SkipPixels goes out only when it
    // was not.
    result.image = imageFromDescription(answer->description, [&](Image& image, const Image::BitmapLayout& layout) {
        if (answer->pixelsInSpares)
            return spares.handOver(image, layout);
        if (!image.allocateFor(layout))
            return false;
        asked = true;
        std::vector<int> buffers{image.getPixelBuffer().fileDescriptor()};
        if (layout.paletteBytes > 0)
            buffers.push_back(image.getPaletteBuffer().fileDescriptor());
        const auto written =
            decoder->ask(encodeRequest(Request::WritePixels), Clock::now() + DecoderPool::answerTimeout(), buffers);
        return written && parsePixelsWritten(*written);
    });
    // The decoder waits for its pixels' buffers; tell it there are none.
    if (answer->description.wantsPixels() && !answer->pixelsInSpares && !asked)
        decoder->tell(encodeRequest(Request::SkipPixels), Clock::now() + DecoderPool::answerTimeout());
    return result;
}

} // namespace Cellwright::Isolation
