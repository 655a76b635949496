/*
 * Writes and reads the zip archive that holds a project, through libzip. The writer only queues
 * entries, either byte buffers it keeps alive or checked files read through a callback source, and
 * libzip pulls their contents when finish() calls zip_close. Every entry gets the same fixed time.
 * The reader opens the archive through a duplicate of a descriptor that is already open. Every
 * entry read goes through openEntry and then readChunk in a loop, which counts bytes against both
 * the directory's declared size and the caller's limit. mError and mOverLimit are state that any
 * failing step sets, for error() and overLimit() to report.
 */
#include "project/projectarchive.h"

#include "formats/inputfile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace Cellwright {

namespace {

QString text(const char* words)
{
    return QCoreApplication::translate("ProjectArchive", words);
}

QString archiveErrorText(const zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(const_cast<zip_error_t*>(error)));
}

QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A picture to store, read through an InputFile when libzip asks for it: one
// descriptor at a time however many pictures the archive holds.
struct CheckedFileSource
{
    // The identity taken when the file was checked: OPEN compares against it, and READ never goes
    // past its size.
    FileIdentity checked;
    // Null except between ZIP_SOURCE_OPEN and ZIP_SOURCE_CLOSE.
    std::unique_ptr<InputFile> file;
    long long position = 0;
    // Initialised by addCheckedFile, finalised on ZIP_SOURCE_FREE, and handed to libzip on
    // ZIP_SOURCE_ERROR.
    zip_error_t error;

    // Records the libzip code and the system errno for ZIP_SOURCE_ERROR, and returns -1, the value
    // libzip takes as failure.
    zip_int64_t fail(int code, int systemCode = 0)
    {
        zip_error_set(&error, code, systemCode);
        return -1;
    }
};

// The callback behind zip_source_function. It owns `state` and deletes it when libzip sends
// ZIP_SOURCE_FREE.
zip_int64_t readCheckedFile(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<CheckedFileSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN: {
        // Opened again by path, so a file replaced, grown or touched since it was checked is
        // refused with ZIP_ER_CHANGED instead of being stored.
        source->file = std::make_unique<InputFile>(source->checked.path);
        const std::optional<FileIdentity> now = FileIdentity::of(*source->file, source->checked.path);
        if (!now)
            return source->fail(ZIP_ER_OPEN, EINVAL);
        if (!(*now == source->checked))
            return source->fail(ZIP_ER_CHANGED);
        source->position = 0;
        return 0;
    }
    case ZIP_SOURCE_READ: {
        // Asks for at most 1 GiB and at most what remains of the checked size. For example, with a
        // size of 100, a position of 60 and a length of 64 KiB, wanted is 40. At the checked size,
        // wanted is 0 and returning 0 ends the entry, so bytes added to the file later are never
        // read.
        const long long wanted = std::min<long long>(static_cast<long long>(std::min<zip_uint64_t>(length, 1ULL << 30)),
                                                     source->checked.size - source->position);
        const long long got = wanted > 0 ? source->file->read(static_cast<char*>(data), wanted) : 0;
        if (got < 0)
            return source->fail(ZIP_ER_READ, errno);
        // Shorter than when it was checked: it changed meanwhile.
        if (got < wanted)
            return source->fail(ZIP_ER_CHANGED);
        source->position += got;
        return got;
    }
    case ZIP_SOURCE_CLOSE:
        source->file.reset();
        return 0;
    case ZIP_SOURCE_STAT: {
        // Reports only the checked size, so libzip knows the entry's length before reading it.
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = static_cast<zip_uint64_t>(source->checked.size);
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&source->error);
        delete source;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The trailing -1 ends the list of commands.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        // Seeking, telling and writing are not offered, so any other command fails.
        return source->fail(ZIP_ER_OPNOTSUPP);
    }
}

} // namespace

std::optional<FileIdentity> FileIdentity::of(const InputFile& file, const QString& path)
{
    struct stat status = {};
    if (!file.isOpen() || ::fstat(file.descriptor(), &status) != 0)
        return std::nullopt;
    FileIdentity identity;
    identity.path = path;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    // For example, 2 seconds and 5 nanoseconds give 2000000005.
    identity.modifiedNanoseconds =
        static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
    return identity;
}

bool FileIdentity::operator==(const FileIdentity& other) const
{
    // The path is not compared, so the same file reached by another path is equal.
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNanoseconds == other.modifiedNanoseconds;
}

ProjectArchiveWriter::ProjectArchiveWriter(const QString& path)
{
    int code = 0;
    // ZIP_EXCL makes the open fail when something already exists at `path`.
    mArchive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!mArchive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        mError = archiveErrorText(&error);
        zip_error_fini(&error);
    }
}

ProjectArchiveWriter::~ProjectArchiveWriter()
{
    if (mArchive)
        zip_discard(mArchive);
}

