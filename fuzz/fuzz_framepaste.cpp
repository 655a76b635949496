// Feeds arbitrary clipboard text to CW::framesFromClipboardText, the check
// every paste goes through, and holds what comes out to its promise: either
// nothing (text that is no JSON array) or frames whose source is a local file
// URL and whose every rectangle and size value is finite and within the
// largest canvas. A crash, a hang or a broken promise is a fault.
#include "fuzz/pastedframecheck.h"
#include "services/cw.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Workspace
{
    Workspace() { qInstallMessageHandler(quiet); }
    int argc = 1;
    char name[16] = "fuzz_framepaste";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Workspace workspace;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QVariantMap pasted = Cellwright::V1::CW::getInstance()->framesFromClipboardText(text);
    const QString problem = Cellwright::Fuzz::brokenPastePromise(pasted);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "framesFromClipboardText broke its promise: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
