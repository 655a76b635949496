// Feeds arbitrary bytes, as a file, to FreeImageConverter::open with every
// format allowed, including those whose FreeImage readers crash, hang or
// exhaust memory: they must reach only the decoder process. Any crash, hang
// or runaway allocation that the fuzzer sees is one in the program itself.
#include "formats/freeimageconverter.h"
#include "fuzz/pixelworkout.h"
#include "image/image.h"

#include <FreeImage.h>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Larger pictures only repeat what smaller ones show in the pixel workout.
constexpr long long kMaxWorkedPixels = 4LL * 1024 * 1024;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Workspace
{
    Workspace()
    {
        qInstallMessageHandler(quiet);
        FreeImage_Initialise();
        // Hangs are the decoder's business; keep each one short.
        qputenv("CELLWRIGHT_DECODE_TIMEOUT_MS", "5000");
    }
    QTemporaryDir dir;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Workspace workspace;
    Cellwright::Fuzz::openAndWorkOut(workspace.dir.path(), reinterpret_cast<const char*>(data),
                                     static_cast<qint64>(size), kMaxWorkedPixels);
    return 0;
}
