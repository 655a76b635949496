#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Cellwright::FfmpegOutput {

// The arguments every ffmpeg run of the program starts with: no version
// banner, and every message tagged with its level ("[error] ..."), so that
// the reason for a failure can be told from the progress chatter.
QStringList loggingArguments();

// Process output as text: UTF-8 up to the first NUL byte.
QString text(const QByteArray& bytes);

// Output as a person reads it in the progress details: without level tags.
QString readable(const QString& output);

// Why a run failed, in ffmpeg's own words: its error lines without the level
// tags and the "[component @ 0x...]" prefixes, each said once, with every
// mention of `temporaryPath` replaced by `userPath` (the file the user knows).
// Long texts are cut between words. Empty when ffmpeg reported no error.
QString reason(const QString& output, const QString& temporaryPath = QString(), const QString& userPath = QString());

// Why a finished run failed: its error lines as reason() gives them, or,
// when ffmpeg said nothing, how it stopped (a crash, or its exit code).
QString failure(const QString& output, bool crashed, int exitCode, const QString& temporaryPath = QString(),
                const QString& userPath = QString());

// Why ffmpeg could not be started, in plain words (not found, or found but
// not runnable), followed by the system's own reason in parentheses.
QString notStarted(const QString& systemReason);

} // namespace Cellwright::FfmpegOutput
