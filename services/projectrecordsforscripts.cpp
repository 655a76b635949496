/*
 * Forwards each call to the ProjectRecords functions, turning an empty `picturesMissing` record
 * into a null QVariant so that scripts can test it as null.
 */
#include "services/projectrecordsforscripts.h"

#include "services/projectrecords.h"

namespace Cellwright {

ProjectRecordsForScripts::ProjectRecordsForScripts(QObject* parent) : QObject(parent) {}

QVariantList ProjectRecordsForScripts::afterSave(const QVariantMap& saved) const
{
    return ProjectRecords::afterSave(saved);
}

QVariant ProjectRecordsForScripts::openFailed(const QVariantMap& opened) const
{
    // A failure record is always full, so it goes out as it is.
    return ProjectRecords::openFailed(opened);
}

QVariant ProjectRecordsForScripts::picturesMissing(const QVariantMap& opened, const QString& shownName) const
{
    const QVariantMap missing = ProjectRecords::picturesMissing(opened, shownName);
    return missing.isEmpty() ? QVariant() : QVariant(missing);
}

} // namespace Cellwright
