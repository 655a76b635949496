/*
 * Copies aside each local source picture that is also one of the export's existing targets, so
 * that the export reads the copy rather than a file it may already have overwritten. The
 * constructor does all the work. It resolves the existing targets to canonical paths. It then
 * walks the sources in order and swaps each matching URL for the URL of a copy in a temporary
 * folder, made on first need. An original shared by several sources is copied once. On the first
 * failure it stops with a message in the problem text, and the sources after it keep their own
 * URLs.
 */
#include "export/replacedsources.h"

#include "platform/ownedtemporaries.h"
#include "platform/temporaryorigins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace Cellwright {

ReplacedSources::ReplacedSources(std::vector<QUrl> sources, const QStringList& targets) : mSources(std::move(sources))
{
    // Only files there already can be both: a new file is no one's source.
    QSet<QString> written;
    for (const QString& target : targets) {
        // canonicalFilePath is empty for a file that does not exist, and it resolves links and
        // relative parts, so two spellings of one file compare equal.
        const QString existing = QFileInfo(target).canonicalFilePath();
        if (!existing.isEmpty())
            written.insert(existing);
    }
    if (written.isEmpty())
        return;

    // A picture shared by several frames (a sheet sliced) is copied once.
    QHash<QString, QUrl> copies;
    for (QUrl& source : mSources) {
        if (!source.isLocalFile())
            continue;
        const QString original = QFileInfo(source.toLocalFile()).canonicalFilePath();
        if (original.isEmpty() || !written.contains(original))
            continue;
        if (const auto copied = copies.constFind(original); copied != copies.constEnd()) {
            source = *copied;
            continue;
        }
        if (!mFolder) {
            mFolder = std::make_unique<QTemporaryDir>(OwnedTemporaries::locationTemplate());
            if (!mFolder->isValid()) {
                mProblem = QCoreApplication::translate("ReplacedSources", "%1 could not be set aside before it is "
                                                                          "replaced: %2")
                               .arg(QDir::toNativeSeparators(original), mFolder->errorString());
                return;
            }
        }
        // The number of copies made so far comes first, so originals with the same file name in
        // different folders stay apart: 0-walk.png, then 1-walk.png.
        const QString copy =
            mFolder->filePath(QString::number(copies.size()) + QStringLiteral("-") + QFileInfo(original).fileName());
        QFile file(original);
        if (!file.copy(copy)) {
            mProblem = QCoreApplication::translate("ReplacedSources", "%1 could not be set aside before it is "
                                                                      "replaced: %2")
                           .arg(QDir::toNativeSeparators(original), file.errorString());
            return;
        }
        TemporaryOrigins::rememberCopy(copy, original);
        const QUrl copyUrl = QUrl::fromLocalFile(copy);
        copies.insert(original, copyUrl);
        source = copyUrl;
    }
}

} // namespace Cellwright
