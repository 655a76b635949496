#include "export/moviestream.h"

#include "core/errorreporting.h"
#include "export/cellpicture.h"
#include "export/exportsteps.h"
#include "export/timedframes.h"
#include "formats/decodedahead.h"
#include "image/bufferfile.h"
#include "image/image.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Cellwright {

namespace {

// Composed pictures waiting for the pipe: enough to keep the encoder fed
// while the next ones are decoded, and while it starts (when the first
// pictures are composed before it reads any), without holding many.
constexpr std::size_t kQueuedBytes = 32u << 20;

// Copies `picture` (blue, green, red, alpha; bottom row first) into `out`
// as red, green, blue, alpha, rows of `outWidth` pixels, top row first, at
// the top-left corner; the rest of `out` is left as it is (transparent black).
void copyAsRgbaTopRowFirst(const Image& picture, unsigned char* out, int outWidth)
{
    const auto width = static_cast<std::size_t>(picture.getWidth());
    const int height = picture.getHeight();
    const unsigned char* data = picture.getData();
    for (int row = 0; row < height; ++row) {
        const unsigned char* in = data + static_cast<std::size_t>(height - 1 - row) * width * 4;
        unsigned char* to = out + static_cast<std::size_t>(row) * static_cast<std::size_t>(outWidth) * 4;
        for (std::size_t x = 0; x < width * 4; x += 4) {
            to[x] = in[x + 2];
            to[x + 1] = in[x + 1];
            to[x + 2] = in[x];
            to[x + 3] = in[x + 3];
        }
    }
}

// The header of a PAM picture of `size` pixels, red, green, blue, alpha.
QByteArray pamHeader(QSize size)
{
    return QByteArrayLiteral("P7\nWIDTH ") + QByteArray::number(size.width()) + QByteArrayLiteral("\nHEIGHT ") +
           QByteArray::number(size.height()) + QByteArrayLiteral("\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n");
}

// While one lives, a SIGPIPE raised on this thread (by a write into a pipe
// without a reader) stays pending instead of ending the process; on
// destruction a pending one is taken, so that it is never delivered.
class HeldPipeSignal
{
public:
    HeldPipeSignal()
    {
        sigemptyset(&mSignal);
        sigaddset(&mSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &mSignal, &mPrevious);
    }
    ~HeldPipeSignal()
    {
        const timespec none{0, 0};
        while (sigtimedwait(&mSignal, nullptr, &none) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &mPrevious, nullptr);
    }
    HeldPipeSignal(const HeldPipeSignal&) = delete;
    HeldPipeSignal& operator=(const HeldPipeSignal&) = delete;

private:
    sigset_t mSignal;
    sigset_t mPrevious;
};

} // namespace

MovieStream::MovieStream(Frames frames, MovieTiming timing, int descriptor, std::function<void()> ended)
    : mFrames(std::move(frames)), mTiming(std::move(timing)),
      mPictureBytes(static_cast<std::size_t>(mFrames.picture.width()) *
                    static_cast<std::size_t>(mFrames.picture.height()) * 4),
      mDescriptor(descriptor), mEnded(std::move(ended))
{
    mMostQueued = std::max<std::size_t>(1, kQueuedBytes / std::max<std::size_t>(1, mPictureBytes));
    // The pipe is written without blocking, so that the writer can wait on
    // the pipe and on being stopped at once.
    ::fcntl(mDescriptor, F_SETFL, ::fcntl(mDescriptor, F_GETFL) | O_NONBLOCK);
    mWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    mComposer = std::thread([this] { compose(); });
    mWriter = std::thread([this] { write(); });
}

MovieStream::~MovieStream()
{
    stop();
    if (mWake >= 0)
        ::close(mWake);
}

void MovieStream::stop()
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mChanged.notify_all();
    if (mWake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(mWake, &one, sizeof one);
    }
    if (mComposer.joinable())
        mComposer.join();
    if (mWriter.joinable())
        mWriter.join();
    if (mDescriptor >= 0) {
        ::close(mDescriptor);
        mDescriptor = -1;
    }
}

MovieStream::Outcome MovieStream::outcome() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mOutcome;
}

std::vector<unsigned char> MovieStream::spareBuffer()
{
    // Called with the lock held.
    if (mSpares.empty())
        return std::vector<unsigned char>(mPictureBytes, 0);
    std::vector<unsigned char> buffer = std::move(mSpares.back());
    mSpares.pop_back();
    return buffer;
}

