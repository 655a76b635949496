// The format lists file dialogs, export dialogs and drag-and-drop work from
// (services/formatlists.h), and the save dialogs.
#include "services/cw.h"

#include "core/keys.h"
#include "services/formatlists.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSet>

namespace Cellwright::V1 {

QVariantMap CW::getOpenFileName()
{
    return FormatLists::importFormats();
}

QVariantMap CW::getSaveFileName()
{
    return FormatLists::stillFormats();
}

QVariantMap CW::getSaveMovieFileNamesFilters(int bitDepth)
{
    return FormatLists::movieFormats(bitDepth);
}

QStringList CW::getImportDialogFilter()
{
    // Built on the first call and then kept: the "All Supported Files" entry comes first, then one
    // entry per import format. importFormats() also keeps its first result.
    static QStringList dialogFilter;
    if (dialogFilter.isEmpty()) {
        const QVariantMap open = getOpenFileName();
        dialogFilter = open.value(importFileDialogFormats).toStringList();
        dialogFilter.prepend(open.value(importFileDialogFormatsAllSupported).toString());
    }
    return dialogFilter;
}

QVariantList CW::isURLsSupported(QList<QUrl> urls)
{
    static QSet<QString> supportedFileExt;
    if (supportedFileExt.isEmpty()) {
        for (const QString& extension : getOpenFileName().value(importFileDialogFormatsExt).toStringList())
            supportedFileExt.insert(extension);
    }
    QVariantList supported;
    for (const QUrl& url : urls) {
        const QStringList parts = url.toLocalFile().split(QLatin1Char('.'));
        if (parts.size() < 2)
            continue;
        if (supportedFileExt.contains(parts.last().toLower()) || isAnimationFileType(url))
            supported.append(url.toString());
    }
    return supported;
}

QString CW::saveFileFromDialog(const QString& initialPath, const QString& filter)
{
    const QString chosen = QFileDialog::getSaveFileName(nullptr, tr("Save File"), initialPath, filter);
    // A chosen file's folder becomes the remembered save folder; a cancelled dialog returns an
    // empty string and leaves that folder alone.
    if (!chosen.isEmpty())
        setLastSavePath(QFileInfo(chosen).absolutePath());
    return chosen;
}

QString CW::getSaveFileNameFromDialog(std::optional<QString> filter, QString defaultName)
{
    return saveFileFromDialog(getLastSavePath() + QDir::separator() + defaultName, filter.value_or(QString()));
}

QString CW::getMovieFileName()
{
    // A depth of -1 is never 32, so every movie format is offered.
    const QStringList names = getSaveMovieFileNamesFilters(-1).value(saveFileDialogFormats).toStringList();
    return saveFileFromDialog(getLastSavePath() + QDir::separator() + tr("/UntitledMovie"),
                              names.join(QStringLiteral(";;")));
}

QUrl CW::openSaveFileDilaog()
{
    // A cancelled dialog gives an empty path, which becomes an empty URL.
    return QUrl::fromLocalFile(getMovieFileName());
}

} // namespace Cellwright::V1
