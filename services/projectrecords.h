#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace Cellwright::ProjectRecords {

// The error records {"title", "description"} of saving and opening projects,
// made from the answers of services/projectjobs.h, for the window and the
// command line alike.

QVariantMap saveFailed(const QVariantMap& saved);
// Empty when every picture that was to go inside the saved project went inside.
QVariantMap picturesLeftOutside(const QVariantMap& saved);
// The records a save posts: its failure, or the pictures it left outside;
// none when all went well.
QVariantList afterSave(const QVariantMap& saved);

QVariantMap openFailed(const QVariantMap& opened);
// Empty when every picture of the opened project was found. `shownName`: how
// the project is named to the user when not by its file (a restored copy).
QVariantMap picturesMissing(const QVariantMap& opened, const QString& shownName = QString());

} // namespace Cellwright::ProjectRecords
