/*
 * Builds {"title", "description"} records from the answer maps of the project save and open jobs,
 * reading their "path", "error", "leftOutside" and "missing" keys, and treating a missing key as
 * empty. Every text goes through Qt's translation, with %n plural forms where pictures are
 * counted. The records that may have nothing to report come back as empty maps, and `afterSave`
 * chooses between the failure and the left-outside record.
 */
#include "services/projectrecords.h"

#include <QCoreApplication>
#include <QStringList>

namespace Cellwright::ProjectRecords {

namespace {

QString translated(const char* text)
{
    // Every text here is looked up under this one translation context.
    return QCoreApplication::translate("ProjectRecords", text);
}

QVariantMap record(const QString& title, const QString& description)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("description"), description}};
}

QString pathOf(const QVariantMap& answer)
{
    return answer.value(QStringLiteral("path")).toString();
}

QString errorOf(const QVariantMap& answer)
{
    return answer.value(QStringLiteral("error")).toString();
}

} // namespace

QVariantMap saveFailed(const QVariantMap& saved)
{
    return record(translated("Save Project"),
                  translated("Could not save %1: %2").arg(pathOf(saved), errorOf(saved)));
}

QVariantMap picturesLeftOutside(const QVariantMap& saved)
{
    const QVariantList left = saved.value(QStringLiteral("leftOutside")).toList();
    if (left.isEmpty())
        return {};
    QStringList named;
    for (const QVariant& picture : left) {
        const QVariantMap parts = picture.toMap();
        // Each picture reads "name (reason)", and the list is joined with ", ", e.g. "x.png (r1),
        // y.png (r2)".
        named << parts.value(QStringLiteral("name")).toString() + QStringLiteral(" (") +
                     parts.value(QStringLiteral("reason")).toString() + QStringLiteral(")");
    }
    // %n takes the count of pictures, then %1 is the project's path and %2 the joined list.
    return record(translated("Save Project"),
                  QCoreApplication::translate("ProjectRecords",
                                              "%n picture(s) could not be put inside the project %1: %2. Their "
                                              "frames name the files where they are.",
                                              "", left.size())
                      .arg(pathOf(saved), named.join(QStringLiteral(", "))));
}

QVariantList afterSave(const QVariantMap& saved)
{
    // A failed save reports only its failure; its "leftOutside" is not looked at.
    if (!errorOf(saved).isEmpty())
        return {saveFailed(saved)};
    const QVariantMap outside = picturesLeftOutside(saved);
    return outside.isEmpty() ? QVariantList() : QVariantList{outside};
}

QVariantMap openFailed(const QVariantMap& opened)
{
    return record(translated("Open Project"),
                  translated("Could not open %1: %2").arg(pathOf(opened), errorOf(opened)));
}

QVariantMap picturesMissing(const QVariantMap& opened, const QString& shownName)
{
    const QStringList missing = opened.value(QStringLiteral("missing")).toStringList();
    if (missing.isEmpty())
        return {};
    // A given `shownName` replaces the path; the missing pictures follow the colon, one per line.
    return record(translated("Open Project"),
                  QCoreApplication::translate("ProjectRecords",
                                              "%n picture(s) of %1 could not be found or read; their frames are "
                                              "kept and show where each picture was:\n%2",
                                              "", missing.size())
                      .arg(shownName.isEmpty() ? pathOf(opened) : shownName, missing.join(QLatin1Char('\n'))));
}

} // namespace Cellwright::ProjectRecords
