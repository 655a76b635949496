#include "export/framefiles.h"

#include "app/keys.h"
#include "export/exportrecord.h"

#include <QDir>
#include <QFileInfo>

namespace Cellwright {

QString FrameFiles::folderOf(const ExportRecord& record, const std::optional<QUrl>& folderUrl)
{
    const QUrl url = folderUrl ? *folderUrl : QUrl::fromUserInput(record.text(saveFolderPathKey));
    return QDir::toNativeSeparators(url.toLocalFile());
}

FrameFiles::FrameFiles(const ExportRecord& record, const QString& folderPath)
{
    // Without a folder the names would land in the root folder.
    if (folderPath.isEmpty() || !QFileInfo(folderPath).isDir())
        return;
    const QString prefix = record.text(frameNameKey);
    const QString ext = record.text(fileExtKey);
    const long long count = record.frameRange().count();
    for (long long n = 0; n < count; ++n)
        mPaths << folderPath + QDir::separator() + prefix + QString::number(n) + Dot + ext;
}

FrameFiles::Taken FrameFiles::taken() const
{
    Taken taken;
    for (const QString& path : mPaths) {
        const QFileInfo entry(path);
        // A link counts even when it leads nowhere: a rename would replace it.
        if (!entry.exists() && !entry.isSymLink())
            continue;
        taken.names << entry.fileName();
        // isFile() follows links, so a link to a file is caught by isSymLink().
        if (entry.isSymLink() || !entry.isFile())
            taken.notReplaceable << entry.fileName();
    }
    return taken;
}

} // namespace Cellwright
