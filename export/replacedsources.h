#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <vector>

namespace Cellwright {

// The pictures an export reads that the same export writes over: a frames
// export into the folder its own frames come from, with files of the frames'
// names. Each such picture is copied aside into a temporary folder of this
// program's before anything is written, and read from there, so that no frame
// is read from a file that an earlier frame has replaced already. Messages
// about a copy name the user's file.
class ReplacedSources
{
public:
    // `sources` in the order they are read; `targets`, the files the export writes.
    ReplacedSources(std::vector<QUrl> sources, const QStringList& targets);

    // The sources to read: the copies in place of the pictures written over.
    const std::vector<QUrl>& sources() const { return mSources; }
    // Empty, or why a picture could not be set aside (the export must not start then).
    const QString& problem() const { return mProblem; }

private:
    std::vector<QUrl> mSources;
    std::unique_ptr<QTemporaryDir> mFolder;
    QString mProblem;
};

} // namespace Cellwright
