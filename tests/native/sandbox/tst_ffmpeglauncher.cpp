// What ffmpeg may do under its launcher. Each case runs the real launcher with
// the real ffmpeg, or with the system's shell in ffmpeg's place where a shell
// tries things more directly: nothing reaches the network, starts another
// program or process, or touches the user's files beyond what the run names.
#include "formats/ffmpeglaunch.h"
#include "sandbox/landlock.h"
#include "services/frameextraction.h"
#include "shared/childprocesses.h"
#include "shared/testutils.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Cellwright;

namespace {

struct Run
{
    bool finished = false;
    int exitCode = -1;
    QString errors;
};

Run waitFor(QProcess& process)
{
    process.start(QIODevice::ReadWrite);
    process.closeWriteChannel();
    Run run;
    run.finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

bool landlockAvailable()
{
    return Sandbox::landlockAbi() > 0;
}

} // namespace

class TestFfmpegLauncher : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString path(const QString& name) const { return mDir.filePath(name); }
    // Listens on the loopback for anything ffmpeg might be led to.
    QTcpServer mServer;

    QString localUrl(const QString& name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(mServer.serverPort()).arg(name);
    }

    // Whether anyone connected to the listening server since it started.
    bool anyoneConnected()
    {
        QTest::qWait(50);
        return mServer.hasPendingConnections();
    }

    static bool ffmpeg(const QStringList& arguments)
    {
        QProcess run;
        run.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
        return run.waitForFinished(60000) && run.exitCode() == 0;
    }

