/*
 * Wraps script callbacks as undo commands. push and pushArray copy the actions into a
 * ScriptCommand and hand it to the inherited record, which performs and keeps it as the history's
 * switches say. endGroup reports a missing beginGroup back to the calling script.
 */
#include "document/scriptundomanager.h"

#include <QJSEngine>
#include <QLoggingCategory>

#include <vector>

Q_LOGGING_CATEGORY(lcScriptUndo, "cellwright.undo", QtWarningMsg)

namespace Cellwright {

namespace {

void callAction(QJSValue action)
{
    // A value that is not a function is skipped without any message.
    if (!action.isCallable())
        return;
    const QJSValue outcome = action.call();
    // A thrown script error is only logged, and the command's other actions still run.
    if (outcome.isError())
        qCWarning(lcScriptUndo) << "An undo action failed:" << outcome.toString();
}

// Actions copied when the command is made, so a caller that keeps filling its
// arrays cannot change a command that is already in the history.
class ScriptCommand : public UndoCommand
{
public:
    ScriptCommand(const QString& text, std::vector<QJSValue> undoActions, std::vector<QJSValue> redoActions)
        : UndoCommand(text), mUndo(std::move(undoActions)), mRedo(std::move(redoActions))
    {}

    void redo() override
    {
        for (const QJSValue& action : mRedo)
            callAction(action);
    }

    void undo() override
    {
        // The last action goes first, so each action is taken back after those that came after it.
        for (auto it = mUndo.rbegin(); it != mUndo.rend(); ++it)
            callAction(*it);
    }

private:
    std::vector<QJSValue> mUndo;
    std::vector<QJSValue> mRedo;
};

std::vector<QJSValue> elementsOf(const QJSValue& array)
{
    std::vector<QJSValue> elements;
    // The length comes from the array's length property, and the copied elements keep the array's
    // order.
    const quint32 length = array.property(QStringLiteral("length")).toUInt();
    elements.reserve(length);
    for (quint32 i = 0; i < length; ++i)
        elements.push_back(array.property(i));
    return elements;
}

} // namespace

ScriptUndoManager::ScriptUndoManager(QObject* parent) : UndoHistory(parent) {}

void ScriptUndoManager::push(const QString& friendlyCommandText, const QJSValue& undoMethod,
                             const QJSValue& redoMethod)
{
    // Arrays go only through pushArray. A single action that is not callable is still recorded,
    // and does nothing when run.
    if (undoMethod.isArray() || redoMethod.isArray())
        return;
    record(std::make_unique<ScriptCommand>(friendlyCommandText, std::vector<QJSValue>{undoMethod},
                                           std::vector<QJSValue>{redoMethod}));
}

void ScriptUndoManager::pushArray(const QString& friendlyCommandText, const QJSValue& undoMethodArray,
                                  const QJSValue& redoMethodArray)
{
    if (!undoMethodArray.isArray() || !redoMethodArray.isArray())
        return;
    record(std::make_unique<ScriptCommand>(friendlyCommandText, elementsOf(undoMethodArray),
                                           elementsOf(redoMethodArray)));
}

void ScriptUndoManager::endGroup()
{
    if (closeGroup())
        return;
    const QString message = QStringLiteral("Missing Begining Group Call For: ") + groupText();
    // The engine is found only when this object is known to one; the thrown error then makes the
    // script's endGroup call fail.
    if (QJSEngine* engine = qjsEngine(this))
        engine->throwError(message);
    else
        qCWarning(lcScriptUndo) << message;
}

} // namespace Cellwright
