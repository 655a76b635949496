#pragma once

#include "core/programhost.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <atomic>

namespace Cellwright {

// Where a run of the command line tells its user what went wrong: every
// error record posted by the rooms below (core/programhost.h), and the run's
// own problems, each one line on standard error. A record is printed and
// counted as it is posted, on whichever thread posts it, so that the run's
// exit code never waits on the event loop taking up a record. Progress and save questions have no one to go to
// here: the command line names every output itself. Registered as the
// program's host while it lives.
class CommandLineReports : public QObject, private ProgramHost
{
    Q_OBJECT

public:
    CommandLineReports();
    ~CommandLineReports() override;

    // How many error records have been printed so far.
    int records() const { return mRecords.load(); }
    // One line "cellwright-cli: text".
    static void problem(const QString& text);

private:
    void postErrorRecord(const QVariantMap& record) override;
    void tellProgressStatus(const QString&) override {}
    void tellProgressDetails(const QString&) override {}
    void tellProgressFinished() override {}
    QString chooseSavePath(const QString&, const QString&) override { return {}; }

    std::atomic<int> mRecords{0};
};

} // namespace Cellwright
