#pragma once

#include "export/framepicture.h"
#include "export/movietiming.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Cellwright {

// The pictures of a movie's frames, streamed into a pipe as an encoder reads
// them: one thread decodes (through DecodedAhead) and composes each frame as
// the frames export does (centred in its cell, trimmed; then red, green,
// blue, alpha, top row first, padded at the right and bottom to the movie's
// size), a bounded queue holds the composed ones, and another thread writes
// them into the pipe, so that composing overlaps the encoder's work and
// nothing waits on the interface thread. With a fixed frame rate each
// picture is a PAM picture; otherwise each comes with its time (TimedFrames).
//
// The stream ends by itself: complete (every picture written, then the pipe
// closed, which tells the encoder that the movie is over), or stopped by a
// problem (a frame's picture could not be read or made, or the pipe could
// not be written: the encoder is gone). A write into a pipe whose reader is
// gone fails with EPIPE; the signal it raises is kept from the process.
class MovieStream
{
public:
    struct Frames
    {
        std::vector<FramePicture> pictures;
        // The document number of the first one.
        long long firstIndex = 0;
        QSize cell;
        // The movie's pictures: the cell, or more where the movie needs even sides.
        QSize picture;
    };

    struct Outcome
    {
        // Every picture reached the pipe, which was then closed.
        bool complete = false;
        // The frames whose pictures could not be read (document numbers).
        // Each was reported; nothing more was written after the first.
        std::vector<long long> unreadable;
        // A frame whose picture could not be made (no memory for its
        // pixels), and the system's error number.
        long long unmadeFrame = -1;
        int unmadeError = 0;
        // Why the pipe could not be written (EPIPE: the reader is gone); 0 when it could.
        int writeError = 0;
        // What reading the pictures reported, in the frames' order, for
        // the interface thread to post.
        QList<QVariantMap> records;
    };

    // Starts at once. `descriptor` is the pipe's writing end, which the
    // stream owns. `ended` is called once, on one of the stream's threads,
    // when the stream is over.
    MovieStream(Frames frames, MovieTiming timing, int descriptor, std::function<void()> ended);
    ~MovieStream();
    MovieStream(const MovieStream&) = delete;
    MovieStream& operator=(const MovieStream&) = delete;

    // Ends the stream where it is, waits for its threads and closes the pipe.
    // A writer waiting for room in the pipe is woken: stopping never waits
    // on the reader.
    void stop();
    // What the stream came to; final once it has ended or was stopped.
    Outcome outcome() const;

private:
    struct Composed
    {
        QByteArray header;
        std::vector<unsigned char> pixels;
    };

    void compose();
    void write();
    // Every byte into the pipe; false when the pipe failed or the stream was stopped.
    bool writeAll(const char* data, std::size_t size);
    std::vector<unsigned char> spareBuffer();

    const Frames mFrames;
    const MovieTiming mTiming;
    const std::size_t mPictureBytes;
    // How many composed pictures may wait at once.
    std::size_t mMostQueued = 1;
    int mDescriptor;
    // Wakes a writer waiting in poll() when the stream is stopped.
    int mWake = -1;
    std::function<void()> mEnded;

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<Composed> mQueue;
    std::vector<std::vector<unsigned char>> mSpares;
    bool mComposerDone = false;
    bool mStopping = false;
    Outcome mOutcome;
    std::thread mComposer;
    std::thread mWriter;
};

} // namespace Cellwright
