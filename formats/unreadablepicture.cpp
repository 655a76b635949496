/*
 * Explains why a picture file gives no picture. It checks in order: a problem found when the file
 * was opened, then a picture too large to open whose size the library can still read, and
 * otherwise a damaged or unknown file.
 */
#include "formats/unreadablepicture.h"

#include "formats/bitmapdecoding.h"
#include "formats/inputfile.h"
#include "platform/temporaryorigins.h"

#include <QCoreApplication>

namespace Cellwright {

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

QString refusedPictureReason(const QString& path, const InputFile& file)
{
    switch (file.problem()) {
    case InputFile::Problem::None:
        // An empty string means the file opened, and unreadablePictureReason relies on this to
        // move on to its own checks.
        return {};
    case InputFile::Problem::Folder:
        return translated("It is a folder, not a picture.");
    case InputFile::Problem::NotRegular:
        return translated("It is not a picture file but %1.").arg(file.specialKind());
    case InputFile::Problem::Missing:
        // The user's own file may well be there: what is gone is the frame
        // the program extracted or copied from it.
        if (TemporaryOrigins::isTemporaryCopy(path))
            return translated("The program's copy of it is gone; import the file again.");
        return file.reason();
    default:
        return file.reason();
    }
}

QString unreadablePictureReason(const QString& path)
{
    // A fresh InputFile is opened here, so the answer reflects the file as it is at this call.
    const QString refused = refusedPictureReason(path, InputFile(path));
    if (!refused.isEmpty())
        return refused;
    unsigned width = 0;
    unsigned height = 0;
    // Width and height start at 0 and are used only when the read succeeds, so a failed read
    // leaves no stale size.
    if (readLibraryPictureSize(path, width, height) && isOversized(width, height))
        return translated("The picture is too large to open (%1 x %2 pixels).").arg(width).arg(height);
    return translated("The file is damaged or is not a picture this program can read.");
}

} // namespace Cellwright
