/*
 * Runs project saving and opening on Qt's global thread pool, each job holding its own copies of
 * the path and inputs and answering with a QVariantMap built from ProjectFile's result. Opening
 * first makes a temporary folder on the calling thread: if it fails, the job answers with that
 * error at once; otherwise `mFolders` takes ownership of the folder, so the frames taken out into
 * it outlive the job. `localPathOf` turns a local-file URL into a path and passes any other URL's
 * text through, so plain paths are accepted too.
 */
#include "services/projectjobs.h"

#include "platform/missingpictures.h"
#include "platform/ownedtemporaries.h"
#include "platform/temporaryorigins.h"
#include "project/projectfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent>

namespace Cellwright {

namespace {

QString localPathOf(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

} // namespace

ProjectJobs::ProjectJobs() = default;

ProjectJobs::~ProjectJobs() = default;

QFuture<QVariantMap> ProjectJobs::save(const QUrl& fileUrl, const ProjectFile::Document& document, bool embedAll)
{
    // Made absolute here, on the caller's thread, so a relative path is resolved against the
    // working directory at the time of the call.
    const QString path = QFileInfo(localPathOf(fileUrl)).absoluteFilePath();
    // The lambda captures by value, so the caller's document may change or go away while the save
    // runs.
    return QtConcurrent::run(QThreadPool::globalInstance(), [path, document, embedAll] {
        const ProjectFile::Saved saved = ProjectFile::save(path, document, embedAll);
        QVariantList leftOutside;
        // Each picture left outside becomes {name, reason}, its name as TemporaryOrigins gives it
        // for the user.
        for (const ProjectFile::LeftOutside& picture : saved.leftOutside)
            leftOutside.append(QVariantMap{{QStringLiteral("name"), TemporaryOrigins::nameForUser(picture.path)},
                                           {QStringLiteral("reason"), picture.reason}});
        return QVariantMap{{QStringLiteral("path"), QDir::toNativeSeparators(path)},
                           {QStringLiteral("error"), saved.error},
                           {QStringLiteral("leftOutside"), leftOutside}};
    });
}

QFuture<QVariantMap> ProjectJobs::open(const QUrl& fileUrl)
{
    const QString path = QFileInfo(localPathOf(fileUrl)).absoluteFilePath();
    auto folder = std::make_unique<QTemporaryDir>(OwnedTemporaries::locationTemplate());
    // The error still comes as a future, so callers wait the same way in every case; the unusable
    // folder is destroyed when this returns.
    if (!folder->isValid()) {
        const QString reason =
            QCoreApplication::translate("ProjectJobs", "A folder for its frames could not be made: ") +
            folder->errorString();
        return QtConcurrent::run(QThreadPool::globalInstance(), [path, reason] {
            return QVariantMap{{QStringLiteral("path"), QDir::toNativeSeparators(path)},
                               {QStringLiteral("error"), reason}};
        });
    }
    const QString framesFolder = folder->path();
    // Kept for the rest of the run: the opened frames live there.
    mFolders.push_back(std::move(folder));
    return QtConcurrent::run(QThreadPool::globalInstance(), [path, framesFolder] {
        const ProjectFile::Opened opened = ProjectFile::open(path, framesFolder);
        // Told once, in the record the window posts; not again for each tile.
        MissingPictures::remember(opened.missing);
        return QVariantMap{{QStringLiteral("path"), QDir::toNativeSeparators(path)},
                           {QStringLiteral("error"), opened.error},
                           {QStringLiteral("document"), opened.document},
                           {QStringLiteral("missing"), opened.missing}};
    });
}

bool ProjectJobs::isProjectFile(const QUrl& fileUrl)
{
    // A suffix that differs from the extension only in letter case still matches.
    return QFileInfo(localPathOf(fileUrl)).suffix().compare(ProjectFile::extension, Qt::CaseInsensitive) == 0;
}

} // namespace Cellwright
