#include "document/frametrimming.h"

#include "document/imagetilemodel.h"
#include "document/undohistory.h"
#include "scene/picturemeasure.h"
#include "scene/qdeadspace.h"

#include <QCoreApplication>
#include <QHash>

#include <vector>

namespace Cellwright::FrameTrimming {

namespace {

const QString trimRectField = QStringLiteral("imageTrimRect");

// Frames added a moment ago wait for their tiles to measure their pictures,
// which happens on the thread pool, and only for tiles on screen. Trimming one
// of them would trim its 1 x 1 placeholder, and the size arriving afterwards
// would put back the whole picture's rectangles over the trim: they are
// measured here first, as their tiles would. A picture that cannot be
// measured keeps its placeholder, as the trimming service keeps its frame.
void measureWaitingFrames(ImageTileModel& frames)
{
    QHash<QString, PictureMeasure> measured;
    for (int i = 0; i < frames.count(); ++i) {
        if (!frames.waitsForImageSize(i))
            continue;
        const QString source = frames.frameAt(i).source;
        auto found = measured.find(source);
        if (found == measured.end())
            found = measured.insert(source, measurePicture(source));
        const PictureMeasure& measure = found.value();
        if (measure.failure.isEmpty() && measure.size.width() > 0 && measure.size.height() > 0)
            frames.updateImageSize(i, QVariant(QSizeF(measure.size)));
    }
}

// Whether a rectangle differs from a frame's, part by part and exactly.
bool differs(const QRectF& current, const QRect& wanted)
{
    return current.x() != wanted.x() || current.y() != wanted.y() || current.width() != wanted.width() ||
           current.height() != wanted.height();
}

} // namespace

void trimFrames(ImageTileModel& frames, UndoHistory* undo, bool perFrame)
{
    if (frames.count() == 0)
        return;
    measureWaitingFrames(frames);
    std::vector<QDeadSpace::FrameArea> areas;
    areas.reserve(size_t(frames.count()));
    for (const FrameRecord& frame : frames.frames())
        areas.push_back({QUrl::fromUserInput(frame.source), frame.sheetRect.toRect()});
    const std::vector<QRect> rects = perFrame ? QDeadSpace::contentRects(areas) : QDeadSpace::sharedContentRects(areas);
    // The trimming service reports its own failures.
    if (rects.size() != areas.size())
        return;
    bool anyDiffers = false;
    for (int i = 0; i < frames.count() && !anyDiffers; ++i)
        anyDiffers = differs(frames.frameAt(i).trimRect, rects[size_t(i)]);
    // Nothing to trim: no step in the undo history that changes nothing.
    if (!frames.powerOftwo() && !frames.overideLargestFrameSize() && !anyDiffers)
        return;
    if (undo)
        undo->beginGroup(QCoreApplication::translate("FrameTrimming", "Trim Frames"));
    frames.setPowerOftwoValue(false);
    frames.setOverideLargestFrameSize(false);
    std::vector<int> indexes;
    std::vector<QRectF> trimmed;
    indexes.reserve(rects.size());
    trimmed.reserve(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        indexes.push_back(int(i));
        trimmed.push_back(QRectF(rects[i]));
    }
    // One command for every frame: its cost grows with the frames it touches.
    frames.setRects(indexes, trimmed, trimRectField);
    if (undo)
        undo->closeGroup();
}

} // namespace Cellwright::FrameTrimming
