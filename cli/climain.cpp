// cellwright-cli: the window's import, layout and exports, run from a command
// line or a build script without a window (see --help).
#include "app/cellwrightapplication.h"
#include "core/keys.h"
#include "cli/commandlineoptions.h"
#include "cli/commandlinerun.h"
#include "platform/ownedtemporaries.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

// The interface's own chatter (progress lines, debugging) is not the command
// line's output: only what is fatal gets through. Problems reach the user as
// the program's error records, which the run prints.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "cellwright-cli: %s\n", qPrintable(message));
}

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
    // No window is ever shown: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int exitCode = CommandLineRun::Done;
    {
        CellwrightApplication application;
        CellwrightApplication::registerTypes();
        QGuiApplication app(argc, argv);
        QCoreApplication::setApplicationVersion(applicationVersion);
        QCoreApplication::setOrganizationName(organizationName);
        QCoreApplication::setOrganizationDomain(organizationDomain);
        OwnedTemporaries::removeDeadLeftoversInTemporaryLocation();
        CommandLineRun run(application, parsed.options);
        exitCode = run.exec();
    }
    return exitCode;
}
