#include "project/projectfile.h"

#include "core/keys.h"
#include "formats/filereplacement.h"
#include "formats/inputfile.h"
#include "platform/ownedtemporaries.h"
#include "platform/temporaryorigins.h"
#include "project/picturecheck.h"
#include "project/projectarchive.h"
#include "project/projectkeys.h"
#include "project/framepaste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSizeF>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Cellwright::ProjectFile {

using namespace Keys;

namespace {

QJsonObject sizeJson(const QSizeF& size)
{
    return {{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}};
}

// Pictures that would be gone once this run ends are kept inside the project.
bool belongsInside(const QString& localPath, bool embedAll)
{
    return embedAll || TemporaryOrigins::isTemporaryCopy(localPath);
}

QString entrySuffix(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,8}$"));
    return plain.match(suffix).hasMatch() ? suffix : QStringLiteral("bin");
}

// A picture's place as the project remembers it: relative when the picture
// lies in the project's folder or below, so the two can move together.
QJsonObject referenceTo(const QString& localPath, const QDir& projectFolder)
{
    const QString relative = projectFolder.relativeFilePath(localPath);
    const bool inside = !relative.startsWith(QStringLiteral("../")) && !QDir::isAbsolutePath(relative);
    return {{path, inside ? relative : localPath}, {absolutePath, localPath}};
}

QString copyInto(FileReplacement& replacement, const QString& sourcePath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source.read(chunk.data(), chunk.size());
        if (read < 0)
            return source.errorString();
        if (read == 0)
            return {};
        if (!replacement.write(chunk.constData(), read))
            return replacement.failure() ? replacement.failure()->reason : text("The file could not be written");
    }
}

// The pictures going inside an archive being built: each checked once, each
// stored once however many frames show it, within the project's limits.
class PicturesInside
{
public:
    PicturesInside(ProjectArchiveWriter& writer, QList<LeftOutside>& leftOutside)
        : mWriter(writer), mLeftOutside(leftOutside)
    {}

    // The entry holding the picture at `localPath`; empty when it stays
    // outside (listed once among those left outside) or, with the writer's
    // error set, when the archive failed.
    QString entryFor(const QString& localPath)
    {
        const auto known = mEntries.constFind(localPath);
        if (known != mEntries.constEnd())
            return *known;
        QString& entry = mEntries[localPath];
        const PictureCheck::Verdict verdict = PictureCheck::checkForStoring(localPath, kLargestStoredPicture);
        QString reason = verdict.reason;
        if (verdict.file && mStoredBytes + verdict.file->size > kMostStoredBytes)
            reason = text("the pictures inside a project may take %1 MB at most").arg(megabytes(kMostStoredBytes));
        if (!reason.isEmpty()) {
            mLeftOutside.append(LeftOutside{localPath, reason});
            return entry;
        }
        const QString candidate = QStringLiteral("frames/%1.%2").arg(++mStoredCount).arg(entrySuffix(localPath));
        if (!mWriter.addFile(candidate, *verdict.file))
            return entry;
        mStoredBytes += verdict.file->size;
        entry = candidate;
        return entry;
    }

private:
    ProjectArchiveWriter& mWriter;
    QList<LeftOutside>& mLeftOutside;
    QHash<QString, QString> mEntries;
    long long mStoredBytes = 0;
    int mStoredCount = 0;
};

Saved failed(const QString& reason)
{
    Saved saved;
    saved.error = reason;
    return saved;
}

// The document's text, written out piece by piece into a new file.
class DocumentTextFile
{
public:
    explicit DocumentTextFile(const QString& path) : mFile(path)
    {
        if (!mFile.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            mError = text("The document could not be written: ") + mFile.errorString();
    }

    bool append(const QByteArray& bytes)
    {
        if (!mError.isEmpty())
            return false;
        if (mFile.write(bytes) != bytes.size()) {
            mError = text("The document could not be written: ") + mFile.errorString();
            return false;
        }
        mSize += bytes.size();
        return true;
    }

    qint64 size() const { return mSize; }
    const QString& error() const { return mError; }

    // The finished file, as the archive is to take it.
    std::optional<FileIdentity> close()
    {
        if (!mError.isEmpty())
            return std::nullopt;
        if (!mFile.flush()) {
            mError = text("The document could not be written: ") + mFile.errorString();
            return std::nullopt;
        }
        mFile.close();
        const QString path = mFile.fileName();
        const InputFile written(path);
        std::optional<FileIdentity> identity = FileIdentity::of(written, path);
        if (!identity) {
            mError = text("The document could not be written: ") + written.reason();
        } else if (identity->size != mSize) {
            mError = text("The document could not be written: it holds %1 bytes instead of %2")
                         .arg(identity->size)
                         .arg(mSize);
            identity.reset();
        }
        return identity;
    }

private:
    QFile mFile;
    qint64 mSize = 0;
    QString mError;
};

} // namespace

Document Document::of(const QVariantMap& document)
{
    Document parts;
    parts.layout = document;
    parts.layout.remove(frames);
    const QVariantList list = document.value(frames).toList();
    parts.frameCount = list.size();
    parts.frameAt = [list](qsizetype index) { return list.at(int(index)).toMap(); };
    return parts;
}

Saved save(const QString& path, const QVariantMap& document, bool embedAll)
{
    return save(path, Document::of(document), embedAll);
}