void MovieStream::compose()
{
    // What reading the sources reports is handed to the interface thread.
    HeldErrorRecords held;
    // The pictures made here are dropped as fast as they are made.
    const BufferRecycling recycling;
    // Converters of its own: the shared one belongs to the interface thread.
    DecodedAhead sources(ExportSteps::sourceFiles(mFrames.pictures));
    std::vector<long long> unreadable;
    long long unmadeFrame = -1;
    int unmadeError = 0;
    for (std::size_t n = 0; n < mFrames.pictures.size(); ++n) {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            if (mStopping)
                break;
        }
        const FramePicture& frame = mFrames.pictures[n];
        const long long index = mFrames.firstIndex + static_cast<long long>(n);
        const std::shared_ptr<Image> source = ExportSteps::takeSource(sources, frame, index);
        // Once a frame cannot be read nothing more is written; the rest are
        // still read, so that every frame that cannot be is reported.
        if (!source)
            unreadable.push_back(index);
        if (!unreadable.empty())
            continue;
        // A picture without pixels is one no memory could be had for: the
        // frame is not made transparent in its place.
        const std::shared_ptr<const Image> picture =
            source->isEmpty() ? source : cellPicture(source, frame, mFrames.cell);
        if (picture->isEmpty()) {
            unmadeFrame = index;
            unmadeError = picture->getPixelBuffer().failure();
            break;
        }

        Composed composed;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mChanged.wait(lock, [this] { return mStopping || mQueue.size() < mMostQueued; });
            if (mStopping)
                break;
            composed.pixels = spareBuffer();
        }
        copyAsRgbaTopRowFirst(*picture, composed.pixels.data(), mFrames.picture.width());
        composed.header = mTiming.isFixed() ? pamHeader(mFrames.picture)
                                            : TimedFrames::frameHeader(mTiming.startMs(n), mTiming.durationMs(n),
                                                                       qint64(mPictureBytes));
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mQueue.push_back(std::move(composed));
        }
        mChanged.notify_all();
    }
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mOutcome.unreadable = std::move(unreadable);
        mOutcome.unmadeFrame = unmadeFrame;
        mOutcome.unmadeError = unmadeError;
        mOutcome.records = held.take();
        mComposerDone = true;
    }
    mChanged.notify_all();
}

bool MovieStream::writeAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(mDescriptor, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN) {
            const std::lock_guard<std::mutex> lock(mMutex);
            mOutcome.writeError = errno;
            return false;
        }
        // The pipe is full: wait for room, or for being stopped. A pipe
        // whose reader is gone reports an error, which the next write names.
        pollfd waits[2] = {{mDescriptor, POLLOUT, 0}, {mWake, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 && errno != EINTR) {
            const std::lock_guard<std::mutex> lock(mMutex);
            mOutcome.writeError = errno;
            return false;
        }
        if (waits[1].revents != 0)
            return false;
    }
    return true;
}

void MovieStream::write()
{
    std::size_t written = 0;
    bool writing = true;
    {
        const HeldPipeSignal held;
        if (!mTiming.isFixed()) {
            const QByteArray header = TimedFrames::header(mFrames.picture);
            writing = writeAll(header.constData(), std::size_t(header.size()));
        }
        while (writing) {
            Composed composed;
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mChanged.wait(lock, [this] { return mStopping || !mQueue.empty() || mComposerDone; });
                if (mStopping || mQueue.empty())
                    break;
                composed = std::move(mQueue.front());
                mQueue.pop_front();
            }
            mChanged.notify_all();
            writing = writeAll(composed.header.constData(), std::size_t(composed.header.size())) &&
                      writeAll(reinterpret_cast<const char*>(composed.pixels.data()), composed.pixels.size());
            if (writing)
                ++written;
            const std::lock_guard<std::mutex> lock(mMutex);
            mSpares.push_back(std::move(composed.pixels));
        }
    }
    bool complete = false;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // A pipe that cannot be written ends the composing as well.
        if (!writing)
            mStopping = true;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mComposerDone; });
        complete = !mStopping && written == mFrames.pictures.size();
        mOutcome.complete = complete;
    }
    // The end of the pipe is the end of the movie: only a complete stream closes it.
    if (complete) {
        ::close(mDescriptor);
        mDescriptor = -1;
    }
    mEnded();
}

} // namespace Cellwright
