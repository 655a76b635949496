/*
 * A count of final rows kept under a mutex. The condition variable wakes every waiter when the
 * count grows or the composition is abandoned.
 */
#include "formats/composingrows.h"

#include <algorithm>

namespace Cellwright {

ComposingRows::ComposingRows(unsigned height, bool transparentSomewhere)
    : mHeight(height), mTransparentSomewhere(transparentSomewhere)
{}

void ComposingRows::finishedUpTo(unsigned rows)
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        // max keeps a late, smaller count from lowering the total; min caps it at the height, so
        // finishedUpTo(500) on a 300-row picture stores 300.
        mFinished = std::max(mFinished, std::min(rows, mHeight));
    }
    mChanged.notify_all();
}

void ComposingRows::abandon()
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mAbandoned = true;
    }
    mChanged.notify_all();
}

bool ComposingRows::waitFor(unsigned rows)
{
    rows = std::min(rows, mHeight);
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [&] { return mAbandoned || mFinished >= rows; });
    return mFinished >= rows;
}

} // namespace Cellwright