bool ProjectArchiveWriter::failWithArchiveError()
{
    // Keeps the first error that was set, so later failures do not hide its cause.
    if (mError.isEmpty())
        mError = QString::fromLocal8Bit(zip_strerror(mArchive));
    return false;
}

bool ProjectArchiveWriter::addBytes(const QString& name, const QByteArray& bytes)
{
    if (!mArchive)
        return false;
    // libzip reads the buffer when the archive is finished.
    mKeptBytes.push_back(bytes);
    // The kept QByteArray's data stays where it is even when the vector grows, so the pointer
    // given to libzip stays valid until finish clears the list.
    const QByteArray& kept = mKeptBytes.back();
    // A last argument of 0 tells libzip not to free the buffer.
    zip_source_t* source = zip_source_buffer(mArchive, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source)
        return failWithArchiveError();
    const zip_int64_t index = zip_file_add(mArchive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A source that zip_file_add refused still belongs to the caller, so it is freed here.
        zip_source_free(source);
        return failWithArchiveError();
    }
    return stampEntry(index);
}

bool ProjectArchiveWriter::addFile(const QString& name, const FileIdentity& checked)
{
    return addCheckedFile(name, checked, false);
}

bool ProjectArchiveWriter::addTextFile(const QString& name, const FileIdentity& checked)
{
    return addCheckedFile(name, checked, true);
}

bool ProjectArchiveWriter::addCheckedFile(const QString& name, const FileIdentity& checked, bool compressed)
{
    if (!mArchive)
        return false;
    // From here the state belongs to the source, which deletes it on ZIP_SOURCE_FREE. It is freed
    // here only when no source was made.
    auto* state = new CheckedFileSource{checked, nullptr, 0, {}};
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function(mArchive, readCheckedFile, state);
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
        return failWithArchiveError();
    }
    const zip_int64_t index = zip_file_add(mArchive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return failWithArchiveError();
    }
    // Pictures are stored as they are; only text entries keep the default compression.
    if (!compressed && zip_set_file_compression(mArchive, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0)
        return failWithArchiveError();
    return stampEntry(index);
}

bool ProjectArchiveWriter::stampEntry(long long index)
{
    // One fixed time for every entry: the same document saves to the same
    // bytes, whenever it is saved (build scripts compare outputs). Nothing
    // reads the entries' times.
    constexpr time_t entryTime = 946684800; // 2000-01-01
    if (zip_file_set_mtime(mArchive, zip_uint64_t(index), entryTime, 0) < 0)
        return failWithArchiveError();
    return true;
}

bool ProjectArchiveWriter::finish()
{
    if (!mArchive)
        return false;
    if (zip_close(mArchive) < 0)
        return failWithArchiveError();
    // Cleared only after a successful close; when zip_close fails, the destructor discards the
    // archive.
    mArchive = nullptr;
    mKeptBytes.clear();
    return true;
}

ProjectArchiveReader::ProjectArchiveReader(const InputFile& file)
{
    if (file.isOpen())
        openThrough(file.descriptor());
    else
        mError = file.reason();
}

ProjectArchiveReader::ProjectArchiveReader(const QString& path)
{
    const InputFile file(path);
    if (file.isOpen())
        openThrough(file.descriptor());
    else
        mError = file.reason();
}

void ProjectArchiveReader::openThrough(int descriptor)
{
    // libzip keeps its own descriptor, which it closes with the archive.
    const int own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    FILE* stream = own >= 0 ? ::fdopen(own, "rb") : nullptr;
    if (!stream) {
        mError = systemErrorText(errno);
        if (own >= 0)
            ::close(own);
        return;
    }
    zip_error_t error;
    zip_error_init(&error);
    // Offset 0 and length -1 take the whole file.
    zip_source_t* source = zip_source_filep_create(stream, 0, -1, &error);
    if (!source) {
        std::fclose(stream);
    } else {
        // ZIP_CHECKCONS asks libzip for its consistency checks of the archive's directory.
        mArchive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        // Not taken by a failed open.
        if (!mArchive)
            zip_source_free(source);
    }
    // Covers both failures above, whose reason libzip left in `error`.
    if (!mArchive)
        mError = archiveErrorText(&error);
    zip_error_fini(&error);
}

ProjectArchiveReader::~ProjectArchiveReader()
{
    if (mArchive)
        zip_discard(mArchive);
}

bool ProjectArchiveReader::contains(const QString& name) const
{
    return mArchive && zip_name_locate(mArchive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) >= 0;
}

std::optional<long long> ProjectArchiveReader::declaredSize(const QString& name) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Sizes above INT64_MAX are refused, so the cast below always fits.
    if (!mArchive || zip_stat(mArchive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8, &stat) < 0 ||
        !(stat.valid & ZIP_STAT_SIZE) || stat.size > zip_uint64_t(INT64_MAX))
        return std::nullopt;
    return static_cast<long long>(stat.size);
}

