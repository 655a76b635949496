#pragma once

#include <QString>

namespace Cellwright::TemporaryOrigins {

// Frames of animations and stills imported from temporary places live as
// files in this program's temporary folders. Messages about them name what
// the user imported instead: these remember, for the run, where each such
// file came from. Any thread.

// `copy` holds frame `frame` (counted from 1) of the user's animation
// `userFile`, which shows for `durationMs` milliseconds there (0: unknown).
void rememberFrame(const QString& copy, const QString& userFile, int frame, int durationMs = 0);
// `copy` was copied from `original`, and so comes from wherever `original` came from.
void rememberCopy(const QString& copy, const QString& original);

// How long the extracted frame at `path` (or a copy of one) shows in its
// animation, in milliseconds; 0 for any other file.
int frameDurationMs(const QString& path);

// Whether `path` is one of this program's temporary files: remembered here,
// or inside one of its temporary folders.
bool isTemporaryCopy(const QString& path);

// The file at local `path` as its user knows it: "frame 3 of
// /home/ann/walk.gif" for an extracted frame, the user's file for a copy of
// one, and the native path for the user's own files. A temporary file of
// unknown origin is named by its name alone, or, when that is the name of an
// extracted frame, as "frame 3 of walk.gif".
QString nameForUser(const QString& path);

} // namespace Cellwright::TemporaryOrigins
