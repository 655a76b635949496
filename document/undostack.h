#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace Cellwright {

// One edit that can be taken back: redo() performs it, undo() takes it back.
class UndoCommand
{
public:
    explicit UndoCommand(const QString& text) : mText(text) {}
    virtual ~UndoCommand() = default;
    UndoCommand(const UndoCommand&) = delete;
    UndoCommand& operator=(const UndoCommand&) = delete;

    virtual void redo() = 0;
    virtual void undo() = 0;
    // What the command does, in words for an Undo or Redo menu entry.
    QString text() const { return mText; }

private:
    QString mText;
};

// The list of commands behind the document's history, as QUndoStack keeps
// one (without its macros, merging, limit or clean state, which the history
// does not use): commands before the index are done, the others undone.
// Kept here so that the document, and the programs built on it alone, need
// no widget library.
class UndoStack : public QObject
{
    Q_OBJECT

public:
    explicit UndoStack(QObject* parent = nullptr);
    ~UndoStack() override;

    // Performs `command` and puts it on top, in place of the commands undone.
    void push(std::unique_ptr<UndoCommand> command);
    // Puts `command`, whose edit has been made already, on top the same way.
    void pushDone(std::unique_ptr<UndoCommand> command);
    // Takes back the command below the index; nothing when there is none.
    void undo();
    // Performs again the command at the index; nothing when there is none.
    void redo();
    int index() const { return mIndex; }
    int count() const { return int(mCommands.size()); }
    // The command at `index`, or null.
    const UndoCommand* command(int index) const;
    // Forgets every command without performing or taking back any.
    void clear();

Q_SIGNALS:
    // The index moved, or the commands were forgotten.
    void indexChanged(int index);

private:
    void setIndex(int index);

    std::vector<std::unique_ptr<UndoCommand>> mCommands;
    int mIndex = 0;
};

} // namespace Cellwright
