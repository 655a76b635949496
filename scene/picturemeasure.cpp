/*
 * Finds each frame picture's size, first from the header reader and otherwise by decoding through
 * the picture cache; any other outcome leaves a reason for the user. The batch form measures the
 * first half of the ids on a pool thread and the rest here, then joins them in order.
 */
#include "scene/picturemeasure.h"

#include "formats/bitmapdecoding.h"
#include "formats/unreadablepicture.h"
#include "scene/picturecache.h"

#include <QFileInfo>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>

namespace Cellwright {

PictureMeasure measurePicture(const QString& id)
{
    PictureMeasure measure;
    const QFileInfo file(QUrl::fromUserInput(id).toLocalFile());
    unsigned width = 0;
    unsigned height = 0;
    // A header size that is oversized skips the decode and goes straight to the failure reason.
    if (file.isFile() && file.size() > 0 && readLibraryPictureSize(file.filePath(), width, height)) {
        if (!isOversized(width, height)) {
            measure.size = QSize(static_cast<int>(width), static_cast<int>(height));
            return measure;
        }
    } else if (file.isFile() && file.size() > 0) {
        const QSize decoded = PictureCache::pictureSize(id);
        // isValid rejects the (-1, -1) of no picture; isEmpty rejects a zero side.
        if (decoded.isValid() && !decoded.isEmpty()) {
            measure.size = decoded;
            return measure;
        }
    }
    measure.failure = unreadablePictureReason(file.filePath());
    return measure;
}

namespace {

std::vector<PictureMeasure> measureRange(const QStringList& ids, int from, int to)
{
    std::vector<PictureMeasure> measures;
    measures.reserve(size_t(to - from));
    for (int i = from; i < to; ++i)
        measures.push_back(measurePicture(ids.at(i)));
    return measures;
}

} // namespace

std::vector<PictureMeasure> measurePictures(const QStringList& ids, QThreadPool* pool)
{
    // For example, 5 ids give half 2: the pool measures ids 0 and 1, this thread ids 2 to 4, and
    // the pool's results go in front.
    const int half = ids.size() / 2;
    QFuture<std::vector<PictureMeasure>> first =
        QtConcurrent::run(pool ? pool : QThreadPool::globalInstance(), measureRange, ids, 0, half);
    std::vector<PictureMeasure> measures = measureRange(ids, half, ids.size());
    std::vector<PictureMeasure> firstHalf = first.result();
    measures.insert(measures.begin(), std::make_move_iterator(firstHalf.begin()),
                    std::make_move_iterator(firstHalf.end()));
    return measures;
}

} // namespace Cellwright
