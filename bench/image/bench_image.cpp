// Throughput of the image core on sprite-sized work: trimming a film strip of
// frames, composing a sheet with blitRect and swapping red and blue of it.
//
//   build-image/bin/bench_image --benchmark_counters_tabular=true
//
// Counters: "Mpx/s" (trim) is megapixels measured per second; bytes_per_second
// (compose, swap) counts the picture bytes written.

#include "image/image.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using Cellwright::Image;
using Cellwright::Type;

namespace {

constexpr int frameSide = 128;
constexpr int frameCount = 1000;
constexpr int canvasSide = 4096;

// A frame of blue, green, red, alpha pixels whose content (an ellipse that
// moves from frame to frame) sits inside transparent borders.
std::shared_ptr<Image> makeFrame(int index, bool opaque)
{
    auto frame = std::make_shared<Image>(frameSide, frameSide, 1, Type::RGBA_U8);
    unsigned char* pixels = frame->getData();
    const int centreX = 40 + index % 48;
    const int centreY = 44 + (index * 7) % 40;
    for (int row = 0; row < frameSide; ++row) {
        for (int x = 0; x < frameSide; ++x) {
            const int dx = x - centreX;
            const int dy = row - centreY;
            const bool inside = dx * dx * 4 + dy * dy * 9 < 30 * 30 * 4;
            unsigned char* p = pixels + (static_cast<size_t>(row) * frameSide + x) * 4;
            if (inside) {
                p[0] = static_cast<unsigned char>(x);
                p[1] = static_cast<unsigned char>(row);
                p[2] = static_cast<unsigned char>(index);
                p[3] = 255;
            } else if (opaque) {
                p[0] = p[1] = p[2] = p[3] = 255; // a white backdrop instead of transparency
            }
        }
    }
    return frame;
}

const std::vector<std::shared_ptr<Image>>& frames(bool opaque)
{
    static const auto make = [](bool withBackdrop) {
        std::vector<std::shared_ptr<Image>> result;
        result.reserve(frameCount);
        for (int i = 0; i < frameCount; ++i)
            result.push_back(makeFrame(i, withBackdrop));
        return result;
    };
    static const std::vector<std::shared_ptr<Image>> transparent = make(false);
    static const std::vector<std::shared_ptr<Image>> backdrop = make(true);
    return opaque ? backdrop : transparent;
}

void setPixelRate(benchmark::State& state, double pixelsPerIteration)
{
    state.counters["Mpx/s"] = benchmark::Counter(pixelsPerIteration / 1e6 * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

void trimFrames(benchmark::State& state, bool opaque)
{
    const auto& strip = frames(opaque);
    const QRect whole(0, 0, frameSide, frameSide);
    for (auto _ : state) {
        for (const auto& frame : strip) {
            Image::Aabb box = frame->trim(whole);
            benchmark::DoNotOptimize(box);
        }
    }
    setPixelRate(state, double(frameCount) * frameSide * frameSide);
}

void BM_TrimTransparentBorders(benchmark::State& state)
{
    trimFrames(state, false);
}
BENCHMARK(BM_TrimTransparentBorders)->Unit(benchmark::kMillisecond);

void BM_TrimOpaqueBackdrop(benchmark::State& state)
{
    trimFrames(state, true);
}
BENCHMARK(BM_TrimOpaqueBackdrop)->Unit(benchmark::kMillisecond);

// One frame over and over: the measuring loop itself, without cache misses.
void BM_TrimOneFrame(benchmark::State& state)
{
    const auto& frame = frames(false).front();
    const QRect whole(0, 0, frameSide, frameSide);
    for (auto _ : state) {
        Image::Aabb box = frame->trim(whole);
        benchmark::DoNotOptimize(box);
    }
    setPixelRate(state, double(frameSide) * frameSide);
}
BENCHMARK(BM_TrimOneFrame)->Unit(benchmark::kMicrosecond);

void BM_MultiTrim(benchmark::State& state)
{
    const auto& strip = frames(false);
    const QRect whole(0, 0, frameSide, frameSide);
    for (auto _ : state) {
        Image::Aabb box = Image::multiTrim(whole, strip);
        benchmark::DoNotOptimize(box);
    }
    setPixelRate(state, double(frameCount) * frameSide * frameSide);
}
BENCHMARK(BM_MultiTrim)->Unit(benchmark::kMillisecond);

Image& canvas()
{
    static Image sheet(canvasSide, canvasSide, 1, Type::RGBA_U8);
    return sheet;
}

// 1000 cells of 128 x 128 row by row into a 4096 x 4096 sheet (32 cells a row).
void BM_ComposeSheet(benchmark::State& state)
{
    const auto& strip = frames(false);
    Image& sheet = canvas();
    if (sheet.isEmpty()) {
        state.SkipWithError("no memory for the sheet");
        return;
    }
    const int columns = canvasSide / frameSide;
    for (auto _ : state) {
        for (int i = 0; i < frameCount; ++i) {
            const auto x = static_cast<unsigned short>((i % columns) * frameSide);
            const auto y = static_cast<unsigned short>(canvasSide - frameSide - (i / columns) * frameSide);
            sheet.blitRect(x, y, *strip[static_cast<size_t>(i)]);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(frameCount) * frameSide * frameSide * 4);
}
BENCHMARK(BM_ComposeSheet)->Unit(benchmark::kMillisecond);

void BM_SwapRnBSheet(benchmark::State& state)
{
    Image& sheet = canvas();
    if (sheet.isEmpty()) {
        state.SkipWithError("no memory for the sheet");
        return;
    }
    for (auto _ : state) {
        sheet.swapRnB();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(canvasSide) * canvasSide * 4);
}
BENCHMARK(BM_SwapRnBSheet)->Unit(benchmark::kMillisecond);

// The same sheet as one block: the whole-buffer path of blitRect.
void BM_BlitWholeSheet(benchmark::State& state)
{
    Image& sheet = canvas();
    static Image copy(canvasSide, canvasSide, 1, Type::RGBA_U8);
    for (auto _ : state) {
        copy.blitRect(0, 0, sheet);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(canvasSide) * canvasSide * 4);
}
BENCHMARK(BM_BlitWholeSheet)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
