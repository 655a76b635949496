#include "scene/picturemeasure.h"

#include "formats/bitmapdecoding.h"
#include "scene/imageprovider.h"

#include <QFileInfo>
#include <QObject>
#include <QUrl>

namespace Cellwright {

PictureMeasure measurePicture(const QString& id)
{
    PictureMeasure measure;
    const QFileInfo file(QUrl::fromUserInput(id).toLocalFile());
    if (!file.isFile()) {
        measure.failure = QObject::tr("The file does not exist.");
        return measure;
    }
    if (file.size() == 0) {
        measure.failure = QObject::tr("The file is empty.");
        return measure;
    }
    unsigned width = 0;
    unsigned height = 0;
    if (readLibraryPictureSize(file.filePath(), width, height)) {
        if (isOversized(width, height))
            measure.failure = QObject::tr("The picture is too large to open (%1 x %2 pixels).").arg(width).arg(height);
        else
            measure.size = QSize(static_cast<int>(width), static_cast<int>(height));
        return measure;
    }
    const QSize decoded = getImageProvider()->CWImageSize(id);
    if (decoded.isValid() && !decoded.isEmpty())
        measure.size = decoded;
    else
        measure.failure = QObject::tr("The file is damaged or is not a picture this program can read.");
    return measure;
}

} // namespace Cellwright