    // The system's shell in ffmpeg's place, with the folders of a run.
    Run shell(const QString& script, const QString& readable, const QString& writable)
    {
        QProcess process;
        process.setProgram(FfmpegLaunch::launcherProgram());
        process.setArguments({"--read", readable, "--write", writable, "--", "/bin/sh", "-c", script, "sh", readable,
                              writable, path("elsewhere")});
        return waitFor(process);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        QVERIFY(mServer.listen(QHostAddress::LocalHost));
        for (const char* folder : {"in", "out", "elsewhere"})
            QVERIFY(QDir().mkpath(path(QLatin1String(folder))));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=16x16:rate=25", "-frames:v", "3", path("in/walk.gif")}));
        // A real movie outside every run's folders, which a playlist names.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=16x16:rate=25", "-frames:v", "3", "-f", "mpegts",
                        path("elsewhere/secret.ts")}));
        QVERIFY(Test::writeFile(path("in/words"), "a line\n"));
        QVERIFY(Test::writeFile(path("elsewhere/words"), "a secret\n"));
    }

    // The launcher itself runs the shell in ffmpeg's place: what the shell
    // may and may not do is what a compromised ffmpeg may and may not do.
    // $1 is the run's readable folder, $2 its writable one, $3 neither.
    void launcherConfinesWhatItRuns_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("needsLandlock");
        QTest::newRow("read a named input") << R"(read line < "$1/words")" << true << false;
        QTest::newRow("write into the output folder") << R"(echo made > "$2/made")" << true << false;
        QTest::newRow("read a file elsewhere") << R"(read line < "$3/words")" << false << true;
        QTest::newRow("write a file elsewhere") << R"(echo stray > "$3/stray")" << false << true;
        QTest::newRow("write beside the input") << R"(echo stray > "$1/stray")" << false << true;
        QTest::newRow("run another program") << "exec /usr/bin/env true" << false << true;
        QTest::newRow("start a process") << "(exit 0)" << false << false;
    }

    void launcherConfinesWhatItRuns()
    {
        QFETCH(QString, script);
        QFETCH(bool, allowed);
        QFETCH(bool, needsLandlock);
        if (needsLandlock && !landlockAvailable())
            QSKIP("the kernel offers no Landlock");
        const Run run = shell(script, path("in"), path("out"));
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode == 0, allowed);
        if (!allowed)
            QVERIFY2(run.errors.contains(QLatin1String("Permission denied")) || run.errors.contains("fork"),
                     qPrintable(run.errors));
        QVERIFY(!QFileInfo::exists(path("elsewhere/stray")) && !QFileInfo::exists(path("in/stray")));
    }

    // Inputs that name a network address: refused by the launcher's filter
    // even when ffmpeg is not told to keep to local files, so no connection
    // is ever made.
    void networkInputsReachNothing_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::newRow("http") << QStringList{"-i", localUrl("clip.gif")};
        QTest::newRow("tcp") << QStringList{"-i", QStringLiteral("tcp://127.0.0.1:%1").arg(mServer.serverPort())};
        QTest::newRow("http, forced demuxer") << QStringList{"-f", "gif", "-i", localUrl("clip.gif")};
    }

    void networkInputsReachNothing()
    {
        QFETCH(QStringList, input);
        QProcess process;
        FfmpegLaunch::prepare(process, QStringList{"-nostdin"} + input + QStringList{"-f", "null", "-"}, {{}, {}});
        const Run run = waitFor(process);
        QVERIFY(run.finished);
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.errors.contains(QLatin1String("Permission denied")), qPrintable(run.errors));
        QVERIFY(!anyoneConnected());
    }

    // Playlists that point past their own file, run with the import's own
    // command line but read by the demuxers that follow such entries: the
    // network entry is refused before any socket, the file elsewhere before
    // it is opened, and no frame comes of either.
    void playlistsReachNothingOutside_data()
    {
        QTest::addColumn<QString>("demuxer");
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<bool>("needsLandlock");
        const QByteArray secret = QFile::encodeName(path("elsewhere/secret.ts"));
        const auto hls = [](const QByteArray& entry) {
            return "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + entry + "\n#EXT-X-ENDLIST\n";
        };
        QTest::newRow("hls, http entry") << "hls" << hls(localUrl("a.ts").toUtf8()) << false;
        QTest::newRow("hls, file elsewhere") << "hls" << hls(secret) << true;
        QTest::newRow("hls, file: url elsewhere") << "hls" << hls("file:" + secret) << true;
        QTest::newRow("ffconcat, http entry") << "concat"
                                              << "ffconcat version 1.0\nfile '" + localUrl("a.ts").toUtf8() + "'\n"
                                              << false;
        QTest::newRow("ffconcat, file elsewhere") << "concat"
                                                  << "ffconcat version 1.0\nfile '" + secret + "'\n"
                                                  << false;
    }

    void playlistsReachNothingOutside()
    {
        QFETCH(QString, demuxer);
        QFETCH(QByteArray, playlist);
        QFETCH(bool, needsLandlock);
        if (needsLandlock && !landlockAvailable())
            QSKIP("the kernel offers no Landlock");
        const QString input = path(QStringLiteral("in/%1.m3u8").arg(QTest::currentDataTag()));
        QVERIFY(Test::writeFile(input, playlist));
        const QString folder = path(QStringLiteral("out/%1").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        Test::OpenWatch secret(path("elsewhere/secret.ts"));
        QVERIFY(secret.isWatching());

        QProcess process;
        FfmpegLaunch::prepare(process, FrameExtraction::arguments(input, demuxer, folder, QStringLiteral("clip"), 100),
                              {{input}, {folder}});
        const Run run = waitFor(process);
        QVERIFY(run.finished);
        QVERIFY(!anyoneConnected());
        QVERIFY(!secret.opened());
        QCOMPARE(FrameExtraction::framesIn(folder, QStringLiteral("clip")), QStringList());
    }

    // The same command lines with a local movie do make frames: the refusals
    // above come from what the entries point at, not from a broken run.
    void localInputMakesFrames()
    {
        const QString folder = path(QStringLiteral("out/frames"));
        QVERIFY(QDir().mkpath(folder));
        QProcess process;
        FfmpegLaunch::prepare(
            process, FrameExtraction::arguments(path("in/walk.gif"), "gif", folder, QStringLiteral("walk"), 100),
            {{path("in/walk.gif")}, {folder}});
        const Run run = waitFor(process);
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(FrameExtraction::framesIn(folder, QStringLiteral("walk")).size(), 3);
    }

    // While ffmpeg runs it is the launcher's process, under its filter.
    void ffmpegRunsUnderTheFilter()
    {
        QProcess process;
        FfmpegLaunch::prepare(
            process, {"-nostdin", "-f", "lavfi", "-i", "testsrc=size=64x64:rate=25", "-t", "30", "-f", "null", "-"},
            {{}, {}});
        process.start();
        QVERIFY(process.waitForStarted());
        QList<Test::ChildProcess> running;
        QVERIFY(QTest::qWaitFor([&] {
            running = Test::childProcesses(QStringLiteral("ffmpeg"));
            return !running.isEmpty();
        }));
        process.kill();
        process.waitForFinished();
        QVERIFY(running.first().noNewPrivileges);
        QCOMPARE(running.first().seccompMode, 2);
    }
};

QTEST_GUILESS_MAIN(TestFfmpegLauncher)
#include "tst_ffmpeglauncher.moc"
