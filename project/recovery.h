#pragma once

#include "project/projectfile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace Cellwright::Recovery {

// A copy of the unsaved document that a run keeps in the program's data
// folder while it has changes, so that a crash or a kill loses nothing:
//   <data folder>/recovery/recovery-<pid>.cellwright   the document, as a project
//   <data folder>/recovery/recovery-<pid>.json         what it belongs to
// A clean exit removes the run's copy; the next start offers those of runs
// that are gone.

QString folder();

// Writes this run's copy (atomically, as every project save); `projectPath`
// is the project the document was last saved as (or the one a restored copy
// suggests), empty for none. Returns an empty text on success, the reason
// otherwise. Any thread.
QString save(const ProjectFile::Document& document, const QString& projectPath);

// Removes this run's copy.
void discardOwn();

struct LeftBehind
{
    QString path;
    QDateTime written;
    // Only a suggestion of where to save the work: read from a file in the
    // user's data folder, it is never written to without asking. Empty when
    // the note is missing, not a regular file, over a few kilobytes, not the
    // JSON this program writes, or names no absolute path.
    QString projectPath;
};

// The copies of runs that are no longer running, newest first. Reads each
// note without waiting on it.
QList<LeftBehind> leftBehind();

// Removes the copy at `copyPath` and its note when it is one left behind by
// a run that is gone, and nothing else; whether that copy is gone now.
bool discardLeftBehind(const QString& copyPath);

} // namespace Cellwright::Recovery
