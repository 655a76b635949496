/*
 * Builds the command line that runs ffmpeg under the sandbox launcher. prepare() turns the Access
 * lists into launcher options with absolute paths, then adds the end-of-options mark, the ffmpeg
 * path and ffmpeg's own arguments. ffmpegProgram searches the PATH again on every call.
 * startFailure tells, after a run, whether ffmpeg never began, judging by the process's own error
 * or by the launcher's special exit status together with its marked line on the error channel.
 */
#include "formats/ffmpeglaunch.h"

#include "core/installlayout.h"

#include "sandbox/landlock.h"
#include "sandbox/launcherprotocol.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <atomic>

Q_LOGGING_CATEGORY(lcFfmpegLaunch, "cellwright.sandbox", QtInfoMsg)

namespace Cellwright::FfmpegLaunch {

namespace {

namespace Launcher = Sandbox::Launcher;

void noteMissingLandlockOnce()
{
    static std::atomic_bool noted{false};
    // exchange lets only the first caller, on any thread, go on; the message is then logged only
    // when the Landlock ABI is 0 or lower.
    if (noted.exchange(true) || Sandbox::landlockAbi() > 0)
        return;
    qCInfo(lcFfmpegLaunch) << "the kernel offers no Landlock: ffmpeg runs with its system-call filter only, "
                              "without file-system rules";
}

} // namespace

QString ffmpegProgram()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return onPath.isEmpty() ? QStringLiteral("ffmpeg") : onPath;
}

QString launcherProgram()
{
    return InstallLayout::helperProgram(QStringLiteral("cellwright-ffmpeg-launcher"),
                                        QStringLiteral(CELLWRIGHT_FFMPEG_LAUNCHER_BUILD_PATH));
}

void prepare(QProcess& process, const QStringList& arguments, const Access& access)
{
    noteMissingLandlockOnce();
    QStringList launcherArguments;
    // Paths are made absolute against this process's directory, because the launcher runs in the
    // program's folder (set below), where a relative name would lead somewhere else.
    for (const QString& path : access.read)
        launcherArguments << QLatin1String(Launcher::kRead) << QFileInfo(path).absoluteFilePath();
    for (const QString& path : access.write)
        launcherArguments << QLatin1String(Launcher::kWrite) << QFileInfo(path).absoluteFilePath();
    // ffmpeg's own arguments come after the mark and the program path, so they follow every access
    // option.
    launcherArguments << QLatin1String(Launcher::kEndOfOptions) << ffmpegProgram() << arguments;
    process.setProgram(launcherProgram());
    process.setArguments(launcherArguments);
    process.setWorkingDirectory(QCoreApplication::applicationDirPath());
    qCDebug(lcFfmpegLaunch) << "ffmpeg through" << process.program() << launcherArguments;
}

QStringList localFilesOnly()
{
    return {QStringLiteral("-protocol_whitelist"), QStringLiteral("file")};
}

std::optional<QString> startFailure(const QProcess& process, bool failedToStart, const QString& errors)
{
    if (failedToStart)
        return process.errorString();
    // Only a normal exit with the launcher's could-not-run status counts; any other exit is
    // ffmpeg's own result.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != Launcher::kCouldNotRunStatus)
        return std::nullopt;
    const QString mark = QLatin1String(Launcher::kCouldNotRun);
    const int at = errors.lastIndexOf(mark);
    if (at < 0)
        return std::nullopt;
    const int end = errors.indexOf(QLatin1Char('\n'), at);
    // Takes the text after the last mark up to the end of its line, or to the end of the channel,
    // trimmed. Example: "…\n<mark> No such file\n" gives "No such file".
    return errors.mid(at + mark.size(), end < 0 ? -1 : end - at - mark.size()).trimmed();
}

} // namespace Cellwright::FfmpegLaunch
