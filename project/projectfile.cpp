#include "project/projectfile.h"

#include "app/keys.h"
#include "formats/filereplacement.h"
#include "platform/ownedtemporaries.h"
#include "platform/temporaryorigins.h"
#include "project/projectarchive.h"
#include "services/framepaste.h"

#include <FreeImage.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Cellwright::ProjectFile {

namespace {

const QString documentEntry = QStringLiteral("project.json");
const QString formatName = QStringLiteral("Cellwright project");
// The document text is small next to its pictures: a thousand frames take
// about half a megabyte.
constexpr qint64 largestDocumentText = 256 * 1024 * 1024;

const QString framesKey = QStringLiteral("frames");
const QString fileKey = QStringLiteral("file");
const QString embeddedKey = QStringLiteral("embedded");
// The file name an embedded picture had, which it gets back when opened.
const QString nameKey = QStringLiteral("name");
const QString pathKey = QStringLiteral("path");
const QString absolutePathKey = QStringLiteral("absolutePath");
const QString layoutNumberKeys[] = {QStringLiteral("columns"),      QStringLiteral("cellWidth"),
                                    QStringLiteral("cellHeight"),   QStringLiteral("widthPadding"),
                                    QStringLiteral("heightPadding")};
const QString layoutSwitchKeys[] = {QStringLiteral("customCellSize"), QStringLiteral("powerOfTwo")};

QString text(const char* words)
{
    return QCoreApplication::translate("ProjectFile", words);
}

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
    return {{pathKey, inside ? relative : localPath}, {absolutePathKey, localPath}};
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

bool isNumberIn(const QJsonValue& value, double lowest, double highest)
{
    return value.isDouble() && std::isfinite(value.toDouble()) && value.toDouble() >= lowest
           && value.toDouble() <= highest;
}

// Whether `path` is a file that can be read and that looks like a picture.
bool looksReadable(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || info.size() == 0)
        return false;
    const QByteArray name = QFile::encodeName(path);
    if (FreeImage_GetFileType(name.constData(), 0) != FIF_UNKNOWN)
        return true;
    // Targa files carry no signature at their start.
    return FreeImage_GetFIFFromFilename(name.constData()) == FIF_TARGA;
}

// A name that stays a file inside the folder it is put in.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)) &&
           name.toUtf8().size() <= 255;
}

Opened refused(const QString& reason)
{
    Opened opened;
    opened.error = reason;
    return opened;
}

Opened damaged(const QString& detail)
{
    return refused(text("It is damaged or it is not a Cellwright project") +
                   (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QStringLiteral(")")));
}

} // namespace

