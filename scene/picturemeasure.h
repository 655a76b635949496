#pragma once

#include <QSize>
#include <QString>

namespace Cellwright {

// What an import needs to know of a frame's picture before any tile draws it:
// its size, or why it cannot be shown. PNG, JPEG and WebP sizes come from the
// header alone; other pictures are decoded through the image provider, whose
// cache then already holds them for their tiles.
struct PictureMeasure
{
    QSize size;
    // Empty when the size is known; otherwise a sentence for the user.
    QString failure;
};

// `id` is an image provider id: the text of a local file URL. Any thread.
PictureMeasure measurePicture(const QString& id);

} // namespace Cellwright
