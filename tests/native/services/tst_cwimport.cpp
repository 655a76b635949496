// Breaking animations into frames with the real ffmpeg, on files the test makes.
#include "core/limits.h"
#include "platform/temporaryorigins.h"
#include "services/cw.h"
#include "shared/childprocesses.h"
#include "shared/faultydisk.h"
#include "shared/timedanimation.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using Cellwright::V1::CW;
using Frames = QFuture<QList<QVariant>>;

// Tests that run the singleton CW's frame import against real ffmpeg; every slot shares one
// fixtures folder, one loopback server and the PATH saved at start, and each import is awaited
// through the QFuture it returns.
class TestCWImport : public QObject
{
    Q_OBJECT

    // Outside the temporary locations, so still files come back unchanged.
    QTemporaryDir mFixtures{QDir::homePath() + QStringLiteral("/fixtures-XXXXXX")};
    // The PATH seen at start; several tests replace PATH to hide or break ffmpeg, and init puts
    // this value back before every test function.
    QByteArray mSystemPath;
    // Listens on the loopback for anything an imported file might lead ffmpeg to.
    QTcpServer mServer;

    // Every fixture lives in the one temporary folder, and url gives the file URL form that
    // getFramesOfAnimations takes; relative names such as "a/jump.gif" resolve inside it too.
    QString fixture(const QString& name) const { return mFixtures.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(fixture(name)); }

    // Runs ffmpeg found on PATH. "-v error" keeps stderr to real errors, and "-y" overwrites
    // existing outputs, so remaking a fixture such as secret.ts does not stop at a prompt. A
    // failed check returns from this helper only, but QTest still records the test as failed.
    static void ffmpeg(const QStringList& arguments)
    {
        QProcess run;
        run.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
        // A run longer than two minutes counts as a failure. On a nonzero exit, ffmpeg's stderr
        // becomes the failure message.
        QVERIFY(run.waitForFinished(120000));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
    }

