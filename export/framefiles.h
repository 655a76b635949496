#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace Cellwright {

class ExportRecord;

// The numbered files a frames export writes: in its folder, the prefix
// ("frameName"), the frame's position within the exported range counted from
// 0, "." and the extension ("fileExt"). The number is padded with zeros to the
// record's "numberWidth" digits when it has one. The export, the question the
// window asks before it ("Replace N existing files?") and the command line all
// name the files here.
class FrameFiles
{
public:
    // The widths a frame number can be padded to; 0 leaves numbers as they are.
    static constexpr int kWidestNumber = 6;
    static constexpr int kNarrowestPaddedNumber = 2;

    // One frame file's name: prefix7.png, or prefix007.png at width 3. A
    // number wider than `width` is written whole.
    static QString fileName(const QString& prefix, long long number, int width, const QString& ext);

    // The record's "numberWidth": 0 when it has none (as records made before
    // there was a choice) or asks for none, up to kWidestNumber; no value
    // when it holds anything else, which an export refuses.
    static std::optional<int> numberWidthOf(const ExportRecord& record);

    // The export's folder as a native path: `folderUrl` when given, otherwise
    // the record's "saveFolderPath" (the text of a URL).
    static QString folderOf(const ExportRecord& record, const std::optional<QUrl>& folderUrl = std::nullopt);

    // No files when `folderPath` is not an existing folder or the record's
    // number width is not one.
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
