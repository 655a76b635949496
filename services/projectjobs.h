#pragma once

#include "project/projectfile.h"

#include <QFuture>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace Cellwright {

// Projects saved and opened on the thread pool (project/projectfile.h), for
// the service object's scripts and the command line alike. Each answers with
// a map:
//   "path"         the project's native path
//   "error"        empty on success, else the reason in plain words
//   "document"     (opening) the document in the frame model's form
//   "missing"      (opening) pictures that could not be found or read
//   "leftOutside"  (saving) pictures that did not go inside the project:
//                  [{"name": as the user knows it, "reason": short words}]
// The error records made from these answers are services/projectrecords.h's.
class ProjectJobs
{
public:
    ProjectJobs();
    ~ProjectJobs();
    ProjectJobs(const ProjectJobs&) = delete;
    ProjectJobs& operator=(const ProjectJobs&) = delete;

    // `document` is as ProjectFile::save takes it.
    static QFuture<QVariantMap> save(const QUrl& fileUrl, const ProjectFile::Document& document, bool embedAll);
    // The pictures stored inside the project are taken out into a folder
    // that lives as long as this object.
    QFuture<QVariantMap> open(const QUrl& fileUrl);
    // Whether a URL or path names a project file by its extension.
    static bool isProjectFile(const QUrl& fileUrl);

private:
    std::vector<std::unique_ptr<QTemporaryDir>> mFolders;
};

} // namespace Cellwright
