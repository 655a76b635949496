#pragma once

#include "document/undohistory.h"

#include <QJSValue>

namespace Cellwright {

// The undo history as interface scripts use it: commands made of a text and
// two script functions, the redo and the undo action, beside the document's
// own native commands in the same history.
class ScriptUndoManager : public UndoHistory
{
    Q_OBJECT

public:
    explicit ScriptUndoManager(QObject* parent = nullptr);

    // Records one command; ignored when either action is an array.
    Q_INVOKABLE void push(const QString& friendlyCommandText, const QJSValue& undoMethod,
                          const QJSValue& redoMethod);
    // Records one command of several actions: redone first to last, undone
    // last to first; ignored unless both are arrays.
    Q_INVOKABLE void pushArray(const QString& friendlyCommandText, const QJSValue& undoMethodArray,
                               const QJSValue& redoMethodArray);
    // Closes the open group as one command; without one, a script error
    // "Missing Begining Group Call For: " and the last group's text.
    Q_INVOKABLE void endGroup();
};

} // namespace Cellwright
