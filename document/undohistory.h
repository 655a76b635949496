#pragma once

#include "document/undostack.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace Cellwright {

// The linear history of document edits, on an UndoStack. Recording a command
// also performs it, so an edit is written once, as its command's redo. Commands
// recorded between beginGroup() and endGroup() become one command that undoes
// them last first. While `enabled` is false, commands are performed but not
// kept; `autoCallRedo` false keeps a command without performing it (its edit
// was made already), and inside a group `autoCallRedoGroup` performs each
// command as it comes instead of all of them when the group ends.
class UndoHistory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool undoAllowed READ canUndo NOTIFY historyChanged)
    Q_PROPERTY(bool redoAllowed READ canRedo NOTIFY historyChanged)
    Q_PROPERTY(QString undoText READ undoString NOTIFY historyChanged)
    Q_PROPERTY(QString redoText READ redoString NOTIFY historyChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool autoCallRedo READ autoCallRedo WRITE setAutoCallRedo NOTIFY autoCallRedoChanged)
    Q_PROPERTY(bool autoCallRedoGroup READ autoCallRedoGroup WRITE setAutoCallRedoGroup NOTIFY
                   autoCallRedoGroupChanged)
    Q_PROPERTY(bool isCreatingGroup READ isCreatingGroup NOTIFY isCreatingGroupChanged)

public:
    explicit UndoHistory(QObject* parent = nullptr);
    ~UndoHistory() override;

    // Records (and performs, as the switches say) one command.
    void record(std::unique_ptr<UndoCommand> command);

    Q_INVOKABLE void beginGroup(const QString& undoText);
    // False, changing nothing, when no group is open.
    bool closeGroup();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE bool canUndo() const;
    Q_INVOKABLE bool canRedo() const;
    Q_INVOKABLE QString undoString() const;
    Q_INVOKABLE QString redoString() const;
    // Forgets the whole history; an open group stays open.
    Q_INVOKABLE void clear();

    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled);
    bool autoCallRedo() const { return mAutoCallRedo; }
    void setAutoCallRedo(bool value);
    bool autoCallRedoGroup() const { return mAutoCallRedoGroup; }
    void setAutoCallRedoGroup(bool value);
    bool isCreatingGroup() const { return mGroupOpen; }
    // The text of the group being collected, or of the last one (a single
    // blank before any).
    QString groupText() const { return mGroupText; }

Q_SIGNALS:
    void historyChanged();
    void enabledChanged();
    void autoCallRedoChanged();
    void autoCallRedoGroupChanged();
    void isCreatingGroupChanged();

private:
    // A finished command (one, or a closed group) into the history.
    void recordFinished(std::unique_ptr<UndoCommand> command);

    UndoStack mStack;
    bool mEnabled = true;
    bool mAutoCallRedo = true;
    bool mAutoCallRedoGroup = false;
    bool mGroupOpen = false;
    QString mGroupText = QStringLiteral(" ");
    std::vector<std::unique_ptr<UndoCommand>> mGroup;
};

} // namespace Cellwright
