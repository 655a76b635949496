// Reading pasted frames: clipboard text of 20,000 frame records as the grid's
// Copy writes them (rectangles in the script engine's form), checked and
// turned into frame values.
// Run: bench_framepaste --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "project/framepaste.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {

QString copiedFrames(int count)
{
    const QString rect = QStringLiteral(
        "{\"x\":0,\"y\":0,\"width\":48,\"height\":32,\"left\":0,\"right\":48,\"top\":0,\"bottom\":32}");
    QString text = QStringLiteral("[");
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QStringLiteral("{\"name\":\"Green\",\"colorCode\":\"green\",\"imageFrame\":\"file:///home/user/"
                               "sprites/walk.gif-frame%1.png\",\"objID\":%1,\"frameRect\":%2,\"imageSize\":"
                               "{\"width\":48,\"height\":32},\"imageSheetClippingRect\":%2,\"imageClippingRect\":%2,"
                               "\"imageTrimRect\":%2}")
                    .arg(i)
                    .arg(rect);
    }
    return text + QLatin1Char(']');
}

void framesFromText(benchmark::State& state)
{
    const QString text = copiedFrames(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Cellwright::FramePaste::framesFromText(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(framesFromText)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
