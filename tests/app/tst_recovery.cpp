// Unsaved work survives a kill: the real program, in a process of its own,
// is edited through its window and killed with SIGKILL; started again, it
// offers the work back and restores it.
#include "app/cellwrightapplication.h"
#include "project/recovery.h"
#include "shared/testutils.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <sys/types.h>

using Cellwright::Test::clickItem;
using Cellwright::Test::findByName;
using Cellwright::Test::footerButton;

namespace {

// Which part a run of this program plays; the test itself runs with none.
const char* const phaseVariable = "CELLWRIGHT_RECOVERY_PHASE";
const char* const killedPidVariable = "CELLWRIGHT_RECOVERY_KILLED_PID";

bool inPhase(const char* phase)
{
    return qEnvironmentVariable(phaseVariable) == QLatin1String(phase);
}

QString stillsFolder()
{
    return QDir::home().filePath(QStringLiteral("recovery-stills"));
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

public:
    explicit TestRecovery(Cellwright::CellwrightApplication& application) : mApplication(application) {}

private:
    Cellwright::CellwrightApplication& mApplication;
    QQuickWindow* mWindow = nullptr;

    QVariant js(const QString& expression) { return Cellwright::Test::evaluateInWindow(mWindow, expression); }
    int frameCount() { return js(QStringLiteral("documentView.viewModel.count")).toInt(); }

    QProcess* startPhase(const char* phase, const QString& testFunction, qint64 killedPid = 0)
    {
        auto* run = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(phaseVariable), QString::fromLatin1(phase));
        environment.insert(QString::fromLatin1(killedPidVariable), QString::number(killedPid));
        run->setProcessEnvironment(environment);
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

    void restoredAfterKill()
    {
        if (!qEnvironmentVariableIsEmpty(phaseVariable))
            QSKIP("runs in the test's own process only");
        QVERIFY(QDir().mkpath(stillsFolder()));
        for (int i = 0; i < 2; ++i) {
            QImage still(24 + 8 * i, 20, QImage::Format_ARGB32);
            still.fill(i == 0 ? Qt::red : Qt::blue);
            QVERIFY(still.save(QDir(stillsFolder()).filePath(QStringLiteral("still%1.png").arg(i))));
        }

        QProcess* editing = startPhase("edit", QStringLiteral("editUntilKilled"));
        QVERIFY(editing->waitForStarted());
        const qint64 pid = editing->processId();
        QByteArray said;
        QVERIFY(QTest::qWaitFor([&] {
            said += editing->readAllStandardOutput();
            return said.contains("KEPT") || editing->state() == QProcess::NotRunning;
        }, 120000));
        QVERIFY2(said.contains("KEPT"), said.constData());
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QVERIFY(editing->waitForFinished(10000));
        QCOMPARE(editing->exitStatus(), QProcess::CrashExit);
        QVERIFY(QFileInfo::exists(QDir(Cellwright::Recovery::folder())
                                      .filePath(QStringLiteral("recovery-%1.cellwright").arg(pid))));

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
            urls << QUrl::fromLocalFile(QDir(stillsFolder()).filePath(QStringLiteral("still%1.png").arg(i))).toString();
        js(QStringLiteral("importChosenFiles(%1, '%2')")
               .arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(urls)).toJson(QJsonDocument::Compact)),
                    QUrl::fromLocalFile(stillsFolder()).toString()));
        QTRY_COMPARE_WITH_TIMEOUT(frameCount(), 2, 30000);
        QTRY_VERIFY(mWindow->title().startsWith(QLatin1String("Untitled * - ")));
        const QString copy = QDir(Cellwright::Recovery::folder())
                                 .filePath(QStringLiteral("recovery-%1.cellwright").arg(QCoreApplication::applicationPid()));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy), 20000);
        std::printf("KEPT\n");
        std::fflush(stdout);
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
        QTRY_VERIFY(question->property("opened").toBool());
        QVERIFY(findByName(question, QStringLiteral("recoveryText"))
                    ->property("text")
                    .toString()
                    .startsWith(QLatin1String("Restore unsaved work from ")));
        QVERIFY(clickItem(footerButton(question, "recoveryRestoreButton")));
        QTRY_COMPARE_WITH_TIMEOUT(frameCount(), 2, 20000);
        const QStringList sources =
            js(QStringLiteral("documentView.viewModel.json.map(function (f) { return f.source })")).toStringList();
        QVERIFY2(sources.at(0).endsWith(QLatin1String("/recovery-stills/still0.png")), qPrintable(sources.join(' ')));
        QVERIFY(sources.at(1).endsWith(QLatin1String("/recovery-stills/still1.png")));
        QTRY_VERIFY(mWindow->title().startsWith(QLatin1String("Untitled * - ")));
        // The killed run's copy is gone once its work is back.
        const QString killed = qEnvironmentVariable(killedPidVariable);
        QTRY_VERIFY(!QFileInfo::exists(
            QDir(Cellwright::Recovery::folder()).filePath(QStringLiteral("recovery-%1.cellwright").arg(killed))));
    }
};

int main(int argc, char** argv)
{
    Cellwright::CellwrightApplication application;
    application.main(argc, argv, std::nullopt);
    if (!application.windowLoaded())
        return 2;
    TestRecovery test(application);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
