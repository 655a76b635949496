#include "scene/picturemeasure.h"

#include "formats/bitmapdecoding.h"
#include "formats/unreadablepicture.h"
#include "scene/imageprovider.h"

#include <QFileInfo>
#include <QUrl>

namespace Cellwright {

PictureMeasure measurePicture(const QString& id)
{
    PictureMeasure measure;
    const QFileInfo file(QUrl::fromUserInput(id).toLocalFile());
    unsigned width = 0;
    unsigned height = 0;
    if (file.isFile() && file.size() > 0 && readLibraryPictureSize(file.filePath(), width, height)) {
        if (!isOversized(width, height)) {
            measure.size = QSize(static_cast<int>(width), static_cast<int>(height));
            return measure;
        }
    } else if (file.isFile() && file.size() > 0) {
        const QSize decoded = getImageProvider()->CWImageSize(id);
        if (decoded.isValid() && !decoded.isEmpty()) {
            measure.size = decoded;
            return measure;
        }
    }
    measure.failure = unreadablePictureReason(file.filePath());
    return measure;
}

} // namespace Cellwright
