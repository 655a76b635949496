// Unsaved work survives a kill: the real program, in a process of its own,
// is edited through its window and killed with SIGKILL; started again, it
// offers the work back and restores it. Copies left by several runs are
// answered one at a time, each answer touching its own copy alone.
#include "app/cellwrightapplication.h"
#include "project/projectfile.h"
#include "project/recovery.h"
#include "services/cw.h"
#include "shared/testutils.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickWindow>
#include <QRectF>
#include <QSignalSpy>
#include <QSizeF>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

using Cellwright::Test::clickItem;
using Cellwright::Test::findByName;
using Cellwright::Test::footerButton;

namespace {

// Which part a run of this program plays; the test itself runs with none.
const char* const phaseVariable = "CELLWRIGHT_RECOVERY_PHASE";
// The process id of the edit run that the parent killed, handed to the restore run so it can check
// that this run's copy is removed; startPhase sets it to 0 when there is no such run.
const char* const killedPidVariable = "CELLWRIGHT_RECOVERY_KILLED_PID";

// Each child-only test function calls this first and skips unless its own phase name matches, so
// one executable can play every part without running another part's steps.
bool inPhase(const char* phase)
{
    return qEnvironmentVariable(phaseVariable) == QLatin1String(phase);
}

// The paths of the left-behind copies, which startPhase joins with newlines and copiesGiven splits
// again in the same order, so the child knows which files to watch.
const char* const copiesVariable = "CELLWRIGHT_RECOVERY_COPIES";

// Under the home directory; the restore phase checks that frame sources end in
// "/recovery-stills/stillN.png", so this folder name matters there.
QString stillsFolder()
{
    return QDir::home().filePath(QStringLiteral("recovery-stills"));
}

// For example, still(1) is the home directory's "recovery-stills/still1.png".
QString still(int index)
{
    return QDir(stillsFolder()).filePath(QStringLiteral("still%1.png").arg(index));
}

// Writes two solid pictures and returns false at the first failure, so callers can wrap it in
// QVERIFY.
bool writeStills()
{
    if (!QDir().mkpath(stillsFolder()))
        return false;
    for (int i = 0; i < 2; ++i) {
        // Index 0 is 24 by 20 and red, index 1 is 32 by 20 and blue; writeCopyLeftBehind gives
        // frames the same widths, so the copies describe the pictures' real sizes.
        QImage picture(24 + 8 * i, 20, QImage::Format_ARGB32);
        picture.fill(i == 0 ? Qt::red : Qt::blue);
        if (!picture.save(still(i)))
            return false;
    }
    return true;
}

// The project a left-behind copy says its work belonged to; the recovery must never write over it unasked.
QString suggestedProject()
{
    // Given fixed bytes before the test, which are compared afterwards to show that neither the
    // restore nor Save wrote over it.
    return QDir::home().filePath(QStringLiteral("elsewhere/walk.cellwright"));
}

// The copy a run that is gone left, of `stills` frames, written `age` seconds ago.
QString writeCopyLeftBehind(int stills, int age, const QString& projectPath)
{
    // Runs `true` to completion so the copy carries the pid of a run that has ended; if it cannot
    // start, pid stays 0 and the function returns an empty string.
    QProcess run;
    run.start(QStringLiteral("true"), QStringList());
    const qint64 pid = run.waitForStarted() ? run.processId() : 0;
    run.waitForFinished();
    QVariantList frames;
    for (int i = 0; i < stills; ++i) {
        const QRectF rect(0, 0, 24 + 8 * i, 20);
        QVariantMap frame{{QStringLiteral("name"), QFileInfo(still(i)).fileName()},
                          {QStringLiteral("colorCode"), QStringLiteral("green")},
                          {QStringLiteral("imageFrame"), QUrl::fromLocalFile(still(i)).toString()},
                          {QStringLiteral("objID"), i + 1},
                          {QStringLiteral("frameRect"), rect},
                          {QStringLiteral("imageSize"), rect.size()},
                          {QStringLiteral("imageSheetClippingRect"), rect},
                          {QStringLiteral("imageClippingRect"), QRectF()},
                          {QStringLiteral("imageTrimRect"), rect}};
        // The second frame shows for a duration of its own, as an animation's frame does.
        if (i == 1)
            frame.insert(QStringLiteral("duration"), 120);
        frames.append(frame);
    }
    // Named recovery-<pid>.cellwright in the recovery folder, the same form editUntilKilled
    // expects the program to use for its own copy.
    const QString copy =
        QDir(Cellwright::Recovery::folder()).filePath(QStringLiteral("recovery-%1.cellwright").arg(pid));
    // One column per still; a cell width of 32 fits the widest still.
    const QVariantMap document{{QStringLiteral("columns"), stills},
                               {QStringLiteral("cellWidth"), 32},
                               {QStringLiteral("cellHeight"), 20},
                               {QStringLiteral("sheetPadding"), QSizeF()},
                               {QStringLiteral("frames"), frames}};
    // Any failure yields an empty string, which the caller rejects with QVERIFY before going on.
    if (pid == 0 || !QDir().mkpath(Cellwright::Recovery::folder()) ||
        !Cellwright::ProjectFile::save(copy, document, false).error.isEmpty())
        return {};
    // Swaps the trailing "cellwright" for "json": "recovery-42.cellwright" gives
    // "recovery-42.json", the note holding the projectPath, which may be empty.
    const QString note = copy.left(copy.size() - int(qstrlen("cellwright"))) + QStringLiteral("json");
    if (!Cellwright::Test::writeFile(note, QJsonDocument(QJsonObject{{QStringLiteral("projectPath"), projectPath}})
                                                .toJson(QJsonDocument::Compact)))
        return {};
    QFile file(copy);
    // Opening for Append keeps the saved bytes; the modification time is then set back by `age`
    // seconds, and those times decide which copy counts as newest.
    if (!file.open(QIODevice::Append) ||
        !file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime))
        return {};
    return copy;
}

} // namespace

