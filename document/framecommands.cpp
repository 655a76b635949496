/*
 * Each command changes the model only through its raw edits, wrapped between beginBatch and
 * endBatch. On redo a command records where it acted (mPlacedAt, mPlaced, mRemoved, mLeftEmpty).
 * On undo it checks those records against the model's current count and does nothing when they no
 * longer fit. The functions at the end build the commands; remove() first groups its ascending
 * indexes into contiguous runs.
 */
#include "document/framecommands.h"

#include "document/imagetilemodel.h"
#include "document/undostack.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace Cellwright::FrameCommands {

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("ImageTileModel", text);
}

// The model is held through a QPointer, which turns null when the model is destroyed, so every
// redo and undo below then returns at once.
class ModelCommand : public UndoCommand
{
public:
    ModelCommand(ImageTileModel& model, const QString& text) : UndoCommand(text), mModel(&model) {}

protected:
    QPointer<ImageTileModel> mModel;
};

class AddCommand : public ModelCommand
{
public:
    AddCommand(ImageTileModel& model, FrameRecord frame, int index)
        : ModelCommand(model, translated("Add")), mFrame(std::move(frame)), mIndex(index)
    {}

    void redo() override
    {
        if (!mModel)
            return;
        // An index outside the document appends: with 3 frames, index 5 or -1 places at 3, while
        // index 1 places at 1. The actual place is kept for undo.
        mPlacedAt = mIndex >= 0 && mIndex < mModel->count() ? mIndex : mModel->count();
        mModel->beginBatch();
        mModel->placeFrames(mPlacedAt, {mFrame});
        mModel->ensureColumns();
        mModel->endBatch();
    }

    void undo() override
    {
        // Undo takes only the frame at the recorded place; if redo never ran, or the document has
        // shrunk below that place, it does nothing.
        if (mModel && mPlacedAt >= 0 && mPlacedAt < mModel->count())
            mModel->takeFrames(mPlacedAt, 1);
    }

private:
    FrameRecord mFrame;
    int mIndex;
    int mPlacedAt = -1;
};

class InsertCommand : public ModelCommand
{
public:
    InsertCommand(ImageTileModel& model, const QString& text, bool emptiedHasNoColumns,
                  std::function<std::vector<FrameRecord>()> makeFrames, int index)
        : ModelCommand(model, text), mEmptiedHasNoColumns(emptiedHasNoColumns), mMakeFrames(std::move(makeFrames)),
          mIndex(index)
    {}

    void redo() override
    {
        if (!mModel)
            return;
        // The frames are made anew on every redo, so the command holds only the factory; their
        // count is taken before they are moved into the model.
        std::vector<FrameRecord> frames = mMakeFrames();
        mPlacedAt = mIndex >= 0 && mIndex < mModel->count() ? mIndex : mModel->count();
        mPlaced = int(frames.size());
        mModel->beginBatch();
        mModel->placeFrames(mPlacedAt, std::move(frames));
        mModel->ensureColumns();
        mModel->endBatch();
    }

    void undo() override
    {
        // Undo leaves the model alone when the placed range no longer fits: with 10 frames, 3
        // frames placed at 8 are not taken.
        if (!mModel || mPlacedAt < 0 || mPlacedAt + mPlaced > mModel->count())
            return;
        mModel->beginBatch();
        if (mEmptiedHasNoColumns && mPlaced == mModel->count())
            mModel->setColumnsValue(0);
        mModel->takeFrames(mPlacedAt, mPlaced);
        mModel->endBatch();
    }

private:
    bool mEmptiedHasNoColumns;
    std::function<std::vector<FrameRecord>()> mMakeFrames;
    int mIndex;
    int mPlacedAt = -1;
    int mPlaced = 0;
};

class RemoveCommand : public ModelCommand
{
    // A removal of more runs than this starts the views afresh instead of
    // telling them of every run, each of which they lay out again.
    static constexpr size_t kMostRunsOneByOne = 32;

public:
    // A contiguous stretch of removed frames: its first index in the document as it was before any
    // removal, and copies of its frames for undo.
    struct Run
    {
        int start;
        std::vector<FrameRecord> saved;
    };

