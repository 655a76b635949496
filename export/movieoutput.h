#pragma once

#include "formats/filereplacement.h"

#include <QString>

namespace Cellwright {

// The file an encoder writes a movie into before it becomes the user's file.
// It lies beside the target (same folder, so the same file system) under a
// hidden name that keeps the target's extension, which is what tells ffmpeg
// the container. Only a finished, non-empty movie that reached the disk is
// renamed over the target in one atomic step; until then an existing file of
// that name is untouched. An output that is not committed removes its file.
class MovieOutput
{
public:
    MovieOutput(const QString& targetPath, const QString& extension);
    ~MovieOutput();
    MovieOutput(const MovieOutput&) = delete;
    MovieOutput& operator=(const MovieOutput&) = delete;

    const QString& targetPath() const { return mTargetPath; }
    const QString& temporaryPath() const { return mReplacement.temporaryPath(); }

    // Reserves the temporary name with an empty file; false when the target's
    // folder is missing or cannot be written to.
    bool prepare();
    // Moves the finished movie over the target. False, with the temporary
    // file removed, when there is no movie in it or the move fails.
    bool commit();
    void discard();
    // Why prepare() or commit() failed, in plain words that name the folder
    // when the folder is the problem.
    QString failureReason() const;

private:
    QString mTargetPath;
    FileReplacement mReplacement;
};

} // namespace Cellwright
