#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace Cellwright::Test {

// What runs of the program that crashed leave in a folder, what a run that is
// still going has there, and names that only look like the program's: laid
// out in `folder` for a clean-up to sort. A process that has ended stands for
// the crashed runs; a sleeping child process for the live one.
class CrashLeftovers
{
public:
    enum class Place
    {
        TemporaryLocation, // folders and files named cellwright-<pid>-XXXXXX
        BesideTargets,     // hidden files named .cellwright-<pid>-<16 letters>.<ext>
    };

    CrashLeftovers(const QString& folder, Place place);
    ~CrashLeftovers();
    CrashLeftovers(const CrashLeftovers&) = delete;
    CrashLeftovers& operator=(const CrashLeftovers&) = delete;

    // Empty when everything was laid out; what went wrong otherwise.
    QString problem() const { return mProblem; }

    // The entries of the folder now, hidden ones included, sorted.
    QStringList present() const;
    // What a clean-up must leave: everything but the dead runs' leftovers.
    QStringList keptAfterCleanUp() const { return mKept; }
    // Whether every leftover of the dead runs is there still.
    QStringList deadLeftovers() const { return mDead; }
    // Files a link in the folder points to, which must survive any clean-up.
    bool linkedFilesIntact() const;

private:
    void add(const QString& name, bool dead, bool folder);
    void addLink(const QString& name);

    QString mFolder;
    std::unique_ptr<QProcess> mLiveRun;
    qint64 mDeadPid = 0;
    qint64 mLivePid = 0;
    QStringList mKept;
    QStringList mDead;
    QString mProblem;
};

} // namespace Cellwright::Test
