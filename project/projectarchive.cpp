#include "project/projectarchive.h"

#include <QFile>

#include <zip.h>

namespace Cellwright {

namespace {

QString archiveErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

ProjectArchiveWriter::ProjectArchiveWriter(const QString& path)
{
    int code = 0;
    mArchive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!mArchive)
        mError = archiveErrorText(code);
}

ProjectArchiveWriter::~ProjectArchiveWriter()
{
    if (mArchive)
        zip_discard(mArchive);
}

bool ProjectArchiveWriter::failWithArchiveError()
{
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
    const QByteArray& kept = mKeptBytes.back();
    zip_source_t* source = zip_source_buffer(mArchive, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source)
        return failWithArchiveError();
    const zip_int64_t index = zip_file_add(mArchive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return failWithArchiveError();
    }
    return stampEntry(index);
}

bool ProjectArchiveWriter::addFile(const QString& name, const QString& sourcePath)
{
    if (!mArchive)
        return false;
    zip_source_t* source = zip_source_file(mArchive, QFile::encodeName(sourcePath).constData(), 0, -1);
    if (!source)
        return failWithArchiveError();
    const zip_int64_t index = zip_file_add(mArchive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return failWithArchiveError();
    }
    if (zip_set_file_compression(mArchive, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0)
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
    mArchive = nullptr;
    mKeptBytes.clear();
    return true;
}

ProjectArchiveReader::ProjectArchiveReader(const QString& path)
{
    int code = 0;
    mArchive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!mArchive)
        mError = archiveErrorText(code);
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

std::optional<QByteArray> ProjectArchiveReader::readBytes(const QString& name, qint64 limit)
{
    if (!mArchive)
        return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(mArchive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8, &stat) < 0
        || !(stat.valid & ZIP_STAT_SIZE)) {
        mError = QString::fromLocal8Bit(zip_strerror(mArchive));
        return std::nullopt;
    }
    if (stat.size > zip_uint64_t(limit)) {
        mError = QStringLiteral("%1 is larger than %2 bytes").arg(name).arg(limit);
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen(mArchive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    if (!file) {
        mError = QString::fromLocal8Bit(zip_strerror(mArchive));
        return std::nullopt;
    }
    QByteArray bytes(int(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    if (read != zip_int64_t(stat.size))
        mError = QString::fromLocal8Bit(zip_file_strerror(file));
    zip_fclose(file);
    if (read != zip_int64_t(stat.size))
        return std::nullopt;
    return bytes;
}

bool ProjectArchiveReader::extractTo(const QString& name, const QString& targetPath)
{
    if (!mArchive)
        return false;
    zip_file_t* file = zip_fopen(mArchive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    if (!file) {
        mError = QString::fromLocal8Bit(zip_strerror(mArchive));
        return false;
    }
    QFile target(targetPath);
    bool written = target.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (!written)
        mError = target.errorString();
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    while (written) {
        const zip_int64_t read = zip_fread(file, chunk.data(), zip_uint64_t(chunk.size()));
        if (read < 0) {
            // A damaged entry: its checksum or its compressed data is wrong.
            mError = QString::fromLocal8Bit(zip_file_strerror(file));
            written = false;
        } else if (read == 0) {
            break;
        } else if (target.write(chunk.constData(), read) != read) {
            mError = target.errorString();
            written = false;
        }
    }
    zip_fclose(file);
    if (written && !target.flush()) {
        mError = target.errorString();
        written = false;
    }
    target.close();
    if (!written)
        target.remove();
    return written;
}

} // namespace Cellwright
