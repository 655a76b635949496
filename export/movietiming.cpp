/*
 * Builds a frame range's timing from the frames' own durations. Frames without one show for one
 * frame at the rate, and any unusable duration refuses the whole range. Start times are kept only
 * when some frame has its own duration; otherwise the timing stays fixed.
 */
#include "export/movietiming.h"

#include "core/keys.h"

#include <QObject>

#include <cmath>

namespace Cellwright {

std::optional<MovieTiming> MovieTiming::read(const QVariantList& frames, const FrameRange& range, double frameRate,
                                             QString& refusal)
{
    std::vector<double> durations;
    bool anyOwn = false;
    for (long long i = range.first; i <= range.last; ++i) {
        const QVariant value = frames.at(int(i)).toMap().value(frameDurationKey);
        if (!value.isValid() || value.isNull()) {
            // At 25 frames a second this is 40 ms. It is used only when another frame has a
            // duration of its own.
            durations.push_back(1000.0 / frameRate);
            continue;
        }
        bool ok = false;
        const double duration = value.toDouble(&ok);
        if (!ok || !std::isfinite(duration) || duration < 1.0 || duration > kLongestDurationMs) {
            refusal = QObject::tr("Frame %1 shows for %2 ms: a frame's duration is 1 to %3 milliseconds")
                          .arg(i)
                          .arg(value.toString())
                          .arg(kLongestDurationMs);
            return std::nullopt;
        }
        durations.push_back(duration);
        anyOwn = true;
    }
    MovieTiming timing;
    if (anyOwn) {
        // Each start is rounded on its own from the exact sum: every frame
        // of at least a millisecond keeps at least one.
        double sum = 0.0;
        timing.mStarts.push_back(0);
        for (const double duration : durations) {
            sum += duration;
            // For durations of 33.3 ms the starts are 0, 33, 67 and 100, so the shown durations of
            // 33, 34 and 33 never drift from the exact sum.
            timing.mStarts.push_back(std::llround(sum));
        }
    }
    return timing;
}

} // namespace Cellwright
