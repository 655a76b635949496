#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace Cellwright {

// Writes a file without ever losing the one it replaces. The new content goes
// to a hidden temporary file beside the target (same folder, so the same file
// system), and commit() checks it and renames it over the target in one atomic
// step: until then the old file is untouched, and afterwards it is the complete
// new file. A replacement that is not committed removes its temporary file.
//
// Content comes either through write() (every byte is checked: a short or
// failed write is remembered and fails the commit) or from another program
// that writes to temporaryPath() itself (ffmpeg).
class FileReplacement
{
public:
    // Where a replacement went wrong, and the reason in plain words
    // ("No space left on device").
    struct Failure
    {
        enum class Step
        {
            Creating,  // the temporary file could not be made
            Writing,   // its content did not reach the disk whole
            Replacing, // it could not take the target's place
        };
        Step step;
        QString reason;
        // The system's error number behind `reason`; 0 when there is none.
        int error = 0;
    };

    // The temporary file's name ends in `temporarySuffix` (letters and digits);
    // writers that choose their format from the name (ffmpeg) are given the
    // target's extension.
    explicit FileReplacement(const QString& targetPath, const QString& temporarySuffix = QStringLiteral("temp"));
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Where the new content is to be written.
    const QString& temporaryPath() const { return mTemporaryPath; }

    // Creates the temporary file, empty, with the target's permissions (owner
    // only for a new target), refusing one that already exists. Leftovers of
    // crashed runs in the same folder are removed first. False when the
    // target's folder is missing or cannot be written to.
    bool prepare();

    // Checked writing at the current position; false once anything failed.
    bool write(const char* data, qint64 size);
    bool seek(qint64 offset, int whence);
    qint64 position() const { return mPosition; }

    // Flushes the file to the disk, checks that it holds every byte written
    // (or, for another program's output, that it is not empty), gives it the
    // target's permissions (a new file's usual ones for a new target) and moves
    // it over the target. False, with the temporary file removed, on failure.
    bool commit();

    // commit() in two halves, for writers that flush several files at once
    // on other threads and put them in place in their own order: flush() does
    // the flushing and checking, place() the rest. With FolderSync::Later the
    // caller syncs the target's folder (syncFolderOf) once it has placed all
    // its files there; until then a crash may leave the old file in place.
    enum class FolderSync
    {
        Now,
        Later,
    };
    // With DataSync::Deferred, flush() checks the file without waiting for
    // its data to reach the disk: a writer of many files syncs their file
    // system once (syncFileSystemOf) before placing any of them, instead of
    // waiting on the disk once per file. ReplacementSet does so.
    enum class DataSync
    {
        Now,
        Deferred,
    };
    bool flush(DataSync dataSync = DataSync::Now);
    // Whether flush() left the data's sync to the caller.
    bool awaitsDataSync() const { return mAwaitsDataSync; }
    // Makes every file written on the file system of `path` durable (syncfs),
    // or says why not.
    // `watched`, when not -1, is a descriptor on that file system opened
    // before the files were written (openFolderOf): the sync through it tells
    // of every write that failed since.
    static std::optional<Failure> syncFileSystemOf(const QString& path, int watched = -1);
    // The folder of `path`, opened for syncing; -1 when it cannot be.
    static int openFolderOf(const QString& path);
    bool place(FolderSync folderSync);
    // Makes the renames done in the folder of `path` durable.
    static void syncFolderOf(const QString& path);

    // Removes whatever was written to the temporary path.
    void discard();

    // Why the last prepare(), flush(), place() or commit() failed.
    const std::optional<Failure>& failure() const { return mFailure; }

    // Why a device, a pipe or a socket at `targetPath` is not replaced (the
    // sentence prepare() fails with); none for a regular file, a folder
    // (which renaming refuses on its own) or nothing.
    static std::optional<QString> specialTargetRefusal(const QString& targetPath);

    // 16 distinct characters from [0-9A-Za-z].
    static QString randomString(int length);

private:
    bool fail(Failure::Step step, const QString& reason, int error = 0);
    // Discards the file, keeping the failure; false.
    bool abandon();
    bool failFromErrno(Failure::Step step);

    QString mTargetPath;
    QString mTemporaryPath;
    int mDescriptor = -1;
    qint64 mPosition = 0;
    qint64 mWrittenEnd = 0;
    qint64 mBytesWritten = 0;
    bool mCreated = false;
    bool mFlushed = false;
    bool mAwaitsDataSync = false;
    bool mDone = false;
    std::optional<Failure> mFailure;
};

} // namespace Cellwright
