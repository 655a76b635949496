#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct zip;
struct zip_file;

namespace Cellwright {

class InputFile;

// A file as it was when it was checked: when it is read again later, it
// must still be that file, with that length and that modification time.
struct FileIdentity
{
    QString path;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNanoseconds = 0;

    // The identity of the file open in `file`, which was opened from `path`.
    static std::optional<FileIdentity> of(const InputFile& file, const QString& path);
    bool operator==(const FileIdentity& other) const;
};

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
    // Stored as it is (pictures are compressed already), read when the
    // archive is finished: opened as an InputFile, so a file that has become
    // a pipe meanwhile blocks nothing, and taken only while it is still the
    // file `checked` describes; otherwise finish() fails.
    bool addFile(const QString& name, const FileIdentity& checked);
    // Compressed, under the same checks as addFile: a text this program wrote
    // to a file of its own (the document), so that it is never held whole.
    bool addTextFile(const QString& name, const FileIdentity& checked);
    // Writes everything out; false with error() set when any part failed.
    bool finish();
    const QString& error() const { return mError; }

private:
    bool failWithArchiveError();
    bool addCheckedFile(const QString& name, const FileIdentity& checked, bool compressed);
    bool stampEntry(long long index);

    struct zip* mArchive = nullptr;
    std::vector<QByteArray> mKeptBytes;
    QString mError;
};

class ProjectArchiveReader
{
public:
    // Reads the archive through the descriptor `file` holds open (a regular
    // file: nothing here opens a project by name), and checks the archive's
    // consistency. `file` may be closed afterwards.
    explicit ProjectArchiveReader(const InputFile& file);
    // Opens `path` as an InputFile first.
    explicit ProjectArchiveReader(const QString& path);
    ~ProjectArchiveReader();
    ProjectArchiveReader(const ProjectArchiveReader&) = delete;
    ProjectArchiveReader& operator=(const ProjectArchiveReader&) = delete;

    bool isOpen() const { return mArchive != nullptr; }
    bool contains(const QString& name) const;
    // The entry's size as the archive's directory gives it, before anything is
    // inflated; none when there is no such entry.
    std::optional<long long> declaredSize(const QString& name) const;
    // The entry's bytes. Refused when its declared size is larger than `limit`,
    // and, whatever the directory says, as soon as inflating it gives more than
    // that or more than `limit`: then overLimit() tells which refusal it was.
    std::optional<QByteArray> readBytes(const QString& name, long long limit);
    // Whether the entry `name` holds exactly what the regular file at
    // `expectedPath` holds, both read in pieces, with the same checks as
    // readBytes.
    bool holdsFileContent(const QString& name, const QString& expectedPath);
    // Copies the entry into a new file at `targetPath`, with the same two
    // checks as readBytes; nothing is left at `targetPath` when it fails.
    bool extractTo(const QString& name, const QString& targetPath, long long limit);
    const QString& error() const { return mError; }
    // Whether the last refusal was an entry over the limit the caller gave.
    bool overLimit() const { return mOverLimit; }

private:
    void openThrough(int descriptor);
    // The entry opened for reading after its declared size was checked.
    zip_file* openEntry(const QString& name, long long limit, long long& declared);
    // Reads the next chunk of an entry opened by openEntry, keeping count in
    // `total`; -1 with error() set on a damaged entry or one over its sizes.
    long long readChunk(zip_file* file, char* into, long long size, long long declared, long long limit,
                        long long& total);

    struct zip* mArchive = nullptr;
    QString mError;
    bool mOverLimit = false;
};

} // namespace Cellwright
