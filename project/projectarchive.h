#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct zip;

namespace Cellwright {

// A project's container: a zip archive (libzip) holding the document as JSON
// and the frames that live only in this program's temporary files. Entries
// are named by the program, never by what an archive says, so that nothing
// read from a file decides where anything is written.
class ProjectArchiveWriter
{
public:
    // Builds a new archive at `path`, which must not exist yet.
    explicit ProjectArchiveWriter(const QString& path);
    ~ProjectArchiveWriter();
    ProjectArchiveWriter(const ProjectArchiveWriter&) = delete;
    ProjectArchiveWriter& operator=(const ProjectArchiveWriter&) = delete;

    bool isOpen() const { return mArchive != nullptr; }
    // Compressed: the document text.
    bool addBytes(const QString& name, const QByteArray& bytes);
    // Stored as they are: pictures are compressed already. The file is read
    // when the archive is finished.
    bool addFile(const QString& name, const QString& sourcePath);
    // Writes everything out; false with error() set when any part failed.
    bool finish();
    const QString& error() const { return mError; }

private:
    bool failWithArchiveError();
    bool stampEntry(long long index);

    struct zip* mArchive = nullptr;
    std::vector<QByteArray> mKeptBytes;
    QString mError;
};

class ProjectArchiveReader
{
public:
    // Opens `path` and checks the archive's consistency.
    explicit ProjectArchiveReader(const QString& path);
    ~ProjectArchiveReader();
    ProjectArchiveReader(const ProjectArchiveReader&) = delete;
    ProjectArchiveReader& operator=(const ProjectArchiveReader&) = delete;

    bool isOpen() const { return mArchive != nullptr; }
    bool contains(const QString& name) const;
    // The entry's bytes, refused when it is larger than `limit` bytes.
    std::optional<QByteArray> readBytes(const QString& name, qint64 limit);
    // Copies the entry into a new file at `targetPath` with checked writes.
    bool extractTo(const QString& name, const QString& targetPath);
    const QString& error() const { return mError; }

private:
    struct zip* mArchive = nullptr;
    QString mError;
};

} // namespace Cellwright