    // The column count is read when the command is made; undo restores it only when the removal
    // emptied the document.
    RemoveCommand(ImageTileModel& model, std::vector<Run> runs)
        : ModelCommand(model, translated("Remove")), mRuns(std::move(runs)), mColumnsWhenRecorded(model.columns())
    {}

    void redo() override
    {
        if (!mModel)
            return;
        // The runs are ascending, so the last run reaches furthest; if it no longer fits, nothing
        // is removed and mRemoved stops undo from putting frames back. At least one run is
        // expected, since back() is read.
        const Run& last = mRuns.back();
        mRemoved = last.start + int(last.saved.size()) <= mModel->count();
        if (!mRemoved)
            return;
        size_t total = 0;
        for (const Run& run : mRuns)
            total += run.saved.size();
        // Checks whether every frame goes: with 5 frames and runs of 2 and 3, total is 5, so the
        // columns are set to 0 in the same batch.
        mLeftEmpty = size_t(mModel->count()) == total;
        mModel->beginBatch();
        if (mLeftEmpty)
            mModel->setColumnsValue(0);
        // Past 32 runs, the kept frames are gathered in one pass and swapped in whole. With 10
        // frames and runs (2, two frames) and (7, one frame), frames 0-1, 4-6 and 8-9 are kept.
        if (mRuns.size() > kMostRunsOneByOne) {
            std::vector<FrameRecord> kept;
            kept.reserve(size_t(mModel->count()) - total);
            const std::vector<FrameRecord>& frames = mModel->frames();
            size_t next = 0;
            for (const Run& run : mRuns) {
                kept.insert(kept.end(), frames.begin() + long(next), frames.begin() + run.start);
                next = size_t(run.start) + run.saved.size();
            }
            kept.insert(kept.end(), frames.begin() + long(next), frames.end());
            mModel->replaceAllFrames(std::move(kept));
        } else {
            // The runs go from the last backwards, so each start, recorded before any removal,
            // still points at its own frames.
            for (auto run = mRuns.rbegin(); run != mRuns.rend(); ++run)
                mModel->takeFrames(run->start, int(run->saved.size()));
        }
        mModel->endBatch();
    }

    void undo() override
    {
        if (!mModel || !mRemoved)
            return;
        mModel->beginBatch();
        if (mLeftEmpty)
            mModel->setColumnsValue(mColumnsWhenRecorded);
        if (mRuns.size() > kMostRunsOneByOne) {
            // As the runs put back one by one would be: each where it was, or at the end.
            const std::vector<FrameRecord>& frames = mModel->frames();
            std::vector<FrameRecord> restored;
            size_t next = 0;
            for (const Run& run : mRuns) {
                // A run's start counts the frames before it in the restored list. Current frames
                // [0,1,4,5,6,8,9] with runs (2,[2,3]) and (7,[7]) take 2 current frames and then
                // 2,3, then 3 more and then 7, then the tail 8,9. A start past the frames there
                // are lands at the end.
                const size_t before = size_t(run.start) > restored.size() ? size_t(run.start) - restored.size() : 0;
                const size_t upTo = std::min(frames.size(), next + before);
                restored.insert(restored.end(), frames.begin() + long(next), frames.begin() + long(upTo));
                next = upTo;
                restored.insert(restored.end(), run.saved.begin(), run.saved.end());
            }
            restored.insert(restored.end(), frames.begin() + long(next), frames.end());
            mModel->replaceAllFrames(std::move(restored));
        } else {
            // The runs go back in ascending order, so earlier runs are in place before a later
            // start is reached.
            for (const Run& run : mRuns)
                mModel->placeFrames(std::min(run.start, mModel->count()), run.saved);
        }
        mModel->endBatch();
    }

private:
    std::vector<Run> mRuns;
    int mColumnsWhenRecorded;
    bool mRemoved = false;
    bool mLeftEmpty = false;
};

class SetColumnsCommand : public ModelCommand
{
public:
    SetColumnsCommand(ImageTileModel& model, int columns)
        : ModelCommand(model, translated("Set Columns To ") + QString::number(columns)), mColumns(columns),
          mColumnsWhenRecorded(model.columns())
    {}

