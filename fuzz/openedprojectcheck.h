#pragma once

#include "fuzz/pastedframecheck.h"
#include "project/projectarchive.h"
#include "project/projectfile.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace Cellwright::Fuzz {

// Fuzzed bytes as a project file at `path`, shared by the project fuzzer and
// the test that replays its finds. Bytes that start as a zip archive does are
// the file itself; any others are the document text of an archive that also
// holds a picture (frames/1.png) and a file that is none (frames/2.png), for
// the text to name.
inline bool writeFuzzedProject(const QByteArray& bytes, const QString& path)
{
    QFile::remove(path);
    if (bytes.startsWith("PK")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // A picture of one red pixel.
    static const QByteArray picture = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==");
    ProjectArchiveWriter writer(path);
    return writer.addBytes(QStringLiteral("project.json"), bytes) &&
           writer.addBytes(QStringLiteral("frames/1.png"), picture) &&
           writer.addBytes(QStringLiteral("frames/2.png"), QByteArray("no picture")) && writer.finish();
}

// What ProjectFile::open promises about what it gives back, checked; empty
// when every promise is kept, else the one broken: a refusal has a reason
// and leaves no document and nothing in `framesFolder`; an opened document
// has every number within the project's limits, frames as a paste would
// take them, and each picture taken out of the project lying in
// `framesFolder`.
inline QString brokenOpenPromise(const ProjectFile::Opened& opened, const QString& framesFolder)
{
    const auto filesTakenOut = [&framesFolder] {
        QStringList files;
        for (QDirIterator it(framesFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
             it.hasNext();)
            files << it.next();
        return files;
    };
    if (!opened.error.isEmpty()) {
        if (!opened.document.isEmpty() || !opened.missing.isEmpty())
            return QStringLiteral("a refusal came with a document");
        return filesTakenOut().isEmpty() ? QString() : QStringLiteral("a refusal left pictures behind");
    }
    const QVariantMap& document = opened.document;
    const QVariant columns = document.value(QStringLiteral("columns"));
    if (columns.userType() != QMetaType::Int || columns.toInt() < 0 || columns.toInt() > ProjectFile::kMostColumns)
        return QStringLiteral("columns out of range: ") + columns.toString();
    for (const char* key : {"cellWidth", "cellHeight", "widthPadding", "heightPadding"}) {
        const double value = document.value(QLatin1String(key)).toDouble();
        if (!std::isfinite(value) || value < 0 || value > 65535)
            return QStringLiteral("out of range: ") + QLatin1String(key);
    }
    const QSizeF padding = document.value(QStringLiteral("sheetPadding")).toSizeF();
    if (!(padding.width() >= 0 && padding.width() <= 65535 && padding.height() >= 0 && padding.height() <= 65535))
        return QStringLiteral("sheet padding out of range");
    const QVariantList frames = document.value(QStringLiteral("frames")).toList();
    if (frames.size() > ProjectFile::kMostFrames)
        return QStringLiteral("more frames than a project holds");
    const QString framesProblem = brokenPastePromise(
        {{QStringLiteral("valid"), true}, {QStringLiteral("frames"), frames}, {QStringLiteral("skipped"), 0}});
    if (!framesProblem.isEmpty())
        return framesProblem;
    for (const QVariant& frame : frames) {
        const QString local = QUrl(frame.toMap().value(QStringLiteral("imageFrame")).toString()).toLocalFile();
        if (local.startsWith(framesFolder + QLatin1Char('/')) && !QFileInfo(local).isFile())
            return QStringLiteral("a picture taken out is not there: ") + local;
    }
    for (const QString& file : filesTakenOut()) {
        if (QFileInfo(file).size() > ProjectFile::kLargestStoredPicture)
            return QStringLiteral("a picture taken out is over the limit: ") + file;
    }
    return QString();
}

} // namespace Cellwright::Fuzz
