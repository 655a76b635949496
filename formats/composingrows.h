#pragma once

#include <condition_variable>
#include <mutex>

namespace Cellwright {

// The rows of a picture that is still being composed while it is encoded:
// the composer says how many rows from the top are final, the encoder waits
// for the rows it needs. A composition given up wakes every waiter with no.
class ComposingRows
{
public:
    // `transparentSomewhere`: the composer knows the finished picture holds
    // a pixel that is not opaque (an empty cell, padding), so a PNG encoder
    // need not see every pixel before it chooses RGBA.
    ComposingRows(unsigned height, bool transparentSomewhere);
    ComposingRows(const ComposingRows&) = delete;
    ComposingRows& operator=(const ComposingRows&) = delete;

    unsigned height() const { return mHeight; }
    bool transparentSomewhere() const { return mTransparentSomewhere; }

    // Rows 0 to `rows` - 1 are final (a count beyond the height means all).
    void finishedUpTo(unsigned rows);
    // Nothing more will be composed.
    void abandon();
    // Waits until the first `rows` rows are final: false when the
    // composition was given up before they were.
    bool waitFor(unsigned rows);

private:
    const unsigned mHeight;
    const bool mTransparentSomewhere;
    std::mutex mMutex;
    std::condition_variable mChanged;
    unsigned mFinished = 0;
    bool mAbandoned = false;
};

} // namespace Cellwright