    // An animation of `frames` frames whose colour changes with `hue`.
    void makeAnimation(const QString& path, int frames, int hue = 0, const QString& size = QStringLiteral("16x16"))
    {
        // Creates missing parent folders, so nested fixture names such as "a/jump.gif" can be
        // written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // testsrc draws a moving pattern at 25 frames a second, and hue turns its colours by `hue`
        // degrees, so two animations made with different hues differ byte for byte. ffmpeg picks
        // the container from the path's suffix.
        ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc=size=%1:rate=25,hue=h=%2").arg(size).arg(hue), QStringLiteral("-frames:v"),
                QString::number(frames), path});
    }

    // qWaitFor keeps processing events while it polls, so queued work and signals on this thread
    // can run during the wait. It gives up after two minutes and returns false.
    static bool finishes(const Frames& frames)
    {
        return QTest::qWaitFor([&] { return frames.isFinished(); }, 120000);
    }

    // Results are URL strings held in QVariants; this strips each one down to its bare file name,
    // keeping order.
    static QStringList fileNames(const QList<QVariant>& urls)
    {
        QStringList names;
        for (const QVariant& url : urls)
            names << QFileInfo(QUrl(url.toString()).toLocalFile()).fileName();
        return names;
    }

    // Lists every folder directly under the system temp path except the main temp directory.
    // Callers compare two such lists, so unrelated folders there cancel out.
    static QStringList importFolders()
    {
        const QString main = QFileInfo(CW::getInstance()->getMainTempDirectory()).fileName();
        QStringList folders = QDir(QDir::tempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        folders.removeAll(main);
        return folders;
    }

private Q_SLOTS:
    // No ffmpeg may sit beside the program's binary path, so every run resolves through PATH,
    // which the tests rewrite.
    void initTestCase()
    {
        QVERIFY(!QFileInfo::exists(CW::getInstance()->getBinaryPath() + QStringLiteral("ffmpeg")));
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        // Saved only after the skip check, so a skipped run never uses it.
        mSystemPath = qgetenv("PATH");
        // The return value is discarded; the call is made only for its effect on the instance
        // before any import or importFolders call.
        CW::getInstance()->getMainTempDirectory();
        // walk.gif has 12 frames. long.gif has 1200 frames at 8x8, enough to pass frame 999 and to
        // keep ffmpeg busy while staying small. The two PNGs are single-frame stills in different
        // colours.
        makeAnimation(fixture(QStringLiteral("walk.gif")), 12);
        makeAnimation(fixture(QStringLiteral("long.gif")), 1200, 0, QStringLiteral("8x8"));
        makeAnimation(fixture(QStringLiteral("first.png")), 1, 90);
        makeAnimation(fixture(QStringLiteral("second.png")), 1, 180);
        // Listens on any free loopback port; playlistsReachNothingOutside_data reads the port to
        // build its web entry.
        QVERIFY(mServer.listen(QHostAddress::LocalHost));
        // secret.ts is a three-frame MPEG transport stream in a separate folder. Playlists point
        // at it, and OpenWatch checks that it is never opened.
        QDir().mkpath(fixture(QStringLiteral("elsewhere")));
        ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc=size=16x16:rate=25"), QStringLiteral("-frames:v"), QStringLiteral("3"),
                QStringLiteral("-f"), QStringLiteral("mpegts"), fixture(QStringLiteral("elsewhere/secret.ts"))});
    }

    // QTest calls init before each test function and each data row, so a PATH changed by one test
    // never leaks into the next.
    void init() { qputenv("PATH", mSystemPath); }

    // Stills need no conversion, so they must come back even when ffmpeg cannot start.
    void stillsPassThroughWithoutFfmpeg()
    {
        QSignalSpy details(CW::getInstance(), &CW::progressDetails);
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        qputenv("PATH", "/nonexistent"); // any ffmpeg run would fail now
        // first.png appears twice to show that duplicates are kept, each in its own position.
        const QList<QUrl> request{url(QStringLiteral("first.png")), url(QStringLiteral("second.png")),
                                  url(QStringLiteral("first.png"))};
        const Frames frames = CW::getInstance()->getFramesOfAnimations(request);
        QVERIFY(finishes(frames));
        const QList<QVariant> result = frames.result();
        QCOMPARE(result.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(result.at(i).toString(), request.at(i).toString()); // not in a temporary location: unchanged
        // The stills are taken in one step and told in one report, a line each.
        QCOMPARE(details.count(), 1);
        // The single report is each requested URL followed by a newline, in request order, with
        // the duplicate repeated: three lines for three stills.
        QCOMPARE(details.at(0).first().toString(), request.at(0).toString() + QLatin1Char('\n')
                                                       + request.at(1).toString() + QLatin1Char('\n')
                                                       + request.at(2).toString() + QLatin1Char('\n'));
        QCOMPARE(errors.count(), 0);
    }

    // An empty request is not treated as refused: the future finishes, is not canceled, and holds
    // an empty list.
    void emptyRequestFinishesEmpty()
    {
        const Frames frames = CW::getInstance()->getFramesOfAnimations({});
        QVERIFY(finishes(frames));
        QVERIFY(!frames.isCanceled());
        QCOMPARE(frames.result().size(), 0);
    }

    // An animation's frames replace it in place. 1 still + 12 frames + 1 still gives 14 results,
    // with the frames at indices 1 to 12.
    void animationFramesTakeItsPlace()
    {
        const Frames frames = CW::getInstance()->getFramesOfAnimations(
            {url(QStringLiteral("first.png")), url(QStringLiteral("walk.gif")), url(QStringLiteral("second.png"))});
        QVERIFY(finishes(frames));
        const QList<QVariant> result = frames.result();
        QCOMPARE(result.size(), 14);
        QCOMPARE(result.first().toString(), url(QStringLiteral("first.png")).toString());
        QCOMPARE(result.last().toString(), url(QStringLiteral("second.png")).toString());
        const QString mainFolder = CW::getInstance()->getMainTempDirectory();
        for (int i = 1; i <= 12; ++i) {
            const QString path = QUrl(result.at(i).toString()).toLocalFile();
            // Frame numbers start at 1 and are zero-padded to three digits, so index 1 becomes
            // "walk.gif-frame001.png".
            QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("walk.gif-frame%1.png").arg(i, 3, 10, QLatin1Char('0')));
            // Frames are written straight into the main temp directory, not into a subfolder.
            QCOMPARE(QFileInfo(path).absolutePath(), mainFolder);
            QVERIFY(QFileInfo(path).size() > 0);
            // Messages about the frame name the animation the user imported.
            QCOMPARE(CW::getInstance()->fileNameForUser(QUrl(result.at(i).toString())),
                     QStringLiteral("frame %1 of ").arg(i) +
                         QDir::toNativeSeparators(fixture(QStringLiteral("walk.gif"))));
        }
        // A still keeps its plain native path for messages, with no "frame n of" prefix.
        QCOMPARE(CW::getInstance()->fileNameForUser(url(QStringLiteral("first.png"))),
                 QDir::toNativeSeparators(fixture(QStringLiteral("first.png"))));
    }

    // Every frame of an animation whose frames last differently becomes
    // one picture, none repeated or lost, and keeps how long it showed.
    void framesKeepTheirDurations_data()
    {
        QTest::addColumn<QString>("name");
        // Durations are in milliseconds, one per frame in showing order. GIF stores delays in
        // hundredths of a second, so the GIF rows use multiples of ten, while the APNG row with 17
        // and 33 checks that finer values survive.
        QTest::addColumn<QVector<int>>("durations");
        QTest::newRow("GIF") << "timed.gif" << QVector<int>{80, 80, 200};
        QTest::newRow("GIF, a long frame first") << "long-first.gif" << QVector<int>{500, 30, 30, 120};
        QTest::newRow("APNG") << "timed.apng" << QVector<int>{80, 80, 200};
        QTest::newRow("APNG, milliseconds") << "odd.apng" << QVector<int>{17, 33, 250};
    }

    void framesKeepTheirDurations()
    {
        QFETCH(QString, name);
        QFETCH(QVector<int>, durations);
        // An empty string means the animation was written; anything else is the reason it was not,
        // shown as the failure message.
        const QString failed = Cellwright::Test::writeTimedAnimation(fixture(name), durations);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // A still follows the animation so its zero duration can be checked against the frames.
        const Frames frames = CW::getInstance()->getFramesOfAnimations({url(name), url(QStringLiteral("first.png"))});
        QVERIFY(finishes(frames));
        const QList<QVariant> result = frames.result();
        // One picture per frame plus the still: three durations give four results.
        QCOMPARE(result.size(), durations.size() + 1);
        QVector<int> kept;
        for (int i = 0; i < durations.size(); ++i) {
            const QString path = QUrl(result.at(i).toString()).toLocalFile();
            kept.append(Cellwright::TemporaryOrigins::frameDurationMs(path));
            const QImage picture(path);
            // Masking drops the alpha byte before comparing. The colour must be the one written
            // for frame i, so a repeated or skipped frame shows the wrong colour at its index.
            QVERIFY2(Cellwright::Test::isTimedAnimationColour(picture.pixel(8, 8) & 0xffffffu, i),
                     qPrintable(QString::number(picture.pixel(8, 8), 16)));
        }
        QCOMPARE(kept, durations);
        // A still has no duration of its own: it shows at the document's rate.
        QCOMPARE(Cellwright::TemporaryOrigins::frameDurationMs(QUrl(result.last().toString()).toLocalFile()), 0);
    }

    // A movie's frames take their times from its timestamps, also where
    // frames are stored in another order than shown (H.264) or not every
    // packet has a time (MPEG).
    void movieFramesKeepTheirTimes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("MP4") << "clip.mp4";
        QTest::newRow("MKV") << "clip.mkv";
        QTest::newRow("MPEG") << "clip.mpg";
    }

    void movieFramesKeepTheirTimes()
    {
        QFETCH(QString, name);
        // The container follows the suffix. At 25 frames a second each of the 12 frames lasts 1000
        // / 25 = 40 ms, whatever order the frames are stored in.
        makeAnimation(fixture(name), 12); // 25 a second
        const Frames frames = CW::getInstance()->getFramesOfAnimations({url(name)});
        QVERIFY(finishes(frames));
        const QList<QVariant> result = frames.result();
        QCOMPARE(result.size(), 12);
        for (const QVariant& frame : result)
            QCOMPARE(Cellwright::TemporaryOrigins::frameDurationMs(QUrl(frame.toString()).toLocalFile()), 40);
    }

    void framesPast999KeepTheirNumberOrder()
    {
        // The event loop keeps turning while ffmpeg works: nothing waits on it.
        int turns = 0;
        // A zero-interval timer fires on each pass of the event loop, so turns counts how often
        // the loop ran during the import.
        QTimer counter;
        connect(&counter, &QTimer::timeout, [&] { ++turns; });
        counter.start(0);
        const Frames frames = CW::getInstance()->getFramesOfAnimations({url(QStringLiteral("long.gif"))});
        // The call returns before any work is done; a finished future here would mean the import
        // ran synchronously.
        QVERIFY(!frames.isFinished());
        QVERIFY(finishes(frames));
        QVERIFY2(turns > 5, qPrintable(QString::number(turns))); // a step that waited on ffmpeg would leave two or three
        const QList<QVariant> result = frames.result();
        QCOMPARE(result.size(), 1200);
        const QStringList names = fileNames(result);
        // Names must follow frame order, not text order. Compared as text, "frame1000.png" sorts
        // before "frame101.png", because at the first differing character '0' comes before '1'.
        QCOMPARE(names.at(99), QStringLiteral("long.gif-frame100.png"));
        QCOMPARE(names.at(100), QStringLiteral("long.gif-frame101.png"));
        QCOMPARE(names.at(998), QStringLiteral("long.gif-frame999.png"));
        // Past 999 the three-digit padding is simply outgrown: frame 1000 is written as
        // "frame1000", with no padding added.
        QCOMPARE(names.at(999), QStringLiteral("long.gif-frame1000.png"));
        QCOMPARE(names.last(), QStringLiteral("long.gif-frame1200.png"));
    }

    void sameNameTwiceKeepsBothAnimations()
    {
        // The two animations share one file name but have different frame counts and hues (0 and
        // 120), so their frames must not collide in the shared temp folder.
        makeAnimation(fixture(QStringLiteral("a/jump.gif")), 3, 0);
        makeAnimation(fixture(QStringLiteral("b/jump.gif")), 5, 120);
        const Frames frames = CW::getInstance()->getFramesOfAnimations(
            {url(QStringLiteral("a/jump.gif")), url(QStringLiteral("b/jump.gif"))});
        QVERIFY(finishes(frames));
        const QList<QVariant> result = frames.result();
        // 3 frames from a plus 5 from b gives 8 results.
        QCOMPARE(result.size(), 8);
        QSet<QString> paths;
        for (const QVariant& frame : result)
            paths.insert(QUrl(frame.toString()).toLocalFile());
        QCOMPARE(paths.size(), 8); // no frame overwrote another
        // a's frames fill indices 0 to 2, so index 3 is b's first frame. Equal bytes would mean
        // one frame had overwritten the other.
        QFile firstOfA(QUrl(result.at(0).toString()).toLocalFile());
        QFile firstOfB(QUrl(result.at(3).toString()).toLocalFile());
        QVERIFY(firstOfA.open(QIODevice::ReadOnly) && firstOfB.open(QIODevice::ReadOnly));
        QVERIFY(firstOfA.readAll() != firstOfB.readAll());
    }

    // ffmpeg reads % in output names as a number pattern. The frame names must still carry the
    // literal "100%" from the source name.
    void percentSignInTheName()
    {
        makeAnimation(fixture(QStringLiteral("100%walk.gif")), 2);
        const Frames frames = CW::getInstance()->getFramesOfAnimations({url(QStringLiteral("100%walk.gif"))});
        QVERIFY(finishes(frames));
        const QList<QVariant> result = frames.result();
        QCOMPARE(fileNames(result),
                 (QStringList{QStringLiteral("100%walk.gif-frame001.png"), QStringLiteral("100%walk.gif-frame002.png")}));
    }

    // Names that are wildcards, options or patterns to other programs, and
    // one whose frame names would pass the file system's name limit.
    void awkwardNamesImportTheirFrames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("wildcard characters") << "star[1]?.gif";
        QTest::newRow("asterisk and braces") << "a*{b,c}.gif";
        QTest::newRow("leading dash") << "-walk.gif";
        QTest::newRow("percent patterns") << "%d 100%.gif";
        // 246 + 4 = 250 characters. Unshortened, "-frame001.png" (13 characters) would make 263.
        QTest::newRow("250 characters") << QString(246, QLatin1Char('n')) + QStringLiteral(".gif");
    }

    void awkwardNamesImportTheirFrames()
    {
        QFETCH(QString, name);
        makeAnimation(fixture(name), 3);
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        const Frames frames = CW::getInstance()->getFramesOfAnimations({url(name)});
        QVERIFY(finishes(frames));
        QCOMPARE(errors.count(), 0);
        const QList<QVariant> result = frames.result();
        QCOMPARE(result.size(), 3);
        // Frame names keep at most the first 235 characters of the source name. Short names pass
        // whole; the 250-character name becomes 235 'n' with no ".gif", so its frames are 235 + 13
        // = 248 characters long.
        const QString stem = name.left(235);
        for (int i = 0; i < 3; ++i) {
            const QString path = QUrl(result.at(i).toString()).toLocalFile();
            // The expected name uses i + 1 because frame numbers start at 1.
            QCOMPARE(QFileInfo(path).fileName(), stem + QStringLiteral("-frame%1.png").arg(i + 1, 3, 10, QLatin1Char('0')));
            QVERIFY(QFileInfo(path).size() > 0);
        }
    }

    // ffmpeg succeeds on a GIF with no picture in it, and writes nothing.
    void animationWithoutFramesIsReported()
    {
        QFile empty(fixture(QStringLiteral("empty.gif")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        // The length is given explicitly because the bytes include zeros, which would end a plain
        // C string early.
        empty.write(QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00\x3b", 13));
        empty.close();
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        const Frames frames = CW::getInstance()->getFramesOfAnimations(
            {url(QStringLiteral("first.png")), url(QStringLiteral("empty.gif")), url(QStringLiteral("second.png"))});
        QVERIFY(finishes(frames));
        // The frameless animation drops out of the list while the stills on either side remain.
        QCOMPARE(fileNames(frames.result()), (QStringList{QStringLiteral("first.png"), QStringLiteral("second.png")}));
        QCOMPARE(errors.count(), 1);
        const QVariantMap record = errors.first().first().toMap();
        QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("Import Movie Error"));
        // The description is "Could not import ", the path, a newline, then the reason.
        QCOMPARE(record.value(QStringLiteral("description")).toString(),
                 QStringLiteral("Could not import ") + fixture(QStringLiteral("empty.gif")) +
                     QStringLiteral("\nffmpeg found no frames in it"));
    }

    // What is not a regular file is told for what it is before ffmpeg opens
    // it: ffmpeg would wait for ever on a pipe, and read a device without end.
    // The files after it are imported all the same.
    void specialFilesAreRefusedBeforeFfmpeg_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a named pipe named .gif")
            << QByteArray("pipe.gif") << int(S_IFIFO) << "It is not a picture file but a named pipe.";
        QTest::newRow("a named pipe named .mp4")
            << QByteArray("pipe.mp4") << int(S_IFIFO) << "It is not a picture file but a named pipe.";
        QTest::newRow("a device named .gif")
            << QByteArray("null.gif") << int(S_IFCHR) << "It is not a picture file but a device.";
        QTest::newRow("a folder named .gif")
            << QByteArray("folder.gif") << int(S_IFDIR) << "It is a folder, not a picture.";
        // This regular file stays zero bytes long: only the non-UTF-8 row below gets content.
        QTest::newRow("an empty file") << QByteArray("empty-file.gif") << int(S_IFREG) << "The file is empty.";
        // Names reach the program as text: a byte that is no UTF-8 is lost on the way.
        QTest::newRow("a name that is not text") << QByteArray("walk\xff.gif") << int(S_IFREG)
                                                 << "Its name is not readable text (UTF-8), so it cannot be opened; "
                                                    "rename the file.";
    }

    void specialFilesAreRefusedBeforeFfmpeg()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, type);
        QFETCH(QString, reason);
        // The path is built as bytes so the 0xff byte in one name reaches the file system as it
        // is; a QString path could not carry it.
        const QByteArray path = QFile::encodeName(mFixtures.path()) + '/' + name;
        ::unlink(path.constData());
        // Folders come from mkdir and regular files from open; pipes and devices go through mknod.
        if (type == S_IFDIR) {
            QVERIFY(::mkdir(path.constData(), 0755) == 0);
        } else if (type == S_IFREG) {
            const int file = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            QVERIFY(file >= 0);
            // The file that is not empty has a whole animation in it.
            if (name.contains('\xff')) {
                QFile walk(fixture(QStringLiteral("walk.gif")));
                QVERIFY(walk.open(QIODevice::ReadOnly));
                const QByteArray bytes = walk.readAll();
                QCOMPARE(::write(file, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
            }
            ::close(file);
        } else {
            // The device numbers are passed only for a character device; a FIFO gets 0. mknod of
            // this kind usually needs root, which the failure message states.
            QVERIFY2(::mknod(path.constData(), mode_t(type) | 0644, type == S_IFCHR ? makedev(1, 3) : 0) == 0,
                     "special files are made as root");
        }
        // shown is both the path passed to the import and the path the error message must echo, in
        // native separators.
        const QString shown = QFile::decodeName(path);

        QSignalSpy errors(CW::getInstance(), &CW::postError);
        const Frames frames =
            CW::getInstance()->getFramesOfAnimations({QUrl::fromLocalFile(shown), url(QStringLiteral("first.png"))});
        QVERIFY(finishes(frames));
        // Only first.png comes back: the special file is refused on its own, and the file after it
        // is still imported.
        QCOMPARE(fileNames(frames.result()), QStringList{QStringLiteral("first.png")});
        QCOMPARE(errors.count(), 1);
        const QVariantMap record = errors.first().first().toMap();
        QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("Import Movie Error"));
        QCOMPARE(record.value(QStringLiteral("description")).toString(),
                 QStringLiteral("Could not import ") + QDir::toNativeSeparators(shown) + QLatin1Char('\n') + reason);
    }

    // Stills in a temporary location are copied into the program's own
    // folder, as their owner may change them; a pipe there is left where it
    // is, without waiting on it, for the measuring to tell what it is.
    void pipeInATemporaryLocationIsNotCopied()
    {
        // A .png name makes the pipe a still, not an animation, so it takes the still path rather
        // than ffmpeg.
        const QString pipe = QDir::tempPath() + QStringLiteral("/waiting-pipe.png");
        QFile::remove(pipe);
        // Reading this FIFO would block until some writer opens it, and none ever does, so any
        // read would stall the import until finishes timed out.
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0);
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        const Frames frames = CW::getInstance()->getFramesOfAnimations({QUrl::fromLocalFile(pipe)});
        QVERIFY(finishes(frames));
        // The pipe comes back as the same URL, not copied, and no error is raised at this stage.
        QCOMPARE(frames.result(), QList<QVariant>{QUrl::fromLocalFile(pipe).toString()});
        QCOMPARE(errors.count(), 0);
        QVERIFY(QFile::remove(pipe));
    }

    // One animation gives at most so many frames, the first ones; ffmpeg
    // stops there, and the user is told once.
    void framesPastTheLimitAreLeftOut_data()
    {
        QTest::addColumn<int>("frameCount");
        // Two rows: exactly the limit, which must pass silently, and three frames over it, which
        // must be cut and reported once.
        QTest::newRow("at the limit") << Cellwright::Limits::framesPerAnimation;
        QTest::newRow("past the limit") << Cellwright::Limits::framesPerAnimation + 3;
    }

    void framesPastTheLimitAreLeftOut()
    {
        QFETCH(int, frameCount);
        // The frame count is part of the name, so the two rows never share a fixture or frames.
        const QString name = QStringLiteral("tiny-%1.gif").arg(frameCount);
        // One-pixel frames of changing colours, each a frame of its own.
        ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("nullsrc=s=1x1:r=50,geq=r='mod(N,2)*255':g=128:b='mod(N,3)*100'"),
                QStringLiteral("-frames:v"), QString::number(frameCount), fixture(name)});
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        const Frames frames = CW::getInstance()->getFramesOfAnimations({url(name), url(QStringLiteral("first.png"))});
        QVERIFY(finishes(frames));
        const QStringList names = fileNames(frames.result());
        const int limit = Cellwright::Limits::framesPerAnimation;
        // limit frames plus the still that follows.
        QCOMPARE(names.size(), limit + 1);
        // The expected name is built with no zero padding, so it matches the three-digit form only
        // when the limit has at least three digits.
        QCOMPARE(names.at(limit - 1), name + QStringLiteral("-frame%1.png").arg(limit));
        QCOMPARE(names.last(), QStringLiteral("first.png"));
        // The frames left out are not kept either.
        QVERIFY(!QFileInfo::exists(CW::getInstance()->getMainTempDirectory() + QLatin1Char('/') + name +
                                   QStringLiteral("-frame%1.png").arg(limit + 1)));
        // At exactly the limit nothing is cut, so no message is expected and the remaining checks
        // do not apply.
        if (frameCount == limit) {
            QCOMPARE(errors.count(), 0);
            return;
        }
        QCOMPARE(errors.count(), 1);
        const QVariantMap record = errors.first().first().toMap();
        QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("Import Movie Error"));
        // QString::arg fills both %1 places with the limit, then %2 with the source path.
        QCOMPARE(record.value(QStringLiteral("description")).toString(),
                 QStringLiteral("Only the first %1 frames of %2 were imported: the program takes at most %1 frames "
                                "from one animation or movie.")
                     .arg(limit)
                     .arg(fixture(name)));
    }

    // Frames are extracted into the temporary folder; when its disk fills,
    // the user learns that, about which file, and the frames written so far
    // go at once.
    void fullDiskIsToldPlainly_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("files");
        // bytes sets the space on the small disk and files its file count. The second row has
        // megabytes to spare but room for only 16 files, far fewer than long.gif's 1200 frames.
        QTest::newRow("no byte left") << qint64(64 * 1024) << qint64(0);
        QTest::newRow("no file left") << qint64(4 * 1024 * 1024) << qint64(16);
    }

    void fullDiskIsToldPlainly()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, files);
        Cellwright::Test::SmallDisk disk(bytes, files);
        // Mounting the small disk can fail on some machines; the test is then skipped with the
        // reason given.
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        // QDir::tempPath follows TMPDIR on Unix, so this sends the import's frames onto the small
        // disk.
        const QByteArray temporaryFolder = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(disk.path()));
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        const Frames frames = CW::getInstance()->getFramesOfAnimations({url(QStringLiteral("long.gif"))});
        const bool finished = finishes(frames);
        // Restored before any check: a failed QVERIFY returns at once and would otherwise leave
        // TMPDIR pointing at the small disk for later tests.
        qputenv("TMPDIR", temporaryFolder);
        QVERIFY(finished);
        // Not one frame is returned, even though some were written before the disk filled.
        QCOMPARE(frames.result().size(), 0);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toMap().value(QStringLiteral("description")).toString(),
                 QStringLiteral("Could not import ") + fixture(QStringLiteral("long.gif")) +
                     QStringLiteral("\nNo space is left on the device of the temporary folder ") + disk.path() +
                     QStringLiteral(": its frames could not be written there."));
        // The disk is left with no entries at all, hidden ones included: the frames written and
        // any folder holding them are gone.
        QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void failedConversions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // The byte length 30 is given explicitly because the data starts with zero bytes.
        QTest::newRow("damaged movie") << "damaged.mp4"
                                       << QByteArray("\x00\x00\x00\x18"
                                                     "ftypmp42 not really a movie",
                                                     30)
                                       << "Invalid data found when processing input";
        // A playlist dressed as a movie must not pull in other local files.
        QTest::newRow("playlist named .avi") << "clip.avi"
                                             << QByteArray("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n"
                                                           "#EXTINF:1.0,\nsecret.ts\n#EXT-X-ENDLIST\n")
                                             << "Invalid data found when processing input";
    }

    void failedConversions()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // A real movie is placed where the playlist's relative entry points, so the import must
        // fail even though a target exists.
        makeAnimation(fixture(QStringLiteral("secret.ts")), 5);
        QFile file(fixture(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        QSignalSpy errors(CW::getInstance(), &CW::postError);
        const Frames frames = 
            CW::getInstance()->getFramesOfAnimations({url(QStringLiteral("first.png")), url(name)});
        QVERIFY(finishes(frames));
        // first.png is in the request, yet nothing comes back: a failed conversion empties the
        // whole result, unlike a frameless animation, which drops out alone.
        QCOMPARE(frames.result().size(), 0);
        QCOMPARE(errors.count(), 1);
        const QVariantMap record = errors.first().first().toMap();
        QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("Import Movie Error"));
        // The user's file and ffmpeg's reason, without its banner.
        const QString description = record.value(QStringLiteral("description")).toString();
        QVERIFY2(description.startsWith(QStringLiteral("Could not import ") + fixture(name) + QStringLiteral("\n")),
                 qPrintable(description));
        // ffmpeg's own reason must appear, but not its version banner.
        QVERIFY2(description.contains(reason), qPrintable(description));
        QVERIFY2(!description.contains(QStringLiteral("ffmpeg version")), qPrintable(description));
    }

    // Playlists dressed as movies, whose entries point at a local web server
    // and at a movie in another folder: the import fails, nothing connects,
    // and the other movie is never opened.
    void playlistsReachNothingOutside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // The port was chosen by listen in initTestCase; QTest calls data functions only after
        // initTestCase.
        const QByteArray web = QStringLiteral("http://127.0.0.1:%1/a.ts").arg(mServer.serverPort()).toUtf8();
        const QByteArray secret = QFile::encodeName(fixture(QStringLiteral("elsewhere/secret.ts")));
        // Three entries: the web URL, the absolute path to secret.ts, and the same path as a file:
        // URL.
        const QByteArray hls = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + web + "\n#EXTINF:1.0,\n" + secret +
                               "\n#EXTINF:1.0,\nfile:" + secret + "\n#EXT-X-ENDLIST\n";
        const QByteArray ffconcat = "ffconcat version 1.0\nfile '" + web + "'\nfile '" + secret + "'\n";
        QTest::newRow("hls as mp4") << "hls.mp4" << hls;
        QTest::newRow("hls as mkv") << "hls.mkv" << hls;
        QTest::newRow("hls as mpg") << "hls.mpg" << hls;
        QTest::newRow("ffconcat as mov") << "concat.mov" << ffconcat;
        QTest::newRow("ffconcat as avi") << "concat.avi" << ffconcat;
    }

    void playlistsReachNothingOutside()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFile file(fixture(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Watches secret.ts for any open while the import runs.
        Cellwright::Test::OpenWatch secret(fixture(QStringLiteral("elsewhere/secret.ts")));
        QVERIFY(secret.isWatching());

        QSignalSpy errors(CW::getInstance(), &CW::postError);
        const Frames frames = CW::getInstance()->getFramesOfAnimations({url(name)});
        QVERIFY(finishes(frames));
        QCOMPARE(frames.result().size(), 0);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toMap().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Import Movie Error"));
        // A short pause, so a connection attempt made near the end of ffmpeg's run has time to
        // reach the server.
        QTest::qWait(50);
        QVERIFY(!mServer.hasPendingConnections());
        QVERIFY(!secret.opened());
    }

    // The import's ffmpeg runs under the launcher's filter: seen from outside
    // while it works through a long animation.
    void importRunsFfmpegConfined()
    {
        // long.gif keeps ffmpeg running long enough to be inspected from outside.
        const Frames frames = CW::getInstance()->getFramesOfAnimations({url(QStringLiteral("long.gif"))});
        QList<Cellwright::Test::ChildProcess> running;
        // Polls for an ffmpeg child until one is seen or the import ends, whichever comes first.
        // The loop runs events, so the import keeps going meanwhile.
        QVERIFY(QTest::qWaitFor(
            [&] {
                running = Cellwright::Test::childProcesses(QStringLiteral("ffmpeg"));
                return !running.isEmpty() || frames.isFinished();
            },
            60000));
        QVERIFY2(!running.isEmpty(), "ffmpeg ended before it was seen");
        // The child must run with no_new_privs set.
        QVERIFY(running.first().noNewPrivileges);
        QCOMPARE(running.first().seccompMode, 2);
        QVERIFY(finishes(frames));
        QCOMPARE(frames.result().size(), 1200);
    }

    // Only one import runs at a time. A second request made while one is running is canceled and
    // finished at once, with no results, and the first import still completes with all 1200
    // frames.
    void secondRequestWhileRunningIsRefused()
    {
        CW* cw = CW::getInstance();
        const Frames first = cw->getFramesOfAnimations({url(QStringLiteral("long.gif"))});
        const Frames second = cw->getFramesOfAnimations({url(QStringLiteral("first.png"))});
        QVERIFY(second.isCanceled());
        QVERIFY(second.isFinished());
        QCOMPARE(second.resultCount(), 0);
        QVERIFY(finishes(first));
        QCOMPARE(first.result().size(), 1200);
    }

    void cancelMidRunRemovesItsFolder()
    {
        CW* cw = CW::getInstance();
        // Taken before the import starts, so the folder the import creates shows up as exactly one
        // extra entry.
        const QStringList before = importFolders();
        QSignalSpy details(cw, &CW::progressDetails);
        Frames frames = cw->getFramesOfAnimations({url(QStringLiteral("long.gif"))});
        // Waiting for the first progress report ensures ffmpeg is running before the cancel.
        QTRY_VERIFY_WITH_TIMEOUT(details.count() > 0, 30000); // ffmpeg is talking
        QCOMPARE(importFolders().size(), before.size() + 1);
        // The cancel takes effect before the call returns: the future is canceled and the import's
        // folder is removed without any wait.
        cw->cancelImport();
        QVERIFY(frames.isCanceled());
        QCOMPARE(importFolders(), before);
        // Even after a pause the canceled future is never marked finished, and it holds no
        // results.
        QTest::qWait(100);
        QVERIFY(!frames.isFinished());
        QCOMPARE(frames.resultCount(), 0);

        // The next request is accepted again.
        const Frames next = cw->getFramesOfAnimations({url(QStringLiteral("walk.gif"))});
        // A canceled import does not block the next request; walk.gif's 12 frames come back.
        QVERIFY(finishes(next));
        QCOMPARE(next.result().size(), 12);
    }

    void ffmpegThatCannotStartFailsTheImport_data()
    {
        QTest::addColumn<bool>("presentWithoutPermission");
        QTest::addColumn<QString>("plainReason");
        // Both rows must share the general "could not be started" text but give different plain
        // reasons.
        QTest::newRow("missing") << false << "the ffmpeg program was not found";
        QTest::newRow("not executable") << true << "the ffmpeg program could not be run";
    }

    void ffmpegThatCannotStartFailsTheImport()
    {
        QFETCH(bool, presentWithoutPermission);
        QFETCH(QString, plainReason);
        // An empty folder that becomes the whole PATH, so ffmpeg is missing unless a fake one is
        // placed here.
        QTemporaryDir path;
        if (presentWithoutPermission) {
            QFile fake(path.filePath(QStringLiteral("ffmpeg")));
            QVERIFY(fake.open(QIODevice::WriteOnly));
            // The script would succeed if it ran, but the owner read and write permissions leave
            // no execute bit, so the start fails on permission rather than on content.
            fake.write("#!/bin/sh\nexit 0\n");
            fake.close();
            QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }
        // Points PATH only at this folder; init restores the saved PATH before the next test.
        qputenv("PATH", path.path().toLocal8Bit());

        QSignalSpy errors(CW::getInstance(), &CW::postError);
        const Frames frames = CW::getInstance()->getFramesOfAnimations({url(QStringLiteral("walk.gif"))});
        QVERIFY(finishes(frames));
        QCOMPARE(frames.result().size(), 0);
        QCOMPARE(errors.count(), 1);
        const QVariantMap record = errors.first().first().toMap();
        QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("Import Movie Error"));
        QVERIFY(record.value(QStringLiteral("description")).toString().contains(QStringLiteral("could not be started")));
        QVERIFY2(record.value(QStringLiteral("description")).toString().contains(plainReason),
                 qPrintable(record.value(QStringLiteral("description")).toString()));
    }

    void animationFileTypes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("animation");
        // The suffix is matched case-insensitively (GIF, Mpg2), and only the last suffix counts:
        // clip.tar.mp4 is an animation, anim.gif.png is not. webm is not counted, and a file with
        // no suffix is not one even when its folder ends in .gif.
        QTest::newRow("GIF upper case") << "/x/WALK.GIF" << true;
        QTest::newRow("Mpg2 mixed case") << "/x/a.Mpg2" << true;
        QTest::newRow("clip.tar.mp4") << "/x/clip.tar.mp4" << true;
        QTest::newRow("anim.gif.png") << "/x/anim.gif.png" << false;
        QTest::newRow("webm") << "/x/a.webm" << false;
        QTest::newRow("no suffix") << "/x.gif/name" << false;
        QTest::newRow("encoded") << "/x/my%20clip.mkv" << true;
    }

    void animationFileTypes()
    {
        QFETCH(QString, path);
        QFETCH(bool, animation);
        // The URL is built from text, so "%20" in the path is read as an escape and the file name
        // ends in ".mkv" all the same.
        QCOMPARE(CW::getInstance()->isAnimationFileType(QUrl(QStringLiteral("file://") + path)), animation);
    }
};

// Runs under a QCoreApplication with no GUI. Because the Q_OBJECT class is declared in this .cpp,
// its moc output is included at the end.
QTEST_GUILESS_MAIN(TestCWImport)
#include "tst_cwimport.moc"
