// Feeds arbitrary bytes, as a project file (the archive itself, or the
// document text inside a well-formed archive: fuzz/openedprojectcheck.h), to
// ProjectFile::open, and holds what comes out to its promises: a refusal with
// a reason that leaves nothing behind, or a document whose every number is
// within the project's limits. A crash, a hang, a runaway allocation or a
// broken promise is a fault of the program.
#include "fuzz/openedprojectcheck.h"
#include "project/projectfile.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Workspace
{
    Workspace()
    {
        qInstallMessageHandler(quiet);
        FreeImage_Initialise();
    }
    int argc = 1;
    char name[20] = "fuzz_projectopen";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    QTemporaryDir dir;
    QString project = dir.filePath(QStringLiteral("fuzzed.cellwright"));
    QString frames = dir.filePath(QStringLiteral("frames"));
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Workspace workspace;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    if (!Cellwright::Fuzz::writeFuzzedProject(bytes, workspace.project))
        return 0;
    QDir(workspace.frames).removeRecursively();
    QDir().mkpath(workspace.frames);
    const Cellwright::ProjectFile::Opened opened = Cellwright::ProjectFile::open(workspace.project, workspace.frames);
    const QString problem = Cellwright::Fuzz::brokenOpenPromise(opened, workspace.frames);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "ProjectFile::open broke its promise: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
