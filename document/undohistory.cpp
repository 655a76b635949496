/*
 * Keeps edits on an UndoStack and, between beginGroup and closeGroup, collects them in mGroup to
 * be stored as one GroupCommand. record routes each command by whether a group is open and by the
 * switches. recordFinished is the one path to the stack: push performs the command, while pushDone
 * keeps it as already made.
 */
#include "document/undohistory.h"

namespace Cellwright {

namespace {

// Commands collected by a group, performed first to last and undone last first.
class GroupCommand : public UndoCommand
{
public:
    GroupCommand(const QString& text, std::vector<std::unique_ptr<UndoCommand>> commands)
        : UndoCommand(text), mCommands(std::move(commands))
    {}

    void redo() override
    {
        for (const auto& command : mCommands)
            command->redo();
    }

    void undo() override
    {
        for (auto it = mCommands.rbegin(); it != mCommands.rend(); ++it)
            (*it)->undo();
    }

private:
    std::vector<std::unique_ptr<UndoCommand>> mCommands;
};

} // namespace

UndoHistory::UndoHistory(QObject* parent) : QObject(parent)
{
    // Every index move, and every clear, refreshes the undo and redo properties through
    // historyChanged.
    connect(&mStack, &UndoStack::indexChanged, this, &UndoHistory::historyChanged);
}

UndoHistory::~UndoHistory() = default;

void UndoHistory::record(std::unique_ptr<UndoCommand> command)
{
    if (!mGroupOpen) {
        recordFinished(std::move(command));
        return;
    }
    // Inside a group while disabled, a command is performed now, whatever autoCallRedo says, and
    // it is not collected.
    if (!mEnabled) {
        command->redo();
        return;
    }
    // Without autoCallRedoGroup, a collected command runs, if at all, only when the group closes,
    // and only when autoCallRedo is on at that moment.
    if (mAutoCallRedoGroup)
        command->redo();
    mGroup.push_back(std::move(command));
}

void UndoHistory::recordFinished(std::unique_ptr<UndoCommand> command)
{
    // While disabled, the command is dropped; it is performed first only when autoCallRedo is on.
    if (!mEnabled) {
        if (mAutoCallRedo)
            command->redo();
        return;
    }
    if (mAutoCallRedo)
        mStack.push(std::move(command));
    else
        mStack.pushDone(std::move(command));
}

void UndoHistory::beginGroup(const QString& undoText)
{
    // Groups do not nest: what an open group collected is dropped, performed or not.
    mGroup.clear();
    mGroupText = undoText;
    if (!mGroupOpen) {
        mGroupOpen = true;
        emit isCreatingGroupChanged();
    }
}

bool UndoHistory::closeGroup()
{
    if (!mGroupOpen)
        return false;
    mGroupOpen = false;
    emit isCreatingGroupChanged();
    auto group = std::make_unique<GroupCommand>(mGroupText, std::move(mGroup));
    // This leaves the moved-from vector empty for the next group.
    mGroup.clear();
    // What was collected while autoCallRedoGroup was on has been performed already.
    const bool autoCallRedoOnEntry = mAutoCallRedo;
    // With autoCallRedoGroup on, the group is therefore pushed as already done instead of being
    // performed a second time. autoCallRedo is restored afterwards without emitting its signal.
    if (mAutoCallRedoGroup)
        mAutoCallRedo = false;
    recordFinished(std::move(group));
    mAutoCallRedo = autoCallRedoOnEntry;
    return true;
}

void UndoHistory::undo()
{
    if (canUndo())
        mStack.undo();
}

void UndoHistory::redo()
{
    if (canRedo())
        mStack.redo();
}

bool UndoHistory::canUndo() const
{
    return mStack.index() > 0;
}

bool UndoHistory::canRedo() const
{
    return mStack.index() < mStack.count();
}

QString UndoHistory::undoString() const
{
    return canUndo() ? mStack.command(mStack.index() - 1)->text() : QString();
}

QString UndoHistory::redoString() const
{
    return canRedo() ? mStack.command(mStack.index())->text() : QString();
}

void UndoHistory::clear()
{
    mStack.clear();
}

void UndoHistory::setEnabled(bool enabled)
{
    if (mEnabled == enabled)
        return;
    mEnabled = enabled;
    emit enabledChanged();
}

void UndoHistory::setAutoCallRedo(bool value)
{
    if (mAutoCallRedo == value)
        return;
    mAutoCallRedo = value;
    emit autoCallRedoChanged();
}

void UndoHistory::setAutoCallRedoGroup(bool value)
{
    if (mAutoCallRedoGroup == value)
        return;
    mAutoCallRedoGroup = value;
    emit autoCallRedoGroupChanged();
}

} // namespace Cellwright
