// cellwright-cli: the window's import, layout and exports, run from a command
// line or a build script without a window (see --help). It links no
// interface library: no script engine, no Qt Quick, no widgets.
#include "cli/commandlineoptions.h"
#include "cli/commandlinereports.h"
#include "cli/commandlinerun.h"
#include "core/errorreporting.h"
#include "core/keys.h"
#include "core/pluralforms.h"
#include "platform/heapreuse.h"
#include "platform/ownedtemporaries.h"

#include <QCoreApplication>

#include <FreeImage.h>

#include <csignal>
#include <cstdio>

namespace {

// The document's own chatter (debugging lines, warnings) is not the command
// line's output: only what is fatal gets through. Problems reach the user as
// the program's error records, which the run prints.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "cellwright-cli: %s\n", qPrintable(message));
}

// FreeImage for the whole run, its messages as error records.
class FreeImageLibrary
{
public:
    FreeImageLibrary()
    {
        FreeImage_Initialise();
        FreeImage_SetOutputMessage(Cellwright::freeImageHandeler);
    }
    ~FreeImageLibrary() { FreeImage_DeInitialise(); }
    FreeImageLibrary(const FreeImageLibrary&) = delete;
    FreeImageLibrary& operator=(const FreeImageLibrary&) = delete;
};

} // namespace

int main(int argc, char** argv)
{
    using namespace Cellwright;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (parsed.options.help) {
        std::fputs(qPrintable(commandLineHelp()), stdout);
        return CommandLineRun::Done;
    }
    if (parsed.options.version) {
        std::printf("cellwright-cli %s\n", qPrintable(applicationVersion));
        return CommandLineRun::Done;
    }
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "cellwright-cli: %s\nTry \"cellwright-cli --help\".\n", qPrintable(parsed.error));
        return CommandLineRun::Usage;
    }

    // Developers who set logging rules get every message.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qInstallMessageHandler(quietMessages);
    // A file-size limit then fails the write that passes it, which the
    // savers report, instead of killing the run.
    std::signal(SIGXFSZ, SIG_IGN);
    keepFreedHeapForReuse();
    const FreeImageLibrary freeImage;
    int exitCode = CommandLineRun::Done;
    {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationVersion(applicationVersion);
        QCoreApplication::setOrganizationName(organizationName);
        QCoreApplication::setOrganizationDomain(organizationDomain);
        installPluralForms();
        // Runs that crashed or were killed left their temporary folders
        // behind; those of runs still going are theirs to remove.
        OwnedTemporaries::removeDeadLeftoversInTemporaryLocation();
        CommandLineReports reports;
        CommandLineRun run(reports, parsed.options);
        exitCode = run.exec();
    }
    return exitCode;
}
