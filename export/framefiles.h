#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace Cellwright {

class ExportRecord;

// The numbered files a frames export writes: in its folder, the prefix
// ("frameName"), the frame's position within the exported range counted from
// 0, "." and the extension ("fileExt"). The export and the question the
// window asks before it ("Replace N existing files?") both name the files here.
class FrameFiles
{
public:
    // The export's folder as a native path: `folderUrl` when given, otherwise
    // the record's "saveFolderPath" (the text of a URL).
    static QString folderOf(const ExportRecord& record, const std::optional<QUrl>& folderUrl = std::nullopt);

    // No files when `folderPath` is not an existing folder.
    FrameFiles(const ExportRecord& record, const QString& folderPath);

    const QStringList& paths() const { return mPaths; }

    // The names among them that something in the folder has already.
    struct Taken
    {
        // Every taken name, in frame order.
        QStringList names;
        // The taken names that are not plain files: folders, links (even to
        // files) and special files, which an export never replaces.
        QStringList notReplaceable;
    };
    Taken taken() const;

private:
    QStringList mPaths;
};

} // namespace Cellwright
