/*
 * Implements the single CW object that scripts call. Construction makes it the program host and
 * forwards animation-import progress as its own signal. The host overrides turn error records,
 * progress and save-path questions into this object's signals and dialogs. Settings are read and
 * written as QML properties of the object given to setSettings, and a write is checked by reading
 * it back. The rest are small queries on the clipboard, updates, style names and key sequences.
 */
#include "services/cw.h"

#include "core/keys.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QKeySequence>
#include <QQmlProperty>

namespace Cellwright::V1 {

CW::CW()
{
    // Cleared again in the destructor, so the host set here never outlives this object.
    setProgramHost(this);
    // What an import of animated files is doing goes to the progress dialog's details.
    connect(&mAnimationImport, &AnimationImport::progressDetails, this,
            [this](const QString& details) { Q_EMIT progressDetails(QVariant(details)); });
}

CW::~CW()
{
    setProgramHost(nullptr);
}

void CW::postErrorRecord(const QVariantMap& record)
{
    emitError(record);
}

void CW::tellProgressStatus(const QString& status)
{
    Q_EMIT progressStatus(QVariant(status));
}

void CW::tellProgressDetails(const QString& details)
{
    Q_EMIT progressDetails(QVariant(details));
}

void CW::tellProgressFinished()
{
    Q_EMIT progressFinished();
}

QString CW::chooseSavePath(const QString& filter, const QString& suggestedName)
{
    return getSaveFileNameFromDialog(filter, suggestedName);
}

CW* CW::getInstance()
{
    // A function-local static, built on the first call and kept until exit; the constructor is
    // private, so this is the only instance.
    static CW instance;
    return &instance;
}

void CW::setSettings(QObject* settings)
{
    mSettings = settings;
}

QVariant CW::getSetting(QString key)
{
    // Before setSettings, or after it is given null, every key reads as an invalid QVariant.
    if (!mSettings)
        return {};
    return QQmlProperty::read(mSettings, key);
}

void CW::saveSetting(QString key, const QVariant& value)
{
    if (mSettings)
        QQmlProperty::write(mSettings, key, value);
    // Read back rather than trust write(): a missing element, an unknown key
    // or a value of the wrong type all show up as a mismatch.
    if (!mSettings || getSetting(key) != value) {
        emitError(QVariantMap{{QStringLiteral("title"), tr("Could not save settings")},
                              {QStringLiteral("description"), key + QStringLiteral(":") + value.toString()}});
    }
}

void CW::emitError(QVariantMap error)
{
    qWarning() << "Error Emited" << error;
    Q_EMIT postError(QVariant(error));
}

void CW::emitLogInfo(QVariantMap info)
{
    Q_EMIT logInfo(QVariant(info));
}

void CW::emitImageImported(QVariant id)
{
    Q_EMIT imageImported(id);
}

void CW::setClipboardText(QString text)
{
    // A clipboard exists only under a QGuiApplication; under a plain QCoreApplication nothing is
    // set, and getClipboardText returns an empty text.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text, QClipboard::Clipboard);
}

QString CW::getClipboardText()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            return clipboard->text(QClipboard::Clipboard);
    return {};
}

void CW::setUpdateFunction(const std::function<int(bool)>& fn)
{
    mUpdateFunction = fn;
    // Giving an update function also turns canUpdate on and emits canUpdateChanged.
    setCanUpdate(true);
}

bool CW::getCanUpdate() const
{
    return mCanUpdate;
}

void CW::setCanUpdate(bool newCanUpdate)
{
    mCanUpdate = newCanUpdate;
    Q_EMIT canUpdateChanged(newCanUpdate);
}

int CW::checkForUpdate(bool showNoUpdate)
{
    // Without an update function the check does nothing and answers 0.
    return mUpdateFunction ? mUpdateFunction(showNoUpdate) : 0;
}

bool CW::hasDarkMode(QString style)
{
    return mDarkCapableStyles.contains(style.toLower());
}

bool CW::isDarkMode(QString style)
{
    // Unlike hasDarkMode, only the first space-separated word counts: "Material Dark" becomes
    // "material" and matches.
    return mDarkCapableStyles.contains(style.section(QLatin1Char(' '), 0, 0).toLower());
}

QString CW::keySequenceText(QVariant sequence)
{
    // Text is parsed as a portable sequence such as "Ctrl+S" and shown in the platform's own form.
    if (sequence.userType() == QMetaType::QString)
        return QKeySequence(sequence.toString()).toString(QKeySequence::NativeText);
    bool isNumber = false;
    const int standardKey = sequence.toInt(&isNumber);
    // Anything neither text nor a number gives an empty text.
    if (!isNumber)
        return {};
    // A standard key may have several bindings; menus show the first.
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(static_cast<QKeySequence::StandardKey>(standardKey));
    return bindings.isEmpty() ? QString() : bindings.first().toString(QKeySequence::NativeText);
}

} // namespace Cellwright::V1

namespace Cellwright {
QObject* getCW()
{
    return V1::CW::getInstance();
}
} // namespace Cellwright
