// Opening many small frames through the still-image converter, as the frame
// tiles do (a private converter per frame), against decoding the same files in
// this process. BMP goes to the decoder process; PNG stays in the program.
// The provider cases ask for the frames the way the grid's tiles do, all at
// once on the global thread pool.
// Run: bench_safedecoding --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "formats/bitmapdecoding.h"
#include "formats/decodedimage.h"
#include "formats/freeimageconverter.h"
#include "formats/freeimagehandles.h"
#include "scene/imageprovider.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <vector>

using namespace Cellwright;

namespace {

constexpr int kFrames = 1000;
constexpr int kSide = 64;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// 1000 distinct sprite frames of one format, written once per run.
const std::vector<QString>& frames(FREE_IMAGE_FORMAT format)
{
    static QTemporaryDir dir;
    static std::map<int, std::vector<QString>> written;
    std::vector<QString>& paths = written[format];
    if (!paths.empty())
        return paths;
    const char* extension = format == FIF_BMP ? "bmp" : "png";
    const int bits = format == FIF_BMP ? 24 : 32;
    for (int frame = 0; frame < kFrames; ++frame) {
        BitmapHandle bitmap(FreeImage_Allocate(kSide, kSide, bits));
        for (int y = 0; y < kSide; ++y) {
            BYTE* pixel = FreeImage_GetScanLine(bitmap.get(), y);
            for (int x = 0; x < kSide; ++x, pixel += bits / 8) {
                pixel[FI_RGBA_RED] = static_cast<BYTE>(x * 4 + frame);
                pixel[FI_RGBA_GREEN] = static_cast<BYTE>(y * 4);
                pixel[FI_RGBA_BLUE] = static_cast<BYTE>(frame);
                if (bits == 32)
                    pixel[FI_RGBA_ALPHA] = static_cast<BYTE>(255 - x);
            }
        }
        const QString path = dir.filePath(QStringLiteral("frame%1.%2").arg(frame).arg(extension));
        if (!FreeImage_Save(format, bitmap.get(), path.toLocal8Bit().constData(), 0))
            std::abort();
        paths.push_back(path);
    }
    return paths;
}

void openThroughConverter(benchmark::State& state, FREE_IMAGE_FORMAT format)
{
    const std::vector<QString>& paths = frames(format);
    for (auto _ : state) {
        for (const QString& path : paths) {
            FreeImageConverter converter;
            converter.open(QUrl::fromLocalFile(path));
            if (!converter.getImage() || converter.getImage()->isEmpty())
                std::abort();
            benchmark::DoNotOptimize(converter.getImage()->getData());
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}

// What opening costs without a decoder process: the same decode and image
// building, all in this process.
void openInThisProcess(benchmark::State& state, FREE_IMAGE_FORMAT format)
{
    const std::vector<QString>& paths = frames(format);
    for (auto _ : state) {
        for (const QString& path : paths) {
            FileDecode decode = decodeFile(path, false);
            const auto image = decodedImage(decode.bitmap.get(), static_cast<unsigned short>(decode.width),
                                            static_cast<unsigned short>(decode.height));
            if (!image || image->isEmpty())
                std::abort();
            benchmark::DoNotOptimize(image->getData());
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}

// Every frame through the image provider on the thread pool, with or without
// the decoder process. 1000 ids cycle through a 99-entry cache, so every
// request decodes.
void requestThroughProvider(benchmark::State& state, FREE_IMAGE_FORMAT format, bool decoderProcess)
{
    std::vector<QString> ids;
    for (const QString& path : frames(format))
        ids.push_back(QUrl::fromLocalFile(path).toString());
    setDecoderProcessUsed(decoderProcess);
    ImageProvider provider;
    for (auto _ : state) {
        std::vector<QFuture<QImage>> requests;
        requests.reserve(ids.size());
        for (const QString& id : ids)
            requests.push_back(provider.requestImageAsync(id, QSize(-1, -1)));
        for (QFuture<QImage>& request : requests)
            if (request.result().width() != kSide)
                std::abort();
    }
    setDecoderProcessUsed(true);
    state.counters["frames/s"] = benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Provider1000Bmp_InThisProcess(benchmark::State& state) { requestThroughProvider(state, FIF_BMP, false); }
void BM_Provider1000Bmp_DecoderProcess(benchmark::State& state) { requestThroughProvider(state, FIF_BMP, true); }
void BM_Provider1000Png(benchmark::State& state) { requestThroughProvider(state, FIF_PNG, true); }
BENCHMARK(BM_Provider1000Bmp_InThisProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Provider1000Bmp_DecoderProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Provider1000Png)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Open1000Bmp_DecoderProcess(benchmark::State& state) { openThroughConverter(state, FIF_BMP); }
void BM_Open1000Bmp_ConverterInThisProcess(benchmark::State& state)
{
    setDecoderProcessUsed(false);
    openThroughConverter(state, FIF_BMP);
    setDecoderProcessUsed(true);
}
void BM_Open1000Bmp_InThisProcess(benchmark::State& state) { openInThisProcess(state, FIF_BMP); }
void BM_Open1000Png_Converter(benchmark::State& state) { openThroughConverter(state, FIF_PNG); }
void BM_Open1000Png_InThisProcess(benchmark::State& state) { openInThisProcess(state, FIF_PNG); }

BENCHMARK(BM_Open1000Bmp_InThisProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open1000Bmp_ConverterInThisProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open1000Bmp_DecoderProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open1000Png_InThisProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open1000Png_Converter)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quiet);
    FreeImage_Initialise();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
