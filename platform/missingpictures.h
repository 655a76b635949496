#pragma once

#include <QString>
#include <QStringList>

namespace Cellwright::MissingPictures {

// Pictures the user has been told are missing, by one record for all of them
// (a project opened without some of its pictures). Their frames show a
// placeholder, and each failure to draw one is not reported again. Any thread.

void remember(const QStringList& localPaths);
bool isKnown(const QString& localPath);

} // namespace Cellwright::MissingPictures
