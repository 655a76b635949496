#pragma once

// How the program and the ffmpeg launcher (app/ffmpeglaunchermain.cpp) talk:
//   cellwright-ffmpeg-launcher [--read PATH]... [--write PATH]... -- FFMPEG [ARGUMENT]...
// --read grants reading a file or everything beneath a folder, --write
// writing a file or making and writing files in a folder.
namespace Cellwright::Sandbox::Launcher {

constexpr const char* kRead = "--read";
constexpr const char* kWrite = "--write";
constexpr const char* kEndOfOptions = "--";

// When ffmpeg itself could not be run, or not confined, the launcher exits
// with this status after one line on standard error that starts with
// kCouldNotRun and ends with the system's reason.
constexpr int kCouldNotRunStatus = 127;
constexpr const char* kCouldNotRun = "cellwright-ffmpeg-launcher: could not run ffmpeg: ";

} // namespace Cellwright::Sandbox::Launcher
