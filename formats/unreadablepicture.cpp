#include "formats/unreadablepicture.h"

#include "formats/bitmapdecoding.h"
#include "platform/temporaryorigins.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Cellwright {

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

QString unreadablePictureReason(const QString& path)
{
    const QFileInfo file(path);
    if (file.isDir())
        return translated("It is a folder, not a picture.");
    if (!file.isFile()) {
        // The user's own file may well be there: what is gone is the frame
        // the program extracted or copied from it.
        return TemporaryOrigins::isTemporaryCopy(path)
                   ? translated("The program's copy of it is gone; import the file again.")
                   : translated("The file does not exist.");
    }
    if (file.size() == 0)
        return translated("The file is empty.");
    unsigned width = 0;
    unsigned height = 0;
    if (readLibraryPictureSize(file.filePath(), width, height) && isOversized(width, height))
        return translated("The picture is too large to open (%1 x %2 pixels).").arg(width).arg(height);
    return translated("The file is damaged or is not a picture this program can read.");
}

} // namespace Cellwright
