// The packed layout's packer alone, on the frames of a set:
//   bench_packing SETDIR [RUNS] [SPACING] [rotate]
// Each frame is trimmed of its transparent border as the packed sheet export
// trims it; the trimmed boxes are packed RUNS times (default 21), without
// rotation unless asked, and the median time of one packing is printed with
// the coverage: the boxes' total area over the packed pages' area.
#include "export/maxrectspacker.h"

#include <FreeImage.h>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Cellwright;

namespace {

// The box of the pixels with alpha above 0; an empty size for none.
QSize trimmedSize(const QString& path)
{
    using Bitmap = std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)>;
    const Bitmap loaded(FreeImage_Load(FIF_PNG, path.toLocal8Bit().constData()), &FreeImage_Unload);
    if (!loaded)
        return QSize(-1, -1);
    const Bitmap rgba(FreeImage_ConvertTo32Bits(loaded.get()), &FreeImage_Unload);
    const int w = int(FreeImage_GetWidth(rgba.get())), h = int(FreeImage_GetHeight(rgba.get()));
    int minX = w, minY = h, maxX = -1, maxY = -1;
    for (int y = 0; y < h; ++y) {
        const BYTE* row = FreeImage_GetScanLine(rgba.get(), y);
        for (int x = 0; x < w; ++x) {
            if (row[x * 4 + FI_RGBA_ALPHA] != 0) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    }
    return maxX < 0 ? QSize(1, 1) : QSize(maxX - minX + 1, maxY - minY + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_packing SETDIR [RUNS] [SPACING] [rotate]\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 21;
    MaxRects::Request request;
    request.spacing = argc > 3 ? atoi(argv[3]) : 0;
    request.rotate = argc > 4 && QByteArray(argv[4]) == "rotate";
    long long boxes = 0;
    for (const QString& name : dir.entryList({QStringLiteral("frame_*.png")}, QDir::Files, QDir::Name)) {
        const QSize size = trimmedSize(dir.filePath(name));
        if (size.width() < 0) {
            std::fprintf(stderr, "could not read %s\n", qPrintable(name));
            return 1;
        }
        request.sizes.push_back(size);
        boxes += static_cast<long long>(size.width()) * size.height();
    }
    std::vector<double> times;
    std::optional<MaxRects::Packing> packing;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        packing = MaxRects::pack(request);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (!packing || !MaxRects::isValid(request, *packing)) {
        std::fprintf(stderr, "the packing failed\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    long long area = 0;
    for (const QSize& page : packing->pages)
        area += static_cast<long long>(page.width()) * page.height();
    std::printf("frames %zu  pages %zu  first page %dx%d  coverage %.1f%%  packing median %.1f ms (of %d runs)\n",
                request.sizes.size(), packing->pages.size(), packing->pages[0].width(), packing->pages[0].height(),
                100.0 * double(boxes) / double(area), times[times.size() / 2], runs);
    return 0;
}
