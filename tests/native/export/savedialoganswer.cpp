#include "savedialoganswer.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QAbstractButton>

namespace Cellwright::ExportTest {

SaveDialogAnswer::SaveDialogAnswer(QString path) : mPath(std::move(path))
{
    // The dialog runs its own event loop, in which this timer keeps firing.
    mTimer.setInterval(20);
    connect(&mTimer, &QTimer::timeout, this, &SaveDialogAnswer::answer);
    mTimer.start();
}

void SaveDialogAnswer::answer()
{
    // The dialog's own question about a file of the chosen name: replace it.
    if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        if (QAbstractButton* yes = question->button(QMessageBox::Yes)) {
            mTimer.stop();
            yes->click();
        }
        return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || mAnswered)
        return;
    mNameFilters = dialog->nameFilters();
    if (mTries == 0)
        mSuggestedName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
    // A dialog that never takes the name is closed, so the test fails instead of hanging.
    if (mPath.isEmpty() || ++mTries > 250) {
        mTimer.stop();
        mAnswered = mPath.isEmpty();
        dialog->reject();
        return;
    }
    // Typed as a user would: first the folder, then the name in the name field.
    const QFileInfo chosen(mPath);
    if (QFileInfo(dialog->directory().absolutePath()) != QFileInfo(chosen.absolutePath())) {
        dialog->setDirectory(chosen.absolutePath());
        return;
    }
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!nameField)
        return;
    nameField->setText(chosen.fileName());
    if (dialog->selectedFiles().value(0) != mPath)
        return;
    mAnswered = true;
    // Accepting a taken name asks first; the timer goes on to answer that.
    if (!QFileInfo::exists(mPath))
        mTimer.stop();
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

} // namespace Cellwright::ExportTest