Saved save(const QString& path, const Document& document, bool embedAll)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    const QDir projectFolder = QFileInfo(target).absoluteDir();
    // The archive is built in a folder of this program's own, then copied
    // over the target with checked writes once it reads back whole.
    QTemporaryDir work(OwnedTemporaries::locationTemplate());
    if (!work.isValid())
        return failed(text("A folder to build the project in could not be made: ") + work.errorString());
    const QString archivePath = work.filePath(QStringLiteral("project.zip"));

    ProjectArchiveWriter writer(archivePath);
    if (!writer.isOpen())
        return failed(writer.error());
    // What the project could not be opened with is not written.
    if (document.frameCount > kMostFrames)
        return failed(text("A project holds at most %1 frames; this document has %2")
                          .arg(kMostFrames)
                          .arg(document.frameCount));
    const auto tooLong = [] {
        return failed(text("Its document would take more than %1 MB, the most a project may hold")
                          .arg(megabytes(kLargestDocumentText)));
    };
    Saved saved;
    PicturesInside inside(writer, saved.leftOutside);
    QSet<QString> elsewhere;
    QJsonObject layoutObject;
    for (const QString& key : layoutNumbers)
        layoutObject.insert(key, document.layout.value(key).toDouble());
    for (const QString& key : layoutSwitches)
        layoutObject.insert(key, document.layout.value(key).toBool());
    // No padding reads back as none: an unset size is -1 by -1.
    const QSizeF padding = document.layout.value(sheetPaddingKey).toSizeF();
    const auto side = [](qreal value) { return std::isfinite(value) ? std::max<qreal>(0, value) : 0; };
    layoutObject.insert(sheetPaddingKey, sizeJson(QSizeF(side(padding.width()), side(padding.height()))));
    const QJsonObject root{
        {formatKey, formatName}, {versionKey, version}, {layout, layoutObject}, {frames, QJsonArray()}};
    // The document's text with an empty list of frames, cut where the
    // records go in: they are written there one by one, as the whole
    // document would write them, instead of being gathered as objects first.
    const QByteArray outline = QJsonDocument(root).toJson(QJsonDocument::Compact);
    const QByteArray emptyFrames =
        QJsonDocument(QJsonObject{{frames, QJsonArray()}}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    const int framesAt = outline.indexOf(emptyFrames);
    if (framesAt < 0)
        return failed(text("The document could not be written"));
    const int recordsAt = framesAt + emptyFrames.size() - 1;
    // The text goes to a file beside the archive as it is made: a document
    // of many frames is megabytes of it, which would otherwise be held twice
    // over while the archive is compressed and read back.
    DocumentTextFile documentText(work.filePath(QStringLiteral("document.json")));
    if (!documentText.append(outline.left(recordsAt)))
        return failed(documentText.error());
    for (qsizetype index = 0; index < document.frameCount; ++index) {
        const QVariantMap frame = document.frameAt(index);
        QJsonObject record = FramePaste::recordFromFrame(frame, false);
        const QString source = frame.value(FramePaste::imageFrameKey).toString();
        const std::optional<QString> local = FramePaste::localFileOf(source);
        const QString entry = local && belongsInside(*local, embedAll) ? inside.entryFor(*local) : QString();
        if (!writer.error().isEmpty())
            return failed(writer.error());
        if (!entry.isEmpty()) {
            record.insert(file, QJsonObject{{embedded, entry}, {name, QFileInfo(*local).fileName()}});
        } else if (local) {
            record.insert(file, referenceTo(*local, projectFolder));
        } else {
            // Not a local file: kept as written, and reported as missing when opened.
            record.insert(file, QJsonObject{{Keys::path, source}, {absolutePath, source}});
            if (embedAll && !elsewhere.contains(source)) {
                elsewhere.insert(source);
                saved.leftOutside.append(LeftOutside{source, text("not a local file")});
            }
        }
        if ((index > 0 && !documentText.append(QByteArrayLiteral(","))) ||
            !documentText.append(QJsonDocument(record).toJson(QJsonDocument::Compact)))
            return failed(documentText.error());
        if (documentText.size() > kLargestDocumentText)
            return tooLong();
    }
    if (!documentText.append(outline.mid(recordsAt)))
        return failed(documentText.error());
    if (documentText.size() > kLargestDocumentText)
        return tooLong();
    const std::optional<FileIdentity> textFile = documentText.close();
    if (!textFile)
        return failed(documentText.error());
    if (!writer.addTextFile(documentEntry, *textFile) || !writer.finish())
        return failed(writer.error());

    {
        ProjectArchiveReader check(archivePath);
        if (!check.isOpen() || !check.holdsFileContent(documentEntry, textFile->path))
            return failed(text("The project did not read back whole: ") + check.error());
    }

    FileReplacement replacement(target, extension);
    if (!replacement.prepare())
        return failed(replacement.failure() ? replacement.failure()->reason : text("The file could not be made"));
    const QString copyFailure = copyInto(replacement, archivePath);
    if (!copyFailure.isEmpty()) {
        replacement.discard();
        return failed(copyFailure);
    }
    if (!replacement.commit())
        return failed(replacement.failure() ? replacement.failure()->reason : text("The file could not be written"));
    return saved;
}

} // namespace Cellwright::ProjectFile
