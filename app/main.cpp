#include "app/cellwrightapplication.h"
#include "core/keys.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstring>

namespace {

// Printed for --help; the manual page is made from it (help2man), so the two
// cannot tell different stories.
const char* const usage =
    "Usage: cellwright [OPTION]... [FILE]...\n"
    "Opens the Cellwright window: one grid document of sprite animation frames, to\n"
    "arrange, trim, slice and preview, and to export as numbered frames, a sprite sheet\n"
    "with atlas data for game engines, or a movie.\n"
    "\n"
    "The files named are opened in the new window: the first Cellwright project\n"
    "(.cellwright) named, or else every picture, animation and movie named, imported\n"
    "in the order given. Animations and movies are split into frames by ffmpeg.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "      --version  print the program's version and exit\n"
    "\n"
    "Qt's own options (such as -platform or -style) are taken as well.\n"
    "\n"
    "Environment:\n"
    "  CELLWRIGHT_DEBUG  when set, the interface's debugging messages show on the terminal\n"
    "\n"
    "Unsaved work is kept in a recovery copy and offered again after a crash.\n"
    "cellwright-cli makes the same exports without a window.\n";

} // namespace

int main(int argc, char** argv)
{
    // Answered before any window or display is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("cellwright %s\n", qPrintable(Cellwright::applicationVersion));
            return 0;
        }
    }

    // The interface's debugging chatter stays off the terminal unless a
    // developer asks for it with CELLWRIGHT_DEBUG (or with Qt's own logging
    // rules, which come after these); warnings and error records still show.
    if (qEnvironmentVariableIsEmpty("CELLWRIGHT_DEBUG"))
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    int exitCode = 0;
    {
        Cellwright::CellwrightApplication application;
        application.main(argc, argv, std::nullopt);
        if (Cellwright::setupUpdateFunction() != 0)
            exitCode = 0;
        else if (!QCoreApplication::instance())
            exitCode = -1;
        else if (!application.windowLoaded())
            exitCode = 1;
        else
            exitCode = QApplication::exec();
    }
    return exitCode;
}
