#include "app/startupfiles.h"

#include "core/keys.h"
#include "services/cw.h"

#include <QFileInfo>

namespace Cellwright {

namespace {

// A file the user named: one that is there (the import tells of one that is
// no picture), or one named like a picture the program imports (the import
// tells that it is missing). Other words, such as a test runner's function
// names, are not files to open.
bool namesAFile(const QFileInfo& file)
{
    static const QStringList importable =
        V1::CW::getInstance()->getOpenFileName().value(importFileDialogFormatsExt).toStringList();
    return file.isFile() || importable.contains(file.suffix(), Qt::CaseInsensitive);
}

} // namespace

StartupFiles startupFiles(const QStringList& arguments)
{
    StartupFiles files;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i).isEmpty() || arguments.at(i).startsWith(QLatin1Char('-')))
            continue;
        const QFileInfo file(arguments.at(i));
        const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
        if (V1::CW::getInstance()->isProjectFile(url)) {
            files.project = url;
            files.pictures.clear();
            return files;
        }
        if (namesAFile(file))
            files.pictures.append(url);
    }
    return files;
}

} // namespace Cellwright