QString save(const QString& path, const QVariantMap& document, bool embedAll)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    const QDir projectFolder = QFileInfo(target).absoluteDir();
    // The archive is built in a folder of this program's own, then copied
    // over the target with checked writes once it reads back whole.
    QTemporaryDir work(OwnedTemporaries::locationTemplate());
    if (!work.isValid())
        return text("A folder to build the project in could not be made: ") + work.errorString();
    const QString archivePath = work.filePath(QStringLiteral("project.zip"));

    ProjectArchiveWriter writer(archivePath);
    if (!writer.isOpen())
        return writer.error();
    QHash<QString, QString> entries;
    QJsonArray frames;
    for (const QVariant& item : document.value(framesKey).toList()) {
        const QVariantMap frame = item.toMap();
        QJsonObject record = FramePaste::recordFromFrame(frame, false);
        const QString source = frame.value(FramePaste::imageFrameKey).toString();
        const std::optional<QString> local = FramePaste::localFileOf(source);
        if (local && belongsInside(*local, embedAll) && QFileInfo(*local).isFile()) {
            QString& entry = entries[*local];
            if (entry.isEmpty()) {
                entry = QStringLiteral("frames/%1.%2").arg(entries.size()).arg(entrySuffix(*local));
                if (!writer.addFile(entry, *local))
                    return writer.error();
            }
            record.insert(fileKey, QJsonObject{{embeddedKey, entry}, {nameKey, QFileInfo(*local).fileName()}});
        } else if (local) {
            record.insert(fileKey, referenceTo(*local, projectFolder));
        } else {
            // Not a local file: kept as written, and reported as missing when opened.
            record.insert(fileKey, QJsonObject{{pathKey, source}, {absolutePathKey, source}});
        }
        frames.append(record);
    }
    QJsonObject layout;
    for (const QString& key : layoutNumberKeys)
        layout.insert(key, document.value(key).toDouble());
    for (const QString& key : layoutSwitchKeys)
        layout.insert(key, document.value(key).toBool());
    // No padding reads back as none: an unset size is -1 by -1.
    const QSizeF padding = document.value(sheetPaddingKey).toSizeF();
    const auto side = [](qreal value) { return std::isfinite(value) ? std::max<qreal>(0, value) : 0; };
    layout.insert(sheetPaddingKey, sizeJson(QSizeF(side(padding.width()), side(padding.height()))));
    const QJsonObject root{{QStringLiteral("format"), formatName},
                           {QStringLiteral("version"), version},
                           {QStringLiteral("layout"), layout},
                           {framesKey, frames}};
    const QByteArray documentText = QJsonDocument(root).toJson(QJsonDocument::Compact);
    if (!writer.addBytes(documentEntry, documentText) || !writer.finish())
        return writer.error();

    {
        ProjectArchiveReader check(archivePath);
        const std::optional<QByteArray> readBack =
            check.isOpen() ? check.readBytes(documentEntry, largestDocumentText) : std::nullopt;
        if (!readBack || *readBack != documentText)
            return text("The project did not read back whole: ") + check.error();
    }

    FileReplacement replacement(target, extension);
    if (!replacement.prepare())
        return replacement.failure() ? replacement.failure()->reason : text("The file could not be made");
    const QString copyFailure = copyInto(replacement, archivePath);
    if (!copyFailure.isEmpty()) {
        replacement.discard();
        return copyFailure;
    }
    if (!replacement.commit())
        return replacement.failure() ? replacement.failure()->reason : text("The file could not be written");
    return {};
}

