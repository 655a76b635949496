// The service object's road to the desktop's own programs.
#include "services/cw.h"

#include "core/errorreporting.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace Cellwright::V1 {

namespace {

// Shows the page as a native file path when it is local and as its URL text otherwise, so the user
// can open it by hand; `why` fills the first placeholder.
void reportHelpNotOpened(const QUrl& page, const QString& why)
{
    const QString where = page.isLocalFile() ? QDir::toNativeSeparators(page.toLocalFile()) : page.toString();
    reportError(QObject::tr("Online Help"),
                QObject::tr("No browser opened the help page (%1). Open it in a browser yourself: %2").arg(why, where));
}

} // namespace

// Starts xdg-open with the page's URL as its only argument and returns at once. Failures are
// reported later from the process's signals, and the process, a child of this object, deletes
// itself after finishing or failing to start.
void CW::openHelpPage(const QUrl& page)
{
    // Qt's own opening reports success once xdg-open has started, even when
    // xdg-open then finds no browser; its exit status tells.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        reportHelpNotOpened(page, tr("xdg-open is not installed"));
        return;
    }
    auto* run = new QProcess(this);
    // Only standard output is forwarded; standard error stays readable so that the finished
    // handler can quote it.
    run->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    run->setStandardInputFile(QProcess::nullDevice());
    connect(run, &QProcess::errorOccurred, run, [run, page](QProcess::ProcessError error) {
        // A process that failed to start never emits finished, so this handler also deletes it.
        // Crashes are left to the finished handler.
        if (error != QProcess::FailedToStart)
            return;
        reportHelpNotOpened(page, run->errorString());
        run->deleteLater();
    });
    connect(run, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), run,
            [run, page](int exitCode, QProcess::ExitStatus status) {
                if (status != QProcess::NormalExit || exitCode != 0) {
                    const QString said = QString::fromLocal8Bit(run->readAllStandardError()).trimmed();
                    // The last line of standard error becomes the reason; when nothing was
                    // written, the exit code is given instead.
                    reportHelpNotOpened(page, said.isEmpty() ? tr("xdg-open ended with %1").arg(exitCode)
                                                             : said.section(QLatin1Char('\n'), -1));
                }
                run->deleteLater();
            });
    run->start(opener, {page.toString()});
}

} // namespace Cellwright::V1
