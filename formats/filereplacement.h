#pragma once

#include <QString>

namespace Cellwright {

// Writes a file without ever losing the one it replaces. The new content goes
// to a temporary file beside the target (same folder, so the same file
// system), and commit() renames it over the target in one atomic step: until
// then the old file is untouched, and afterwards it is the complete new file.
// A replacement that is not committed removes its temporary file.
class FileReplacement
{
public:
    // The temporary file's name ends in `temporarySuffix`; writers that
    // choose their format from the name (ffmpeg) are given the target's extension.
    explicit FileReplacement(const QString& targetPath, const QString& temporarySuffix = QStringLiteral("temp"));
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Where the new content is to be written.
    const QString& temporaryPath() const { return mTemporaryPath; }

    // Creates the temporary file, empty, refusing one that already exists.
    // False when the target's folder is missing or cannot be written to.
    bool prepare();

    // Moves the written file over the target, keeping the old file's
    // permissions. False (and the temporary file removed) on failure.
    bool commit();

    // Removes whatever was written to the temporary path.
    void discard();

    // 16 distinct characters from [0-9A-Za-z]: a Mersenne Twister seeded from
    // the system's random device shuffles the alphabet.
    static QString randomString(int length);

private:
    QString mTargetPath;
    QString mTemporaryPath;
    bool mCreated = false;
    bool mDone = false;
};

} // namespace Cellwright