Opened open(const QString& path, const QString& framesFolder)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return refused(text("There is no such file"));
    if (!info.isReadable())
        return refused(text("It cannot be read: permission denied"));
    ProjectArchiveReader reader(path);
    if (!reader.isOpen())
        return damaged(reader.error());
    if (!reader.contains(documentEntry))
        return damaged({});
    const std::optional<QByteArray> documentText = reader.readBytes(documentEntry, largestDocumentText);
    if (!documentText)
        return damaged(reader.error());
    QJsonParseError parsing;
    const QJsonDocument parsed = QJsonDocument::fromJson(*documentText, &parsing);
    const QJsonObject root = parsed.object();
    if (!parsed.isObject() || root.value(QStringLiteral("format")).toString() != formatName)
        return damaged(parsing.error == QJsonParseError::NoError ? QString() : parsing.errorString());
    const QJsonValue versionValue = root.value(QStringLiteral("version"));
    if (!isNumberIn(versionValue, 1, 1e9) || versionValue.toDouble() != std::floor(versionValue.toDouble()))
        return damaged(text("no version"));
    if (versionValue.toInt() > version)
        return refused(text("It was saved by a newer version of Cellwright (project version %1; this version reads "
                            "up to %2)")
                           .arg(versionValue.toInt())
                           .arg(version));

    QVariantMap document;
    const QJsonObject layout = root.value(QStringLiteral("layout")).toObject();
    for (const QString& key : layoutNumberKeys) {
        const double highest = key == QLatin1String("columns") ? double(INT32_MAX) : FramePaste::kLargestSide;
        if (!isNumberIn(layout.value(key), 0, highest))
            return damaged(text("no valid ") + key);
        document.insert(key, layout.value(key).toDouble());
    }
    document.insert(QStringLiteral("columns"), layout.value(QStringLiteral("columns")).toInt());
    for (const QString& key : layoutSwitchKeys)
        document.insert(key, layout.value(key).toBool());
    const QJsonObject sheetPadding = layout.value(sheetPaddingKey).toObject();
    const QJsonValue paddingWidth = sheetPadding.value(QStringLiteral("width"));
    const QJsonValue paddingHeight = sheetPadding.value(QStringLiteral("height"));
    if (!isNumberIn(paddingWidth, 0, FramePaste::kLargestSide) || !isNumberIn(paddingHeight, 0, FramePaste::kLargestSide))
        return damaged(text("no valid sheet padding"));
    document.insert(sheetPaddingKey, QSizeF(paddingWidth.toDouble(), paddingHeight.toDouble()));

    static const QRegularExpression entryName(QStringLiteral("^frames/[0-9]{1,9}\\.[a-z0-9]{1,8}$"));
    const QDir projectFolder = info.absoluteDir();
    QHash<QString, QString> extracted;
    QStringList missing;
    QVariantList frames;
    const QJsonArray records = root.value(framesKey).toArray();
    for (int index = 0; index < records.size(); ++index) {
        QJsonObject record = records.at(index).toObject();
        const QJsonObject file = record.take(fileKey).toObject();
        QString local;
        if (file.contains(embeddedKey)) {
            const QString entry = file.value(embeddedKey).toString();
            if (!entryName.match(entry).hasMatch() || !reader.contains(entry))
                return damaged(text("the picture of frame %1 is not inside it").arg(index + 1));
            QString& copy = extracted[entry];
            if (copy.isEmpty()) {
                // The entry's name is ours: checked above to be digits and a
                // plain extension. The picture's own name (what atlas data and
                // messages call it) comes back in a folder of the entry's
                // number, when it is a plain file name.
                const QString entryNumber = QFileInfo(entry).completeBaseName();
                const QString name = file.value(nameKey).toString();
                copy = isPlainFileName(name) && QDir(framesFolder).mkpath(entryNumber)
                           ? QDir(framesFolder).filePath(entryNumber + QLatin1Char('/') + name)
                           : QDir(framesFolder).filePath(QFileInfo(entry).fileName());
                if (!reader.extractTo(entry, copy))
                    return refused(text("The picture of frame %1 could not be taken out of it: ").arg(index + 1) +
                                   reader.error());
            }
            local = copy;
        } else {
            const QString given = file.value(pathKey).toString();
            const QString remembered = file.value(absolutePathKey).toString();
            QStringList candidates;
            if (!given.isEmpty())
                candidates.append(QDir::isAbsolutePath(given) ? given : projectFolder.filePath(given));
            if (QDir::isAbsolutePath(remembered))
                candidates.append(remembered);
            for (const QString& candidate : qAsConst(candidates)) {
                if (looksReadable(candidate)) {
                    local = QDir::cleanPath(candidate);
                    break;
                }
            }
            if (local.isEmpty()) {
                // Where the picture is looked for first: beside the project.
                local = candidates.isEmpty() ? projectFolder.filePath(QStringLiteral("missing"))
                                             : QDir::cleanPath(candidates.constFirst());
                const QString shown = QDir::toNativeSeparators(local);
                if (!missing.contains(shown))
                    missing.append(shown);
            }
        }
        record.insert(FramePaste::imageFrameKey, QUrl::fromLocalFile(local).toString(QUrl::FullyEncoded));
        const std::optional<QVariantMap> frame = FramePaste::frameFromRecord(record);
        if (!frame)
            return damaged(text("frame %1 is not a frame").arg(index + 1));
        frames.append(*frame);
    }
    document.insert(framesKey, frames);
    Opened opened;
    opened.document = document;
    opened.missing = missing;
    return opened;
}

} // namespace Cellwright::ProjectFile
