#pragma once

#include <QString>

namespace Cellwright::OwnedTemporaries {

// Every temporary file and folder this program makes carries its own mark and
// the id of the process that made it:
//   in the temporary location   cellwright-<pid>-XXXXXX            (folders, pixel buffers)
//   beside a file being saved   .cellwright-<pid>-<16 letters>.<ext>
// A process that crashed or was killed leaves these behind; the next run can
// tell them from anything else, and from those of a process still running,
// by the name alone.

// `length` distinct characters of [0-9A-Za-z] (at most all 62), from the
// alphabet shuffled by a Mersenne Twister seeded from the system's random device.
QString randomLetters(int length);

// A QTemporaryDir or QTemporaryFile template in the system temporary folder.
QString locationTemplate();

// The hidden name of a file being written beside its target; `suffix` is
// letters and digits only (the target's extension, or "temp").
QString besideTargetName(const QString& suffix);

// The process a leftover name belongs to, or 0 when the name is not exactly
// one of ours.
qint64 ownerOfLocationEntry(const QString& name);
qint64 ownerOfBesideTargetEntry(const QString& name);

// Whether `path` lies inside a folder this program (in this run or another)
// made in the system temporary folder.
bool isInsideLocationEntry(const QString& path);

// True only when no process with that id exists any more.
bool processIsGone(qint64 pid);

// Removes, from the system temporary folder, this program's folders and files
// whose process is gone. Returns how many entries were removed.
int removeDeadLeftoversInTemporaryLocation();

// Removes the hidden files beside targets in `folder` whose process is gone,
// at most once per folder in a run. Returns how many files were removed.
int removeDeadLeftoversBesideTargets(const QString& folder);

} // namespace Cellwright::OwnedTemporaries
