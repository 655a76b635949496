/*
 * Holds commands in order, with an index splitting the done ones from the undone ones. push and
 * pushDone cut off the undone commands, undo and redo move the index one step, and each move emits
 * indexChanged.
 */
#include "document/undostack.h"

namespace Cellwright {

UndoStack::UndoStack(QObject* parent) : QObject(parent) {}

UndoStack::~UndoStack() = default;

void UndoStack::push(std::unique_ptr<UndoCommand> command)
{
    // Performed before the undone commands go, as QUndoStack does.
    command->redo();
    pushDone(std::move(command));
}

void UndoStack::pushDone(std::unique_ptr<UndoCommand> command)
{
    // With 5 commands and index 3, the 2 undone commands are destroyed, the new one lands at 3,
    // and the index becomes 4.
    mCommands.resize(size_t(mIndex));
    mCommands.push_back(std::move(command));
    setIndex(mIndex + 1);
}

void UndoStack::undo()
{
    if (mIndex == 0)
        return;
    // The command is taken back before the index moves, so indexChanged listeners see the edit
    // already undone.
    mCommands[size_t(mIndex - 1)]->undo();
    setIndex(mIndex - 1);
}

void UndoStack::redo()
{
    if (mIndex == count())
        return;
    mCommands[size_t(mIndex)]->redo();
    setIndex(mIndex + 1);
}

const UndoCommand* UndoStack::command(int index) const
{
    return index >= 0 && index < count() ? mCommands[size_t(index)].get() : nullptr;
}

void UndoStack::clear()
{
    if (mCommands.empty())
        return;
    mCommands.clear();
    mIndex = 0;
    // Told even when the index was 0 already: the commands are gone.
    emit indexChanged(0);
}

void UndoStack::setIndex(int index)
{
    if (mIndex == index)
        return;
    mIndex = index;
    emit indexChanged(index);
}

} // namespace Cellwright
