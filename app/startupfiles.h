#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

namespace Cellwright {

// What the window opens at start from the files named on its command line
// ("cellwright walk.cellwright", or a file manager's "Open with" on pictures):
// the first project, if one is named; otherwise every other file, imported
// into the new document in the order given (a file that cannot be imported
// is reported by the import, as one the user chose). A word that names no
// file and not a picture is left alone.
struct StartupFiles
{
    QUrl project;
    QList<QUrl> pictures;
};

// `arguments` as the application has them, the program's own name first and
// Qt's options already taken out; anything else starting with '-' is skipped.
StartupFiles startupFiles(const QStringList& arguments);

} // namespace Cellwright