// The same executable is both the test that starts runs and each started run; its functions tell
// the parts apart by the phase variable and skip the others.
class TestRecovery : public QObject
{
    Q_OBJECT

public:
    // Holds only a reference, so the application must outlive the test object, as it does in main.
    explicit TestRecovery(Cellwright::CellwrightApplication& application) : mApplication(application) {}

private:
    Cellwright::CellwrightApplication& mApplication;
    // Set in initTestCase; js and frameCount depend on it.
    QQuickWindow* mWindow = nullptr;

    QVariant js(const QString& expression) { return Cellwright::Test::evaluateInWindow(mWindow, expression); }
    int frameCount() { return js(QStringLiteral("documentView.viewModel.count")).toInt(); }

    // Starts this test executable again with one test function's name as its argument, so QTest
    // runs just that function in a fresh program; the process is parented to this object.
    QProcess* startPhase(const char* phase, const QString& testFunction, qint64 killedPid = 0,
                         const QStringList& copies = {})
    {
        auto* run = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(phaseVariable), QString::fromLatin1(phase));
        environment.insert(QString::fromLatin1(killedPidVariable), QString::number(killedPid));
        environment.insert(QString::fromLatin1(copiesVariable), copies.join(QLatin1Char('\n')));
        run->setProcessEnvironment(environment);
        // Kept apart and read from standard output, so the "KEPT" line is not mixed with whatever
        // the program writes to standard error.
        run->setProcessChannelMode(QProcess::SeparateChannels);
        run->setReadChannel(QProcess::StandardOutput);
        run->start(QCoreApplication::applicationFilePath(), {testFunction});
        return run;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mWindow = qobject_cast<QQuickWindow*>(mApplication.getEngine()->rootObjects().value(0));
        QVERIFY(mWindow);
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    }

    // Runs a phase to its end; its output on failure.
    void runPhase(const char* phase, const QString& testFunction, const QStringList& copies)
    {
        // Answer runs never need a killed pid, so 0 is passed.
        QProcess* run = startPhase(phase, testFunction, 0, copies);
        QVERIFY(run->waitForFinished(120000));
        const QByteArray said = run->readAllStandardOutput() + run->readAllStandardError();
        // On failure, only the last 4000 bytes of the combined output are shown.
        QVERIFY2(run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0, said.right(4000).constData());
    }

    void restoredAfterKill()
    {
        if (!qEnvironmentVariableIsEmpty(phaseVariable))
            QSKIP("runs in the test's own process only");
        QVERIFY(writeStills());

        QProcess* editing = startPhase("edit", QStringLiteral("editUntilKilled"));
        QVERIFY(editing->waitForStarted());
        const qint64 pid = editing->processId();
        QByteArray said;
        // Stops waiting either when the child reports its work is kept or when it has exited,
        // whose output the next check then shows.
        QVERIFY(QTest::qWaitFor([&] {
            said += editing->readAllStandardOutput();
            return said.contains("KEPT") || editing->state() == QProcess::NotRunning;
        }, 120000));
        QVERIFY2(said.contains("KEPT"), said.constData());
        // SIGKILL cannot be caught, so the run leaves its recovery copy behind as a crash would;
        // CrashExit below confirms it ended that way.
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QVERIFY(editing->waitForFinished(10000));
        QCOMPARE(editing->exitStatus(), QProcess::CrashExit);
        QVERIFY(QFileInfo::exists(QDir(Cellwright::Recovery::folder())
                                      .filePath(QStringLiteral("recovery-%1.cellwright").arg(pid))));

        // Given the killed pid so the restore run can check that run's copy is removed.
        QProcess* restoring = startPhase("restore", QStringLiteral("restoreAfterKill"), pid);
        QVERIFY(restoring->waitForFinished(120000));
        const QByteArray restoreSaid = restoring->readAllStandardOutput() + restoring->readAllStandardError();
        QVERIFY2(restoring->exitStatus() == QProcess::NormalExit && restoring->exitCode() == 0,
                 restoreSaid.right(4000).constData());
    }

    // In the first run: stills imported as the import dialog hands them over,
    // then trimmed from the tool bar; waits to be killed once the work is kept.
    void editUntilKilled()
    {
        if (!inPhase("edit"))
            QSKIP("runs in the process the recovery test starts");
        QStringList urls;
        for (int i = 0; i < 2; ++i)
            urls << QUrl::fromLocalFile(still(i)).toString();
        // Passes the still URLs as a JSON array and the folder's URL, the way the import dialog
        // hands them over.
        js(QStringLiteral("importChosenFiles(%1, '%2')")
               .arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(urls)).toJson(QJsonDocument::Compact)),
                    QUrl::fromLocalFile(stillsFolder()).toString()));
        QTRY_COMPARE_WITH_TIMEOUT(frameCount(), 2, 30000);
        // The asterisk marks an unsaved, untitled document, which is what the recovery copy exists
        // for.
        QTRY_VERIFY(mWindow->title().startsWith(QLatin1String("Untitled * - ")));
        const QString copy = QDir(Cellwright::Recovery::folder())
                                 .filePath(QStringLiteral("recovery-%1.cellwright").arg(QCoreApplication::applicationPid()));
        // The copy is written some seconds after a change, hence the 20 second wait before
        // announcing it.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy), 20000);
        // Flushed at once: standard output into a pipe is buffered, and the parent waits on this
        // line before killing.
        std::printf("KEPT\n");
        std::fflush(stdout);
        // Only a kill should end this wait; reaching the failure means the parent never killed the
        // run.
        QTest::qWait(120000);
        QFAIL("was not killed");
    }

    // In the second run: the question, answered with Restore.
    void restoreAfterKill()
    {
        if (!inPhase("restore"))
            QSKIP("runs in the process the recovery test starts");
        QObject* question = findByName(mWindow, QStringLiteral("recoveryDialog"));
        QVERIFY(question);
        // The question may open after the window does, hence the retry.
        QTRY_VERIFY(question->property("opened").toBool());
        QVERIFY(findByName(question, QStringLiteral("recoveryText"))
                    ->property("text")
                    .toString()
                    .startsWith(QLatin1String("Restore unsaved work from ")));
        QVERIFY(clickItem(footerButton(question, "recoveryRestoreButton")));
        QTRY_COMPARE_WITH_TIMEOUT(frameCount(), 2, 20000);
        const QStringList sources =
            js(QStringLiteral("documentView.viewModel.json.map(function (f) { return f.source })")).toStringList();
        // Frames come back in import order, still0 first.
        QVERIFY2(sources.at(0).endsWith(QLatin1String("/recovery-stills/still0.png")), qPrintable(sources.join(' ')));
        QVERIFY(sources.at(1).endsWith(QLatin1String("/recovery-stills/still1.png")));
        QTRY_VERIFY(mWindow->title().startsWith(QLatin1String("Untitled * - ")));
        // The killed run's copy is gone once its work is back.
        const QString killed = qEnvironmentVariable(killedPidVariable);
        QTRY_VERIFY(!QFileInfo::exists(
            QDir(Cellwright::Recovery::folder()).filePath(QStringLiteral("recovery-%1.cellwright").arg(killed))));
    }

    // Three runs gone, three copies. The next start offers the newest:
    // discarded, the next is offered at once; restored, it is a document
    // never saved, whose Save asks where, starting at the project its note
    // names, and the oldest copy stays. The start after offers that one.
    void copiesAnsweredOneByOne()
    {
        if (!qEnvironmentVariableIsEmpty(phaseVariable))
            QSKIP("runs in the test's own process only");
        QVERIFY(writeStills());
        QVERIFY(Cellwright::Test::writeFile(suggestedProject(), QByteArray("someone else's project")));
        // Ages 300, 200 and 100 seconds make index 2 the newest, offered first, then index 1,
        // whose note names suggestedProject, and index 0 the oldest.
        const QStringList copies{writeCopyLeftBehind(1, 300, QString()), writeCopyLeftBehind(2, 200, suggestedProject()),
                                 writeCopyLeftBehind(1, 100, QString())};
        QVERIFY(!copies.contains(QString()));
        // The oldest copy's note is a named pipe: passed by, never waited on.
        const QString pipe = copies.at(0).left(copies.at(0).size() - int(qstrlen("cellwright"))) + "json";
        // A FIFO with no writer blocks anyone who opens it for reading, so the runs finishing
        // shows the note is not read that way.
        QVERIFY(QFile::remove(pipe) && ::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        // The copy restored first names a picture that has gone since.
        QVERIFY(QFile::remove(still(1)));

        runPhase("answer", QStringLiteral("discardOneRestoreOne"), copies);
        // After the first answer run only the oldest copy is left.
        QVERIFY(QFileInfo::exists(copies.at(0)));
        QVERIFY(!QFileInfo::exists(copies.at(1)) && !QFileInfo::exists(copies.at(2)));
        QCOMPARE(Cellwright::Test::readFile(suggestedProject()), QByteArray("someone else's project"));

        runPhase("answer next", QStringLiteral("offeredAtTheNextStart"), copies);
        // No files at all, notes included, remain after the second run.
        QVERIFY(QDir(Cellwright::Recovery::folder()).entryList(QDir::Files).isEmpty());
    }

    static QStringList copiesGiven() { return qEnvironmentVariable(copiesVariable).split(QLatin1Char('\n')); }

    QObject* recoveryQuestion()
    {
        QObject* question = findByName(mWindow, QStringLiteral("recoveryDialog"));
        // Returns the question only if it opens within qWaitFor's default timeout, otherwise null.
        return question && QTest::qWaitFor([&] { return question->property("opened").toBool(); }) ? question : nullptr;
    }

    void discardOneRestoreOne()
    {
        if (!inPhase("answer"))
            QSKIP("runs in the process the recovery test starts");
        const QStringList copies = copiesGiven();
        QObject* question = recoveryQuestion();
        QVERIFY(question);
        // Discard answers the newest copy, index 2, which must then vanish.
        QVERIFY(clickItem(footerButton(question, "recoveryDiscardButton")));
        QTRY_VERIFY(!QFileInfo::exists(copies.at(2)));
        // The next one, at once; the others are still there.
        QTRY_COMPARE(js(QStringLiteral("projectKeeper.privateRecoveryOffer ?"
                                       " String(projectKeeper.privateRecoveryOffer.url) : ''"))
                         .toString(),
                     QUrl::fromLocalFile(copies.at(1)).toString());
        QVERIFY(recoveryQuestion());
        QVERIFY(QFileInfo::exists(copies.at(0)) && QFileInfo::exists(copies.at(1)));
        // Spies before Restore is clicked so the missing-picture error cannot be missed.
        QSignalSpy errors(Cellwright::V1::CW::getInstance(), &Cellwright::V1::CW::postError);
        QVERIFY(clickItem(footerButton(question, "recoveryRestoreButton")));
        QTRY_COMPARE_WITH_TIMEOUT(frameCount(), 2, 20000);
        // Frames without a duration read as 0, so "0,120" means only the second frame kept its
        // 120.
        QCOMPARE(js(QStringLiteral("documentView.viewModel.json.map(function (f) { return f.duration || 0 }).join()"))
                     .toString(),
                 QStringLiteral("0,120"));
        // The missing picture is told of as the project's, never as the program's own copy's.
        QTRY_COMPARE(errors.count(), 1);
        // The description names the project from the copy's note and the missing still, not the
        // copy's own path.
        QCOMPARE(errors.first().first().toMap().value(QStringLiteral("description")).toString(),
                 QStringLiteral("1 picture of %1 could not be found or read; its frame is kept and shows where the "
                                "picture was:\n%2")
                     .arg(suggestedProject(), still(1)));
        QTRY_VERIFY(js(QStringLiteral("errorDialog.visible")).toBool());
        // Closed before the title check and the Save below.
        js(QStringLiteral("errorDialog.close()"));
        QTRY_VERIFY(mWindow->title().startsWith(QLatin1String("Untitled * - ")));
        // An empty path shows the restored work is a new, never-saved document, not the note's
        // project opened.
        QCOMPARE(js(QStringLiteral("projectKeeper.filePath")).toString(), QString());
        // Gone once this run keeps the work itself; the oldest copy stays.
        QTRY_VERIFY(!QFileInfo::exists(copies.at(1)));
        QVERIFY(QFileInfo::exists(copies.at(0)));
        QTRY_VERIFY(!question->property("visible").toBool());

        // Save asks where, starting at the project the copy belonged to.
        QString shown;
        // Polls every 20 ms for a modal file dialog, records its first selected file and rejects
        // it, so nothing is saved.
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                shown = dialog->selectedFiles().value(0);
                answer.stop();
                dialog->reject();
            }
        });
        answer.start();
        // The window must have focus for the Ctrl+S key click to reach it.
        mWindow->requestActivate();
        QTRY_VERIFY(QGuiApplication::focusWindow() == mWindow);
        QTest::keyClick(mWindow, Qt::Key_S, Qt::ControlModifier);
        // Matching suggestedProject shows the dialog starts at the project the note names.
        QTRY_COMPARE(shown, suggestedProject());
        // Once the rejected Save settles, the project's bytes and the empty file path show nothing
        // was written.
        QTRY_VERIFY(!js(QStringLiteral("projectKeeper.busy")).toBool());
        QCOMPARE(Cellwright::Test::readFile(suggestedProject()), QByteArray("someone else's project"));
        QCOMPARE(js(QStringLiteral("projectKeeper.filePath")).toString(), QString());
    }

    void offeredAtTheNextStart()
    {
        if (!inPhase("answer next"))
            QSKIP("runs in the process the recovery test starts");
        const QStringList copies = copiesGiven();
        QObject* question = recoveryQuestion();
        QVERIFY(question);
        QVERIFY(clickItem(footerButton(question, "recoveryRestoreButton")));
        // The oldest copy holds one frame, and still0 still exists.
        QTRY_COMPARE_WITH_TIMEOUT(frameCount(), 1, 20000);
        // This was the copy with the pipe for a note; restoring it removes the copy, and the
        // parent then finds the folder empty.
        QTRY_VERIFY(!QFileInfo::exists(copies.at(0)));
        QTRY_VERIFY(!question->property("visible").toBool());
    }
};

int main(int argc, char** argv)
{
    // Receives the same arguments as qExec, so a started run's test function name reaches the
    // program too.
    Cellwright::CellwrightApplication application;
    application.main(argc, argv, std::nullopt);
    // Exits with 2 and runs no test if the window did not load, since every test needs it.
    if (!application.windowLoaded())
        return 2;
    TestRecovery test(application);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
