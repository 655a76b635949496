/*
 * Lays out in a folder what clean-up code has to sort: leftovers named after a process that has
 * ended, the same kind of entry for a process still running, and names that differ from the
 * pattern by one detail. The constructor gets both pids first. It then builds the names for one
 * Place, records each as dead or kept, and sorts both lists so they can be set beside present(). A
 * link into a folder of kept files tests that clean-up does not follow links. The sleeping child
 * stands for the live run until the destructor kills it.
 */
#include "shared/crashleftovers.h"

#include "shared/testutils.h"

#include <QDir>
#include <QFile>

namespace Cellwright::Test {

namespace {

// The id of a process that has ended: nothing runs under it any more.
qint64 endedProcessId()
{
    // A short `true` run is waited out, so its pid names no running process afterwards; 0 means it
    // could not start.
    QProcess run;
    run.start(QStringLiteral("true"), QStringList());
    if (!run.waitForStarted())
        return 0;
    const qint64 pid = run.processId();
    run.waitForFinished();
    return pid;
}

} // namespace

CrashLeftovers::CrashLeftovers(const QString& folder, Place place) : mFolder(folder)
{
    // Both pids are needed before any name is formed; without them only problem() is set and the
    // folder stays empty.
    mDeadPid = endedProcessId();
    mLiveRun = std::make_unique<QProcess>();
    // `sleep 600` keeps the live pid running for the length of any test; the destructor ends it
    // early.
    mLiveRun->start(QStringLiteral("sleep"), {QStringLiteral("600")});
    if (mDeadPid == 0 || !mLiveRun->waitForStarted()) {
        mProblem = QStringLiteral("could not start the processes that stand for the runs");
        return;
    }
    mLivePid = mLiveRun->processId();
    const QString dead = QString::number(mDeadPid);
    const QString live = QString::number(mLivePid);

    if (place == Place::TemporaryLocation) {
        // The dead run leaves both a folder and a file, while the live run's folder must stay.
        add(QStringLiteral("cellwright-%1-AbCdEf").arg(dead), true, true);
        add(QStringLiteral("cellwright-%1-GhIjKl").arg(dead), true, false);
        add(QStringLiteral("cellwright-%1-MnOpQr").arg(live), false, true);
        // Each lookalike carries the dead pid but breaks the pattern in one way: five or seven
        // letters, an extension, a capital, a prefix, a hyphen among the letters, the
        // beside-targets form, or the pid out of place. All of them are to be kept.
        for (const QString& lookalike :
             {QStringLiteral("cellwright-%1-AbCdE"), QStringLiteral("cellwright-%1-AbCdEfG"),
              QStringLiteral("cellwright-%1-AbCdEf.png"), QStringLiteral("Cellwright-%1-AbCdEf"),
              QStringLiteral("xcellwright-%1-AbCdEf"), QStringLiteral("cellwright-%1-Ab-dEf"),
              QStringLiteral(".cellwright-%1-0123456789abcdef.temp"), QStringLiteral("cellwright--AbCdEf%1")})
            add(lookalike.arg(dead), false, false);
        // Pid 0 and an eleven-digit number match the shape, but no ended run stands behind them,
        // so they are expected to stay.
        add(QStringLiteral("cellwright-0-AbCdEf"), false, true);
        add(QStringLiteral("cellwright-12345678901-AbCdEf"), false, true);
        // The link is named like a dead run's folder; clean-up must leave it and what it points
        // to.
        addLink(QStringLiteral("cellwright-%1-LinkEd").arg(dead));
    } else {
        // Upper-case hex letters still count as a dead run's leftover.
        add(QStringLiteral(".cellwright-%1-0123456789abcdef.png").arg(dead), true, false);
        add(QStringLiteral(".cellwright-%1-0123456789ABCDEF.temp").arg(dead), true, false);
        add(QStringLiteral(".cellwright-%1-0123456789abcdef.png").arg(live), false, false);
        for (const QString& lookalike :
             {QStringLiteral(".cellwright-%1-0123456789abcde.png"), QStringLiteral("cellwright-%1-0123456789abcdef.png"),
              QStringLiteral(".cellwright-%1-0123456789abcdef"), QStringLiteral(".cellwright-%1-0123456789abcdef.p-g"),
              QStringLiteral(".cellwright-%1-0123456789abcdef.png~"), QStringLiteral("sheet.png")})
            add(lookalike.arg(dead), false, false);
        // Only files are ever removed beside targets.
        add(QStringLiteral(".cellwright-%1-fedcba9876543210.png").arg(dead), false, true);
        // A link named like a dead leftover is to stay, as are the files behind it.
        addLink(QStringLiteral(".cellwright-%1-aaaaaaaaaaaaaaaa.png").arg(dead));
    }
    // Sorted so the lists compare directly with present(), which lists by name.
    mKept.sort();
    mDead.sort();
}

CrashLeftovers::~CrashLeftovers()
{
    if (mLiveRun && mLiveRun->state() != QProcess::NotRunning) {
        mLiveRun->kill();
        mLiveRun->waitForFinished();
    }
}

void CrashLeftovers::add(const QString& name, bool dead, bool folder)
{
    const QString path = mFolder + QLatin1Char('/') + name;
    // A folder is made by writing a file two levels inside it, because writeFile creates any
    // missing folders.
    const bool made = folder ? writeFile(path + QStringLiteral("/inner/frame001.png"), "pixels")
                             : writeFile(path, "half written");
    // The name is recorded either way; problem() keeps only the last failure.
    if (!made)
        mProblem = QStringLiteral("could not make ") + path;
    (dead ? mDead : mKept) << name;
}

void CrashLeftovers::addLink(const QString& name)
{
    // The relative target makes the link resolve inside mFolder itself.
    const QString target = QStringLiteral("linked-folder");
    if (!writeFile(mFolder + QLatin1Char('/') + target + QStringLiteral("/keep.txt"), "keep") ||
        !QFile::link(target, mFolder + QLatin1Char('/') + name))
        mProblem = QStringLiteral("could not make the link ") + name;
    // Both the target folder and the link are expected to survive.
    mKept << target << name;
}

QStringList CrashLeftovers::present() const
{
    // QDir::System also lists special entries such as broken links, so nothing in the folder is
    // hidden from the comparison.
    return QDir(mFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name);
}

bool CrashLeftovers::linkedFilesIntact() const
{
    return readFile(mFolder + QStringLiteral("/linked-folder/keep.txt")) == "keep";
}

} // namespace Cellwright::Test