zip_file_t* ProjectArchiveReader::openEntry(const QString& name, long long limit, long long& declared)
{
    // Reset for each entry, so overLimit() speaks only of the latest one.
    mOverLimit = false;
    if (!mArchive)
        return nullptr;
    const std::optional<long long> size = declaredSize(name);
    if (!size) {
        mError = QString::fromLocal8Bit(zip_strerror(mArchive));
        return nullptr;
    }
    // For example, a limit of 1000 and a declared size of 1500 are refused here, before anything
    // is inflated.
    if (*size > limit) {
        mOverLimit = true;
        mError = text("larger than %1 bytes").arg(limit);
        return nullptr;
    }
    declared = *size;
    zip_file_t* file = zip_fopen(mArchive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    if (!file)
        mError = QString::fromLocal8Bit(zip_strerror(mArchive));
    return file;
}

long long ProjectArchiveReader::readChunk(zip_file_t* file, char* into, long long size, long long declared,
                                          long long limit, long long& total)
{
    // One byte more than the entry may hold shows one that holds more, without
    // inflating the rest of it.
    const long long room = std::min(declared, limit) + 1 - total;
    const zip_int64_t got = zip_fread(file, into, zip_uint64_t(std::min(size, room)));
    if (got < 0) {
        // A damaged entry: its checksum or its compressed data is wrong.
        mError = QString::fromLocal8Bit(zip_file_strerror(file));
        return -1;
    }
    total += got;
    // The limit is checked before the declared size, so mOverLimit is set only when the caller's
    // limit was passed.
    if (total > limit) {
        mOverLimit = true;
        mError = text("larger than %1 bytes").arg(limit);
        return -1;
    }
    if (total > declared) {
        mError = text("an entry holds more than the archive's directory says");
        return -1;
    }
    return got;
}

std::optional<QByteArray> ProjectArchiveReader::readBytes(const QString& name, long long limit)
{
    long long declared = 0;
    zip_file_t* file = openEntry(name, limit, declared);
    if (!file)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(int(declared));
    char chunk[64 * 1024];
    long long total = 0;
    long long got = 0;
    // Ends on 0, the entry's end, or on -1, with mError set by readChunk.
    while ((got = readChunk(file, chunk, sizeof chunk, declared, limit, total)) > 0)
        bytes.append(chunk, int(got));
    zip_fclose(file);
    if (got < 0)
        return std::nullopt;
    // The entry ended early: fewer bytes than its directory declared.
    if (total != declared) {
        mError = text("an entry holds less than the archive's directory says");
        return std::nullopt;
    }
    return bytes;
}

bool ProjectArchiveReader::holdsFileContent(const QString& name, const QString& expectedPath)
{
    InputFile expected(expectedPath);
    if (!expected.isOpen()) {
        mError = expected.reason();
        return false;
    }
    const long long expectedSize = expected.size();
    long long declared = 0;
    // The file's size serves as the limit, so an entry larger than the file counts as over the
    // limit.
    zip_file_t* file = openEntry(name, expectedSize, declared);
    if (!file)
        return false;
    if (declared != expectedSize) {
        zip_fclose(file);
        mError = text("the entry holds %1 bytes instead of %2").arg(declared).arg(expectedSize);
        return false;
    }
    constexpr long long chunkSize = 64 * 1024;
    std::vector<char> entryChunk(chunkSize);
    std::vector<char> expectedChunk(chunkSize);
    long long total = 0;
    long long got = 0;
    bool same = true;
    while (same && (got = readChunk(file, entryChunk.data(), chunkSize, declared, expectedSize, total)) > 0)
        same = expected.read(expectedChunk.data(), got) == got &&
               std::memcmp(entryChunk.data(), expectedChunk.data(), size_t(got)) == 0;
    zip_fclose(file);
    if (!same)
        mError = text("the entry differs from what was written");
    // A got of 0 means the loop reached the entry's end and did not stop on an error.
    return same && got == 0 && total == declared;
}

bool ProjectArchiveReader::extractTo(const QString& name, const QString& targetPath, long long limit)
{
    long long declared = 0;
    zip_file_t* file = openEntry(name, limit, declared);
    if (!file)
        return false;
    // Unbuffered, so that a full disk is told by the write that met it, in
    // the system's words.
    QFile target(targetPath);
    // NewOnly refuses a file that already exists.
    bool written = target.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    if (!written)
        mError = target.errorString();
    // A 1 MiB buffer, reused for every chunk.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    long long total = 0;
    while (written) {
        const long long got = readChunk(file, chunk.data(), chunk.size(), declared, limit, total);
        if (got < 0) {
            written = false;
        } else if (got == 0) {
            break;
        } else if (target.write(chunk.constData(), got) != got) {
            mError = target.errorString();
            written = false;
        }
    }
    zip_fclose(file);
    // The entry gave fewer bytes than its directory declared.
    if (written && total != declared) {
        mError = text("an entry holds less than the archive's directory says");
        written = false;
    }
    target.close();
    if (!written)
        target.remove();
    return written;
}

} // namespace Cellwright
