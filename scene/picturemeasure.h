#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class QThreadPool;

namespace Cellwright {

// What an import needs to know of a frame's picture before any tile draws it:
// its size, or why it cannot be shown. PNG, JPEG and WebP sizes come from the
// header alone; other pictures are decoded through the picture cache
// (scene/picturecache.h), which then already holds them for their tiles.
struct PictureMeasure
{
    QSize size;
    // Empty when the size is known; otherwise a sentence for the user.
    QString failure;
};

// `id` is an image provider id: the text of a local file URL. Any thread.
PictureMeasure measurePicture(const QString& id);

// The pictures of `ids` measured in their order, half of them on a thread of
// `pool` (the global one when none is given): headers are cheap, but pictures
// read through a decoder take long enough to share. Any thread.
std::vector<PictureMeasure> measurePictures(const QStringList& ids, QThreadPool* pool = nullptr);

} // namespace Cellwright
