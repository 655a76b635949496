// What opening one project costs, to be measured by hand with /usr/bin/time:
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCELLWRIGHT_BUILD_BENCHMARKS=ON
//   cmake --build build-bench --target bench_projectopen
//   /usr/bin/time -v build-bench/bin/bench_projectopen PROJECT             ProjectFile::open alone
//   xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/time -v build-bench/bin/bench_projectopen --window PROJECT
//                                                                          opened in the main window
//
// The window opens the project as a user does (File > Open Project hands it
// to the same call) and quits once the document holds its frames and the
// window has drawn them, or once the refusal has been posted.
#include "app/cellwrightapplication.h"
#include "project/projectfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

QVariant js(QQuickWindow* window, const QString& expression)
{
    QQmlExpression script(qmlContext(window), window, expression);
    return script.evaluate();
}

int openNatively(const QString& project)
{
    QTemporaryDir frames;
    QElapsedTimer clock;
    clock.start();
    const Cellwright::ProjectFile::Opened opened = Cellwright::ProjectFile::open(project, frames.path());
    std::printf("ProjectFile::open: %lld ms, %d frames, %d missing%s%s\n", static_cast<long long>(clock.elapsed()),
                opened.document.value(QStringLiteral("frames")).toList().size(), opened.missing.size(),
                opened.error.isEmpty() ? "" : ", refused: ", qPrintable(opened.error));
    return 0;
}

int openInWindow(int argc, char** argv, const QString& project)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    Cellwright::CellwrightApplication application;
    application.main(argc, argv, std::nullopt);
    if (!application.windowLoaded())
        return 2;
    auto* window = qobject_cast<QQuickWindow*>(application.getEngine()->rootObjects().value(0));
    QElapsedTimer clock;
    qint64 lastSwap = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { lastSwap = clock.elapsed(); });
    QTimer poll;
    qint64 doneAt = -1;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (doneAt < 0) {
            if (!js(window, QStringLiteral("projectKeeper.busy")).toBool())
                doneAt = clock.elapsed();
            return;
        }
        if (clock.elapsed() - std::max(doneAt, lastSwap) < 300)
            return;
        std::printf("[%lld ms since start] ", static_cast<long long>(sinceStart.elapsed()));
        std::printf("opened in the window: %d frames after %lld ms, drawn by %lld ms\n",
                    js(window, QStringLiteral("documentView.viewModel.count")).toInt(), static_cast<long long>(doneAt),
                    static_cast<long long>(std::max(doneAt, lastSwap)));
        // Taking down a window of many frames is no part of opening them.
        std::fflush(stdout);
        std::_Exit(0);
    });
    QTimer::singleShot(500, [&] {
        std::printf("[%lld ms since start] opening\n", static_cast<long long>(sinceStart.elapsed()));
        clock.start();
        js(window, QStringLiteral("projectKeeper.openFile(CW.nativePathToUrl('%1'))").arg(project));
        poll.start(2);
    });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool inWindow = argc > 2 && qstrcmp(argv[1], "--window") == 0;
    if (argc < 2 || (argc < 3 && inWindow)) {
        std::fprintf(stderr, "usage: bench_projectopen [--window] PROJECT\n");
        return 1;
    }
    const QString project = QFileInfo(QString::fromLocal8Bit(argv[inWindow ? 2 : 1])).absoluteFilePath();
    if (!inWindow)
        return openNatively(project);
    // The application reads Qt's own options only: the project is not one.
    int qtArgc = 1;
    return openInWindow(qtArgc, argv, project);
}
