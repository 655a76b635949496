#pragma once

#include "core/limits.h"
#include "export/exportrecord.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace Cellwright {

// When each frame of a movie shows. Frames may carry a duration of their own
// in milliseconds (the "duration" of a frame element); the others show for
// one frame at the movie's frame rate. Without any duration of its own the
// movie has a fixed rate; otherwise each frame starts at the sum of the
// durations before it, rounded to the millisecond, so that rounding never
// adds up over a long movie.
class MovieTiming
{
public:
    // The longest a frame may show: what an APNG frame's delay holds in
    // milliseconds, and far more than any animation frame needs.
    static constexpr double kLongestDurationMs = Limits::longestFrameDurationMs;

    // The timing of `range` of `frames` at `frameRate` frames a second; none
    // when a frame's duration cannot be used, with `refusal` saying which
    // and why.
    static std::optional<MovieTiming> read(const QVariantList& frames, const FrameRange& range, double frameRate,
                                           QString& refusal);

    // Every frame shows for one frame at the fixed rate.
    bool isFixed() const { return mStarts.empty(); }
    // The frame count, for a timing that is not fixed.
    std::size_t count() const { return mStarts.empty() ? 0 : mStarts.size() - 1; }
    // When frame n (from 0) starts and how long it shows, in milliseconds;
    // only for a timing that is not fixed.
    qint64 startMs(std::size_t n) const { return mStarts[n]; }
    qint64 durationMs(std::size_t n) const { return mStarts[n + 1] - mStarts[n]; }

private:
    // Every frame's start, then the movie's end.
    std::vector<qint64> mStarts;
};

} // namespace Cellwright