    void redo() override
    {
        if (mModel)
            mModel->setColumnsValue(mColumns);
    }

    void undo() override
    {
        if (mModel)
            mModel->setColumnsValue(mColumnsWhenRecorded);
    }

private:
    int mColumns;
    int mColumnsWhenRecorded;
};

// Each part of wanted is used unless it is exactly -1, which keeps the current part: now
// (0,0,32,32) and wanted (-1,-1,16,-1) give (0,0,16,32).
QRectF keptWhereMinusOne(const QRectF& now, const QRectF& wanted)
{
    return QRectF(wanted.x() != -1 ? wanted.x() : now.x(), wanted.y() != -1 ? wanted.y() : now.y(),
                  wanted.width() != -1 ? wanted.width() : now.width(),
                  wanted.height() != -1 ? wanted.height() : now.height());
}

class SetRectsCommand : public ModelCommand
{
public:
    SetRectsCommand(ImageTileModel& model, const QString& field, std::vector<RectChange> changes)
        : ModelCommand(model, translated("FrameSet")), mField(field), mChanges(std::move(changes))
    {}

    void redo() override
    {
        if (!mModel)
            return;
        mModel->beginBatch();
        for (const RectChange& change : mChanges)
            apply(change.index, [&](const QRectF& now) { return keptWhereMinusOne(now, change.wanted); });
        mModel->endBatch();
    }

    void undo() override
    {
        if (!mModel)
            return;
        mModel->beginBatch();
        // The changes are undone in reverse, so when an index appears twice, its earliest before
        // value is the one left.
        for (auto change = mChanges.rbegin(); change != mChanges.rend(); ++change)
            apply(change->index, [&](const QRectF&) { return change->before; });
        mModel->endBatch();
    }

private:
    // Skips an index past the end and a field the frame lacks. Otherwise it writes the field,
    // derives frameRect again from the sheet, trim and clip rectangles, and replaces the whole
    // frame.
    template <typename Rect> void apply(int index, Rect rectFor)
    {
        if (index >= mModel->count())
            return;
        FrameRecord frame = mModel->frameAt(index);
        const std::optional<QRectF> now = frame.rectField(mField);
        if (!now)
            return;
        frame.setRectField(mField, rectFor(*now));
        frame.recomputeFrameRect();
        mModel->replaceFrame(index, frame);
    }

    QString mField;
    std::vector<RectChange> mChanges;
};

} // namespace

std::unique_ptr<UndoCommand> add(ImageTileModel& model, FrameRecord frame, int index)
{
    return std::make_unique<AddCommand>(model, std::move(frame), index);
}

std::unique_ptr<UndoCommand> insert(ImageTileModel& model, const QString& text, bool emptiedHasNoColumns,
                                    std::function<std::vector<FrameRecord>()> makeFrames, int index)
{
    return std::make_unique<InsertCommand>(model, text, emptiedHasNoColumns, std::move(makeFrames), index);
}

std::unique_ptr<UndoCommand> remove(ImageTileModel& model, const std::vector<int>& indexes)
{
    std::vector<RemoveCommand::Run> runs;
    for (const int index : indexes) {
        FrameRecord saved = model.frameAt(index);
        // A frame put back by undo keeps its rectangles: it is no longer waiting for its size.
        saved.addRect.reset();
        // Consecutive indexes join the open run: indexes 2, 3, 4, 7 give one run at 2 with three
        // frames and one run at 7 with one frame.
        if (!runs.empty() && index == runs.back().start + int(runs.back().saved.size()))
            runs.back().saved.push_back(std::move(saved));
        else
            runs.push_back({index, {std::move(saved)}});
    }
    return std::make_unique<RemoveCommand>(model, std::move(runs));
}

std::unique_ptr<UndoCommand> setColumns(ImageTileModel& model, int columns)
{
    return std::make_unique<SetColumnsCommand>(model, columns);
}

std::unique_ptr<UndoCommand> setRects(ImageTileModel& model, const QString& field, std::vector<RectChange> changes)
{
    return std::make_unique<SetRectsCommand>(model, field, std::move(changes));
}

} // namespace Cellwright::FrameCommands
