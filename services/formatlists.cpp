/*
 * Builds the import, still-save and movie-save format lists from what getFIC() and getFFMPEGIC()
 * report, with one shared builder that filters them by a predicate. Each public function keeps its
 * result in a static map. Imports and stills are built on the first call, and movies again
 * whenever the requested bit depth differs from the last one.
 */
#include "services/formatlists.h"

#include "core/keys.h"
#include "formats/ffmpegconverter.h"
#include "formats/freeimageconverter.h"
#include "formats/getfic.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>

namespace Cellwright::FormatLists {

namespace {

using FormatFilter = std::function<bool(const std::shared_ptr<IFileFormat>&)>;

QStringList bitDepths(const IFileFormat& format)
{
    // Depths are listed from deepest to shallowest, so the first entry is the deepest the format
    // reports; a format with no depth flags gets an empty list.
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

QVariantMap supportedFormats(const QString& namesKey, const QString& extKey, const QString& allKey, bool all,
                             const FormatFilter& filter)
{
    // Still formats come first, then the movie converter's, each in its converter's order; `all`
    // goes to both converters unchanged.
    Supported formats = getFIC()->supports(all);
    const Supported movies = getFFMPEGIC()->supports(all);
    formats.insert(formats.end(), movies.begin(), movies.end());

    QStringList names;
    QStringList extensions;
    QVariantMap depths;
    // For example, accepted extensions png and gif give "All Supported Files (*.png *.gif )", with
    // a space before the closing parenthesis.
    QString allSupported =
        QCoreApplication::translate("All Supported Files Import Dialog", "All Supported Files") + QStringLiteral(" (");
    for (const auto& format : formats) {
        if (!filter(format))
            continue;
        names << format->getDialogueName();
        extensions << format->getExt();
        allSupported += QStringLiteral("*.") + format->getExt() + QStringLiteral(" ");
        // Depths are keyed by extension, so a later format with the same extension replaces an
        // earlier one's depths, while both stay in the name and extension lists.
        depths.insert(format->getExt(), bitDepths(*format));
    }
    allSupported += QStringLiteral(")");
    return {{namesKey, names}, {extKey, extensions}, {allKey, allSupported}, {bitDepthKey, depths}};
}

} // namespace

QVariantMap importFormats()
{
    static QVariantMap results;
    // The built map always holds four keys, so it is never empty again and is built only once.
    if (results.isEmpty()) {
        results = supportedFormats(importFileDialogFormats, importFileDialogFormatsExt,
                                   importFileDialogFormatsAllSupported, true, [](const auto&) { return true; });
    }
    return results;
}

QVariantMap stillFormats()
{
    static QVariantMap results;
    if (results.isEmpty()) {
        // Passes false where importFormats() passes true, and keeps only formats that are not
        // movies.
        results = supportedFormats(saveFileDialogFormats, saveFileDialogFormatsExt, importFileDialogFormatsAllSupported,
                                   false, [](const auto& format) { return !format->isMovie(); });
    }
    return results;
}

QVariantMap movieFormats(int bitDepth)
{
    static QVariantMap results;
    // -2 is never asked for, so the first call always builds.
    static int lastBitDepth = -2;
    // Only the latest depth is kept: asking for 32, then 24, then 32 builds three times.
    if (results.isEmpty() || bitDepth != lastBitDepth) {
        results = supportedFormats(saveFileDialogFormats, saveFileDialogFormatsExt, importFileDialogFormatsAllSupported,
                                   false, [bitDepth](const auto& format) {
                                       // At depth 32 only movie formats reporting 32-bit support
                                       // stay; any other depth, -1 included, keeps every movie
                                       // format.
                                       return format->isMovie() && (bitDepth != 32 || format->supports32bit());
                                   });
    }
    lastBitDepth = bitDepth;
    return results;
}

} // namespace Cellwright::FormatLists
