/*
 * Keeps a crash-recovery copy of each run's document in one folder, named by the run's process id,
 * with a small JSON note beside it that names the project the copy belongs to. save writes the
 * copy and then the note, and discardOwn removes both. leftBehind and discardLeftBehind act only
 * on copies whose name holds the id of another process that is gone, so a live run's copy is never
 * listed or removed.
 */
#include "project/recovery.h"

#include "formats/inputfile.h"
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
// A note holds one path: far less than this.
constexpr long long kLargestNote = 64 * 1024;

QString copyPathFor(qint64 pid)
{
    return QDir(folder()).filePath(QStringLiteral("recovery-%1.%2").arg(pid).arg(ProjectFile::extension));
}

QString notePathFor(const QString& copyPath)
{
    // Swaps the extension for json and keeps its dot, so recovery-42.<extension> becomes
    // recovery-42.json.
    return copyPath.left(copyPath.size() - ProjectFile::extension.size()) + QStringLiteral("json");
}

// The id of the run a recovery copy's file name belongs to; 0 for any other name.
qint64 ownerOf(const QString& fileName)
{
    // At most ten digits, so toLongLong cannot overflow. A name that fails the match gives 0,
    // which isGoneRun turns down.
    static const QRegularExpression name(QStringLiteral("^recovery-([0-9]{1,10})\\.") + ProjectFile::extension +
                                         QStringLiteral("$"));
    const QRegularExpressionMatch match = name.match(fileName);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

bool isGoneRun(qint64 pid)
{
    // This run's own id is excluded, so its live copy is never offered or discarded.
    return pid > 0 && pid != QCoreApplication::applicationPid() && OwnedTemporaries::processIsGone(pid);
}

QString suggestedProjectOf(const QString& notePath)
{
    InputFile note(notePath);
    // The size is checked before anything is read, so an oversized note is never read. A missing
    // note gives an empty suggestion.
    if (!note.isOpen() || note.size() > kLargestNote)
        return {};
    const QString path = QJsonDocument::fromJson(note.read(kLargestNote)).object().value(projectPathKey).toString();
    return QDir::isAbsolutePath(path) && !path.contains(QChar(0)) ? QDir::cleanPath(path) : QString();
}

// Whether the copy is gone; its note goes with it.
bool removeCopy(const QString& copyPath)
{
    QFile::remove(notePathFor(copyPath));
    // A copy that was already absent counts as removed.
    return QFile::remove(copyPath) || !QFileInfo::exists(copyPath);
}

} // namespace

QString folder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("recovery"));
}

QString save(const ProjectFile::Document& document, const QString& projectPath)
{
    if (!QDir().mkpath(folder()))
        return QCoreApplication::translate("Recovery", "The folder %1 could not be made").arg(folder());
    const QString copy = copyPathFor(QCoreApplication::applicationPid());
    const QString failure = ProjectFile::save(copy, document, false).error;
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
    removeCopy(copyPathFor(QCoreApplication::applicationPid()));
}

QList<LeftBehind> leftBehind()
{
    QList<LeftBehind> found;
    const QDir recovery(folder());
    // Regular files only: a pipe or a device under a copy's name is passed by.
    for (const QFileInfo& entry : recovery.entryInfoList(QDir::Files)) {
        if (!isGoneRun(ownerOf(entry.fileName())))
            continue;
        found.append(
            LeftBehind{entry.filePath(), entry.lastModified(), suggestedProjectOf(notePathFor(entry.filePath()))});
    }
    // Newest first, by modification time.
    std::sort(found.begin(), found.end(),
              [](const LeftBehind& a, const LeftBehind& b) { return a.written > b.written; });
    return found;
}

bool discardLeftBehind(const QString& copyPath)
{
    const QFileInfo copy(copyPath);
    // Both checks must pass: the file sits directly in the recovery folder, and its name belongs
    // to a gone run. Otherwise nothing is touched.
    if (copy.absolutePath() != QFileInfo(folder()).absoluteFilePath() || !isGoneRun(ownerOf(copy.fileName())))
        return false;
    return removeCopy(copy.absoluteFilePath());
}

} // namespace Cellwright::Recovery
