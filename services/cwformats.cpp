// The format lists file dialogs, export dialogs and drag-and-drop work from,
// built from what the two converters report.
#include "services/cw.h"

#include "core/keys.h"
#include "formats/ffmpegconverter.h"
#include "formats/freeimageconverter.h"
#include "formats/getfic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSet>

#include <functional>

namespace Cellwright::V1 {

namespace {

using FormatFilter = std::function<bool(const std::shared_ptr<IFileFormat>&)>;

QStringList bitDepths(const IFileFormat& format)
{
    QStringList depths;
    if (format.supports32bit())
        depths << QStringLiteral("32");
    if (format.supports24bit())
        depths << QStringLiteral("24");
    if (format.supports16bit())
        depths << QStringLiteral("16");
    if (format.supports8bit())
        depths << QStringLiteral("8");
    if (format.supports1bit())
        depths << QStringLiteral("1");
    return depths;
}

// Still-image formats first, then movie formats, each in its converter's order.
QVariantMap getSupportFormats(const QString& namesKey, const QString& extKey, const QString& allKey, bool all,
                              const FormatFilter& filter)
{
    Supported formats = getFIC()->supports(all);
    const Supported movies = getFFMPEGIC()->supports(all);
    formats.insert(formats.end(), movies.begin(), movies.end());

    QStringList names;
    QStringList extensions;
    QVariantMap depths;
    QString allSupported =
        QCoreApplication::translate("All Supported Files Import Dialog", "All Supported Files") + QStringLiteral(" (");
    for (const auto& format : formats) {
        if (!filter(format))
            continue;
        names << format->getDialogueName();
        extensions << format->getExt();
        allSupported += QStringLiteral("*.") + format->getExt() + QStringLiteral(" ");
        depths.insert(format->getExt(), bitDepths(*format));
    }
    allSupported += QStringLiteral(")");
    return {{namesKey, names}, {extKey, extensions}, {allKey, allSupported}, {bitDepthKey, depths}};
}

} // namespace

QVariantMap CW::getOpenFileName()
{
    static QVariantMap results;
    if (results.isEmpty()) {
        results = getSupportFormats(importFileDialogFormats, importFileDialogFormatsExt,
                                    importFileDialogFormatsAllSupported, true, [](const auto&) { return true; });
    }
    return results;
}

QVariantMap CW::getSaveFileName()
{
    static QVariantMap results;
    if (results.isEmpty()) {
        results = getSupportFormats(saveFileDialogFormats, saveFileDialogFormatsExt,
                                    importFileDialogFormatsAllSupported, false,
                                    [](const auto& format) { return !format->isMovie(); });
    }
    return results;
}

QVariantMap CW::getSaveMovieFileNamesFilters(int bitDepth)
{
    static QVariantMap results;
    static int lastBitDepth = -2;
    if (results.isEmpty() || bitDepth != lastBitDepth) {
        results = getSupportFormats(saveFileDialogFormats, saveFileDialogFormatsExt,
                                    importFileDialogFormatsAllSupported, false, [bitDepth](const auto& format) {
                                        return format->isMovie() && (bitDepth != 32 || format->supports32bit());
                                    });
    }
    lastBitDepth = bitDepth;
    return results;
}

QStringList CW::getImportDialogFilter()
{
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
    const QStringList names = getSaveMovieFileNamesFilters(-1).value(saveFileDialogFormats).toStringList();
    return saveFileFromDialog(getLastSavePath() + QDir::separator() + tr("/UntitledMovie"),
                              names.join(QStringLiteral(";;")));
}

QUrl CW::openSaveFileDilaog()
{
    return QUrl::fromLocalFile(getMovieFileName());
}

} // namespace Cellwright::V1
