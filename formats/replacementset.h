#pragma once

#include "formats/filereplacement.h"

#include <QString>

#include <memory>
#include <utility>
#include <optional>
#include <vector>

namespace Cellwright {

// New files put in place together: every one of them, or none. Each file is
// written and flushed beside its target first (FileReplacement::flush());
// placeAll() then syncs the file systems of those flushed without waiting
// for the disk and renames them over their targets in the order added. A file
// it replaces is kept under a hidden second name (a hard link, which costs no
// copy) until every rename has been done, so that when one rename fails the
// ones before it are undone and the user is left with exactly the files they
// had. Removed without placing, flushed files take nothing with them.
class ReplacementSet
{
public:
    ReplacementSet() = default;
    ~ReplacementSet();
    ReplacementSet(const ReplacementSet&) = delete;
    ReplacementSet& operator=(const ReplacementSet&) = delete;

    // Called before the files for `targetPath`'s folder are written: the one
    // sync of that file system then reports every write that failed after
    // this call, even those the files' own descriptors never told of.
    void watchFolderOf(const QString& targetPath);
    // A flushed, not yet placed replacement of `targetPath`.
    void add(std::shared_ptr<FileReplacement> flushed, const QString& targetPath);
    std::size_t size() const { return mFiles.size(); }

    // Places every file, then syncs their folders once each. False when one
    // could not take its place: what was placed before it is undone, nothing
    // is left beside the targets, and failedTarget()/failure() say which and why.
    bool placeAll();
    // Removes every file not placed.
    void discardAll();

    const QString& failedTarget() const { return mFailedTarget; }
    const std::optional<FileReplacement::Failure>& failure() const { return mFailure; }

private:
    struct File
    {
        std::shared_ptr<FileReplacement> replacement;
        QString target;
        // The replaced file's second name while the set is being placed.
        QString keptOld;
        bool existed = false;
        bool placed = false;
    };

    void undoPlaced();
    void forgetKeptOld();

    std::vector<File> mFiles;
    // Folder descriptors opened by watchFolderOf, by folder path.
    std::vector<std::pair<QString, int>> mWatched;
    QString mFailedTarget;
    std::optional<FileReplacement::Failure> mFailure;
};

} // namespace Cellwright
