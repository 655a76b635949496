#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace Cellwright::FfmpegLaunch {

// What one ffmpeg run may touch besides the system's libraries and settings:
// files or folders it reads, and files it writes or folders it writes into.
struct Access
{
    QStringList read;
    QStringList write;
};

// The ffmpeg every run uses: the one on the PATH, as a run that names the
// program without a folder finds it. When there is none, the bare name,
// whose search then fails in the launcher with the system's reason.
QString ffmpegProgram();

// The launcher beside the program, else in an installation's helpers'
// folder, else where the build put it.
QString launcherProgram();

// Sets `process` up to run ffmpeg with `arguments` through the launcher,
// which confines it to `access` before ffmpeg starts (app/ffmpeglaunchermain.cpp).
void prepare(QProcess& process, const QStringList& arguments, const Access& access);

// The input options that keep an input to local files: neither the input nor
// anything it refers to (a playlist's entries) is read over a network or
// another protocol.
QStringList localFilesOnly();

// The system's reason when a finished run never got to start ffmpeg: the
// launcher could not be started (`failedToStart`, as the process reported)
// or could not run ffmpeg (it said so among `errors`, the run's error
// channel). Nothing when ffmpeg ran.
std::optional<QString> startFailure(const QProcess& process, bool failedToStart, const QString& errors);

} // namespace Cellwright::FfmpegLaunch
