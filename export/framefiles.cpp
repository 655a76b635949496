#include "export/framefiles.h"

#include "core/keys.h"
#include "export/exportrecord.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace Cellwright {

QString FrameFiles::fileName(const QString& prefix, long long number, int width, const QString& ext)
{
    // QString::arg pads to at least the width and never cuts; a negative
    // width would pad on the right, which would change the number.
    const int digits = std::clamp(width, 0, kWidestNumber);
    return prefix + QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0')) + Dot + ext;
}

std::optional<int> FrameFiles::numberWidthOf(const ExportRecord& record)
{
    const QVariant value = record.values().value(numberWidthKey);
    if (!value.isValid() || value.isNull())
        return 0;
    // Scripts hand numbers over as doubles; "3" as text is read too.
    bool ok = false;
    const double width = value.toDouble(&ok);
    if (!ok || width != std::floor(width) || width < 0 || width > kWidestNumber)
        return std::nullopt;
    return int(width);
}

QString FrameFiles::folderOf(const ExportRecord& record, const std::optional<QUrl>& folderUrl)
{
    const QUrl url = folderUrl ? *folderUrl : QUrl::fromUserInput(record.text(saveFolderPathKey));
    return QDir::toNativeSeparators(url.toLocalFile());
}

FrameFiles::FrameFiles(const ExportRecord& record, const QString& folderPath)
{
    // Without a folder the names would land in the root folder.
    const std::optional<int> width = numberWidthOf(record);
    if (folderPath.isEmpty() || !QFileInfo(folderPath).isDir() || !width)
        return;
    const QString prefix = record.text(frameNameKey);
    const QString ext = record.text(fileExtKey);
    const long long count = record.frameRange().count();
    for (long long n = 0; n < count; ++n)
        mPaths << folderPath + QDir::separator() + fileName(prefix, n, *width, ext);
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
