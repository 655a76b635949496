#pragma once

#include "core/programhost.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace Cellwright {

// Where a run of the command line tells its user what went wrong: every
// error record posted by the rooms below (core/programhost.h), and the run's
// own problems, each one line on standard error. Records posted on other
// threads are printed when the event loop takes them up on the main thread,
// in the order they came. Progress and save questions have no one to go to
// here: the command line names every output itself. Registered as the
// program's host while it lives.
class CommandLineReports : public QObject, private ProgramHost
{
    Q_OBJECT

public:
    CommandLineReports();
    ~CommandLineReports() override;

    // How many error records have been printed so far.
    int records() const { return mRecords; }
    // One line "cellwright-cli: text".
    static void problem(const QString& text);

private:
    void postErrorRecord(const QVariantMap& record) override;
    void tellProgressStatus(const QString&) override {}
    void tellProgressDetails(const QString&) override {}
    void tellProgressFinished() override {}
    QString chooseSavePath(const QString&, const QString&) override { return {}; }

    void print(const QVariantMap& record);

    int mRecords = 0;
};

} // namespace Cellwright
