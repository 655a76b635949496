/*
 * Lets scripts save and open project files, pick them through dialogs, and keep, list or drop
 * recovery copies. Each document is built from the frame model together with the sheet padding.
 * When the object passed is not that model, the caller gets an already finished future holding an
 * error instead of a job. Saving and recovery writes answer through QFuture maps, and both project
 * dialogs remember their folder under a settings key of their own.
 */
#include "services/cw.h"

#include "core/keys.h"
#include "document/imagetilemodel.h"
#include "document/projectdocument.h"
#include "platform/missingpictures.h"
#include "project/projectfile.h"
#include "project/recovery.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QThreadPool>
#include <QtConcurrent>

namespace Cellwright::V1 {

namespace {

// Kept apart from the save and import folders, so project dialogs reopen where the last project
// was.
const QString lastProjectFolderKey = QStringLiteral("lastProjectFolder");

QString projectFilter()
{
    return QObject::tr("Cellwright Projects (*.%1)").arg(ProjectFile::extension);
}

QString localPathOf(const QUrl& url)
{
    // A URL that is not a local file is kept as its full text instead of becoming empty.
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

// The document of `frames`, when it is the document model.
std::optional<ProjectFile::Document> documentOf(QObject* frames, const QSizeF& sheetPadding)
{
    const auto* model = qobject_cast<const ImageTileModel*>(frames);
    if (!model)
        return std::nullopt;
    return projectDocumentOf(*model, sheetPadding);
}

// Returns a future that is already finished, with one result whose only key is "error", so callers
// can await it exactly like a real save.
QFuture<QVariantMap> noDocument()
{
    QFutureInterface<QVariantMap> answer;
    answer.reportStarted();
    answer.reportResult(QVariantMap{{QStringLiteral("error"), CW::tr("There is no document to save")}});
    answer.reportFinished();
    return answer.future();
}

} // namespace

QFuture<QVariantMap> CW::saveProject(QUrl fileUrl, QObject* frames, QSizeF sheetPadding, bool embedAll)
{
    const std::optional<ProjectFile::Document> document = documentOf(frames, sheetPadding);
    return document ? ProjectJobs::save(fileUrl, *document, embedAll) : noDocument();
}

QFuture<QVariantMap> CW::openProject(QUrl fileUrl)
{
    return mProjectJobs.open(fileUrl);
}

QUrl CW::projectFileToSave(QUrl suggested)
{
    // With no suggestion the dialog starts in the remembered project folder on "Untitled." plus
    // the project extension; otherwise it starts at the suggested file.
    const QString start = suggested.isEmpty()
                              ? rememberedFolder(lastProjectFolderKey) + QDir::separator() + tr("Untitled") +
                                    QStringLiteral(".") + ProjectFile::extension
                              : localPathOf(suggested);
    QString chosen = QFileDialog::getSaveFileName(nullptr, tr("Save Project"), start, projectFilter());
    if (chosen.isEmpty())
        return {};
    // The dialog asked about replacing the name it returned; one without an
    // extension gets ours only when that name is free, so nothing is replaced
    // unasked.
    if (QFileInfo(chosen).suffix().isEmpty()) {
        const QString completed = chosen + QStringLiteral(".") + ProjectFile::extension;
        // For example, "walk" becomes "walk." plus the extension unless that file exists, in which
        // case "walk" is returned as typed.
        if (!QFileInfo::exists(completed))
            chosen = completed;
    }
    // Passes true because the user has just chosen this folder in the dialog, unlike
    // setLastSavePath(), which checks writability.
    rememberFolder(lastProjectFolderKey, QFileInfo(chosen).absolutePath(), true);
    return QUrl::fromLocalFile(chosen);
}

QUrl CW::projectFileToOpen()
{
    const QString chosen = QFileDialog::getOpenFileName(nullptr, tr("Open Project"),
                                                        rememberedFolder(lastProjectFolderKey), projectFilter());
    if (chosen.isEmpty())
        return {};
    rememberFolder(lastProjectFolderKey, QFileInfo(chosen).absolutePath(), true);
    return QUrl::fromLocalFile(chosen);
}

QFuture<QVariantMap> CW::saveRecovery(QObject* frames, QSizeF sheetPadding, QString projectPath)
{
    const std::optional<ProjectFile::Document> document = documentOf(frames, sheetPadding);
    if (!document)
        return noDocument();
    // The document is copied into the worker, so the model is not read while the copy is written.
    // The result's "error" holds whatever Recovery::save returns.
    return QtConcurrent::run(QThreadPool::globalInstance(), [document = *document, projectPath] {
        return QVariantMap{{QStringLiteral("error"), Recovery::save(document, projectPath)}};
    });
}

void CW::discardRecovery()
{
    Recovery::discardOwn();
}

QVariantMap CW::recoveryLeftBehind()
{
    const QList<Recovery::LeftBehind> found = Recovery::leftBehind();
    if (found.isEmpty())
        return {};
    // Only the first entry of the list is reported, and an empty map means none is left.
    const Recovery::LeftBehind& newest = found.constFirst();
    return {{QStringLiteral("url"), QUrl::fromLocalFile(newest.path)},
            {QStringLiteral("written"), QLocale().toString(newest.written, QLocale::ShortFormat)},
            {QStringLiteral("projectPath"), newest.projectPath}};
}

bool CW::discardRecoveryLeftBehind(QUrl copyUrl)
{
    return Recovery::discardLeftBehind(copyUrl.toLocalFile());
}

bool CW::isMissingPicture(const QString& frameSource)
{
    const QUrl url(frameSource);
    // Only local file URLs can be known as missing; any other source answers false.
    return url.isLocalFile() && MissingPictures::isKnown(url.toLocalFile());
}

bool CW::isProjectFile(QUrl fileUrl)
{
    return ProjectJobs::isProjectFile(fileUrl);
}

} // namespace Cellwright::V1
