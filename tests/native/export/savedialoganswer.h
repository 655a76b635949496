#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace Cellwright::ExportTest {

// Answers the next modal save dialog the program opens: types `path` and
// accepts it, or cancels the dialog when `path` is empty; when the dialog
// asks whether to replace a file of that name, answers Yes. Remembers the
// dialog's name filters.
class SaveDialogAnswer : public QObject
{
    Q_OBJECT

public:
    explicit SaveDialogAnswer(QString path);

    bool answered() const { return mAnswered; }
    QStringList nameFilters() const { return mNameFilters; }
    // The file name the dialog offered before anything was typed.
    QString suggestedName() const { return mSuggestedName; }

private:
    void answer();

    QString mPath;
    QTimer mTimer;
    bool mAnswered = false;
    int mTries = 0;
    QStringList mNameFilters;
    QString mSuggestedName;
};

} // namespace Cellwright::ExportTest
