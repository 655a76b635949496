#include "project/recovery.h"

#include "platform/ownedtemporaries.h"
#include "project/projectfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace Cellwright::Recovery {

namespace {

const QString projectPathKey = QStringLiteral("projectPath");

QString copyPathFor(qint64 pid)
{
    return QDir(folder()).filePath(QStringLiteral("recovery-%1.%2").arg(pid).arg(ProjectFile::extension));
}

QString notePathFor(const QString& copyPath)
{
    return copyPath.left(copyPath.size() - ProjectFile::extension.size()) + QStringLiteral("json");
}

} // namespace

QString folder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("recovery"));
}

QString save(const QVariantMap& document, const QString& projectPath)
{
    if (!QDir().mkpath(folder()))
        return QCoreApplication::translate("Recovery", "The folder %1 could not be made").arg(folder());
    const QString copy = copyPathFor(QCoreApplication::applicationPid());
    const QString failure = ProjectFile::save(copy, document, false);
    if (!failure.isEmpty())
        return failure;
    QSaveFile note(notePathFor(copy));
    if (!note.open(QIODevice::WriteOnly))
        return note.errorString();
    note.write(QJsonDocument(QJsonObject{{projectPathKey, projectPath}}).toJson(QJsonDocument::Compact));
    return note.commit() ? QString() : note.errorString();
}

void discardOwn()
{
    discard(copyPathFor(QCoreApplication::applicationPid()));
}

QList<LeftBehind> leftBehind()
{
    static const QRegularExpression name(QStringLiteral("^recovery-([0-9]{1,10})\\.") + ProjectFile::extension +
                                         QStringLiteral("$"));
    QList<LeftBehind> found;
    const QDir recovery(folder());
    for (const QFileInfo& entry : recovery.entryInfoList(QDir::Files)) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (pid == QCoreApplication::applicationPid() || !OwnedTemporaries::processIsGone(pid))
            continue;
        QFile note(notePathFor(entry.filePath()));
        QString projectPath;
        if (note.open(QIODevice::ReadOnly))
            projectPath = QJsonDocument::fromJson(note.read(64 * 1024)).object().value(projectPathKey).toString();
        found.append(LeftBehind{entry.filePath(), entry.lastModified(), projectPath});
    }
    std::sort(found.begin(), found.end(),
              [](const LeftBehind& a, const LeftBehind& b) { return a.written > b.written; });
    return found;
}

void discard(const QString& copyPath)
{
    QFile::remove(copyPath);
    QFile::remove(notePathFor(copyPath));
}

} // namespace Cellwright::Recovery
