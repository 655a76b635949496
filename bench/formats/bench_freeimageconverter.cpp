// The still-image converter against FreeImage called directly on the same
// pictures, side by side in one run:
//   open: a 128 x 128 RGBA PNG decoded to 32-bit pixels in memory;
//   save: a 4096 x 4096 picture written as a 32-bit PNG.
// Run: bench_freeimageconverter --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Pixel buffers are files in the temporary folder, so where TMPDIR points
// (disk or tmpfs) shows in the open figures; say which when quoting them.
#include "formats/freeimageconverter.h"
#include "formats/freeimagehandles.h"
#include "image/image.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Cellwright;

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Sprite-like content: smooth colour ramps with a soft-edged opaque disc, so
// the encoder's work is realistic rather than worst-case noise.
void paint(BYTE* pixel, int x, int y, int width, int height)
{
    const int dx = x - width / 2, dy = y - height / 2;
    const long long distance2 = 1LL * dx * dx + 1LL * dy * dy;
    const long long radius = width / 3;
    pixel[FI_RGBA_RED] = static_cast<BYTE>(x * 255 / width);
    pixel[FI_RGBA_GREEN] = static_cast<BYTE>(y * 255 / height);
    pixel[FI_RGBA_BLUE] = static_cast<BYTE>((x ^ y) & 0xFF);
    pixel[FI_RGBA_ALPHA] = distance2 < radius * radius ? 255 : static_cast<BYTE>((x + y) & 0x7F);
}

BitmapHandle makeBitmap(int width, int height)
{
    BitmapHandle bitmap(FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                           FI_RGBA_BLUE_MASK));
    for (int y = 0; y < height; ++y) {
        BYTE* pixel = FreeImage_GetScanLine(bitmap.get(), y);
        for (int x = 0; x < width; ++x, pixel += 4)
            paint(pixel, x, y, width, height);
    }
    return bitmap;
}

// The same picture as an Image in the saver's red, green, blue, alpha order.
std::unique_ptr<Image> makeImage(FIBITMAP* bitmap)
{
    const int width = int(FreeImage_GetWidth(bitmap));
    const int height = int(FreeImage_GetHeight(bitmap));
    auto image = std::make_unique<Image>(width, height, 1, Type::RGBA_U8);
    unsigned char* target = image->getData();
    for (int y = 0; y < height; ++y) {
        const BYTE* pixel = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < width; ++x, pixel += 4, target += 4) {
            target[0] = pixel[FI_RGBA_RED];
            target[1] = pixel[FI_RGBA_GREEN];
            target[2] = pixel[FI_RGBA_BLUE];
            target[3] = pixel[FI_RGBA_ALPHA];
        }
    }
    return image;
}

struct Pictures {
    Pictures()
    {
        smallPath = dir.filePath(QStringLiteral("sprite.png"));
        const BitmapHandle small = makeBitmap(128, 128);
        if (!FreeImage_Save(FIF_PNG, small.get(), QFile::encodeName(smallPath).constData(), 0))
            std::abort();
        largeBitmap = makeBitmap(4096, 4096);
        largeImage = makeImage(largeBitmap.get());
    }
    QTemporaryDir dir;
    QString smallPath;
    BitmapHandle largeBitmap;
    std::unique_ptr<Image> largeImage;
};

Pictures& pictures()
{
    static Pictures instance;
    return instance;
}

void openWithConverter(benchmark::State& state)
{
    const QUrl url = QUrl::fromLocalFile(pictures().smallPath);
    for (auto _ : state) {
        FreeImageConverter converter; // a fresh one: the same URL would not be decoded again
        converter.open(url);
        std::shared_ptr<Image> image = converter.getImage();
        if (!image || image->isEmpty())
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(image->getData());
    }
}

// What a direct FreeImage user does for the same result: load, then copy the
// 32-bit pixels out into memory of its own.
void openWithFreeImage(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(pictures().smallPath);
    for (auto _ : state) {
        BitmapHandle bitmap(FreeImage_Load(FIF_PNG, path.constData(), 0));
        if (!bitmap)
            state.SkipWithError("not decoded");
        const unsigned width = FreeImage_GetWidth(bitmap.get());
        std::vector<BYTE> pixels(std::size_t(width) * 4 * FreeImage_GetHeight(bitmap.get()));
        FreeImage_ConvertToRawBits(pixels.data(), bitmap.get(), int(width * 4), 32, FI_RGBA_RED_MASK,
                                   FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// Not a bar of its own: the cost of the file-backed pixel buffer that every
// decoded picture gets, which is most of the gap between the two open
// figures when the temporary folder lies on a disk rather than in memory.
void pixelBufferOnly(benchmark::State& state)
{
    for (auto _ : state) {
        Image image(128, 128, 1, Type::RGBA_U8);
        std::memset(image.getData(), 0x7F, 128 * 128 * 4);
        benchmark::DoNotOptimize(image.getData());
    }
}

void saveWithConverter(benchmark::State& state)
{
    const QString path = pictures().dir.filePath(QStringLiteral("sheet-converter.png"));
    const QUrl url = QUrl::fromLocalFile(path);
    for (auto _ : state)
        FreeImageConverter().save(url, *pictures().largeImage, 32u);
    if (!QFile::exists(path))
        state.SkipWithError("not written");
}

void saveWithFreeImage(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(pictures().dir.filePath(QStringLiteral("sheet-direct.png")));
    for (auto _ : state)
        if (!FreeImage_Save(FIF_PNG, pictures().largeBitmap.get(), path.constData(), 0))
            state.SkipWithError("not written");
}

} // namespace

BENCHMARK(openWithConverter)->Unit(benchmark::kMicrosecond);
BENCHMARK(openWithFreeImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(pixelBufferOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(saveWithConverter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(saveWithFreeImage)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qInstallMessageHandler(quiet);
    QCoreApplication app(argc, argv);
    FreeImage_Initialise();
    pictures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeImage_DeInitialise();
    return 0;
}
