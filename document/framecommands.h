#pragma once

#include "document/framerecord.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace Cellwright {

class ImageTileModel;
class UndoCommand;

// The document's edits as undo commands. Each performs its edit on redo and
// takes it back on undo, through the model's raw edits, and costs what the
// frames it touches cost. A command holds on to its model weakly: one whose
// model is gone does nothing.
namespace FrameCommands {

// One frame, at `index` or appended when that is not inside the document.
std::unique_ptr<UndoCommand> add(ImageTileModel& model, FrameRecord frame, int index);

// Frames inserted together at `index` (appended when that is not inside the
// document), given by `makeFrames` each time the command is performed.
// Undoing an insertion that leaves the document empty also takes its columns
// when `emptiedHasNoColumns`, as removing the frames would.
std::unique_ptr<UndoCommand> insert(ImageTileModel& model, const QString& text, bool emptiedHasNoColumns,
                                    std::function<std::vector<FrameRecord>()> makeFrames, int index);

// The frames at `indexes` (ascending, each once, all inside the document),
// removed run by run from the last.
std::unique_ptr<UndoCommand> remove(ImageTileModel& model, const std::vector<int>& indexes);

std::unique_ptr<UndoCommand> setColumns(ImageTileModel& model, int columns);

// One rectangle field of several frames: for each, where it is, the value it
// had, and the value asked for (a -1 part keeps what the frame has then).
struct RectChange
{
    int index;
    QRectF before;
    QRectF wanted;
};
std::unique_ptr<UndoCommand> setRects(ImageTileModel& model, const QString& field, std::vector<RectChange> changes);

} // namespace FrameCommands

} // namespace Cellwright
