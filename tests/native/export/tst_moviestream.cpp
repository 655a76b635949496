// Movies made from the frames' pictures streamed to the real ffmpeg: the
// same pictures as a movie made of the frames written as files, the frames'
// own durations as the movie's times, an encoder that dies while it reads,
// a GIF too large for one run, and ffmpeg started before the export.
#include "core/keys.h"
#include "export/framepicture.h"
#include "export/imageutil.h"
#include "export/moviecommand.h"
#include "export/moviestream.h"
#include "exportfixtures.h"
#include "movieprobe.h"
#include "services/cw.h"
#include "shared/testutils.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <future>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

using namespace Cellwright;
using namespace Cellwright::ExportTest;
using Cellwright::V1::CW;

namespace {

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The processes this one started that run `name` (the command of
// /proc/PID/comm), from every thread's list of children.
QList<pid_t> childrenNamed(const QString& name)
{
    QList<pid_t> found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& pid : children.readAll().split(' ')) {
            if (pid.trimmed().isEmpty())
                continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed().startsWith(name.toLatin1()))
                found << pid_t(pid.trimmed().toInt());
        }
    }
    return found;
}

// The one ffmpeg this process runs, through the launcher or once the
// launcher has become it (the same process); -1 when none shows within 30 s.
pid_t encoderProcess()
{
    for (int waited = 0; waited < 30000; waited += 10) {
        const QList<pid_t> found =
            childrenNamed(QStringLiteral("cellwright-ffmp")) + childrenNamed(QStringLiteral("ffmpeg"));
        if (found.size() == 1)
            return found.first();
        QTest::qWait(10);
    }
    return -1;
}

// Runs ffmpeg with `arguments`; true when it made its output.
bool ffmpeg(const QStringList& arguments)
{
    return runTool(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + arguments)
        .has_value();
}

} // namespace

class TestMovieStream : public QObject
{
    Q_OBJECT

    ExportScratch mScratch;

    QString source(const QString& name) const { return mScratch.source(name); }

    // A movie export of `frames` in cells of `cell` at 12 frames a second.
    QVariantMap movieRecord(const QVariantList& frames, QSizeF cell, const QString& ext) const
    {
        QVariantMap record =
            documentRecord(frames, cell, int(frames.size()), QSizeF(cell.width() * frames.size(), cell.height()));
        record.insert(startFrameKey, 0);
        record.insert(endFrameKey, frames.size() - 1);
        record.insert(movieFPSKey, 12);
        record.insert(frameNameKey, QStringLiteral("movieFrame"));
        record.insert(fileExtKey, QStringLiteral("png"));
        record.insert(bitDepthKey, 32);
        record.insert(fileExtMovieKey, ext);
        return record;
    }

    // Frames that take every step of the composing: a whole picture, a
    // trimmed one, one cut out of a sheet, one smaller than the cell, a
    // palette picture, and transparent borders.
    QVariantList composedFrames() const
    {
        return {wholeFrame(source(QStringLiteral("pattern.png")), QSize(30, 20)),
                frameElement(source(QStringLiteral("bordered.png")), QRectF(0, 0, 30, 21), QRectF(4, 4, 22, 13)),
                frameElement(source(QStringLiteral("pattern.png")), QRectF(10, 5, 15, 9), QRectF(10, 5, 15, 9)),
                wholeFrame(source(QStringLiteral("palette.png")), QSize(9, 7)),
                wholeFrame(source(QStringLiteral("bordered.png")), QSize(30, 21))};
    }

    // Runs a movie export to its end; false when it did not end.
    static bool exportMovie(ImageUtil& exporter, const QVariantMap& record, const QString& path)
    {
        QSignalSpy finished(CW::getInstance(), &CW::progressFinished);
        exporter.processAsMovie(record, path);
        return finished.count() == 1 || finished.wait(60000);
    }

    // The movie the export made before it streamed the pictures: every
    // frame written as a 32-bit PNG by the frames export, then ffmpeg
    // reading the numbered files (for a GIF, in two runs with a palette).
    QString moviePerFrameFiles(const QVariantMap& movie, const QString& ext)
    {
        const QString folder = mScratch.freshFolder();
        ImageUtil exporter;
        QVariantMap frames = movie;
        frames.insert(saveFolderPathKey, QUrl::fromLocalFile(folder).toString());
        exporter.processAsFiles(frames);
        const QString pattern = folder + QStringLiteral("/movieFrame%d.png");
        const QString path = folder + QStringLiteral("/reference.") + ext;
        const QString rate = movie.value(movieFPSKey).toString();
        if (ext == QLatin1String("gif")) {
            const QString palette = folder + QStringLiteral("/palette.png");
            const bool made =
                ffmpeg({QStringLiteral("-i"), pattern, QStringLiteral("-vf"), QStringLiteral("palettegen"), palette}) &&
                ffmpeg({QStringLiteral("-framerate"), rate, QStringLiteral("-i"), pattern, QStringLiteral("-i"),
                        palette, QStringLiteral("-lavfi"), QStringLiteral("paletteuse=alpha_threshold=128"),
                        QStringLiteral("-gifflags"), QStringLiteral("-offsetting"), path});
            return made ? path : QString();
        }
        QStringList arguments{QStringLiteral("-r"), rate,   QStringLiteral("-f"), QStringLiteral("image2"),
                              QStringLiteral("-i"), pattern};
        if (ext == QLatin1String("mp4") || ext == QLatin1String("mov"))
            arguments << QStringLiteral("-vf") << QStringLiteral("pad=ceil(iw/2)*2:ceil(ih/2)*2");
        if (ext != QLatin1String("apng"))
            arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
        return ffmpeg(arguments << path) ? path : QString();
    }

    // Frames of one noise picture of 256 x 256 pixels: ffmpeg takes seconds
    // over them, and the stream is hundreds of megabytes long.
    QVariantMap longNoiseRecord(int count) const
    {
        QVariantList frames;
        for (int i = 0; i < count; ++i)
            frames << wholeFrame(source(QStringLiteral("noise.png")), QSize(256, 256));
        return movieRecord(frames, QSizeF(256, 256), QStringLiteral("mp4"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("ffmpeg and ffprobe are needed");
        QVERIFY(mScratch.isValid());
        QVERIFY(writePatternPng(source(QStringLiteral("pattern.png")), QSize(30, 20)));
        QVERIFY(writePatternPng(source(QStringLiteral("bordered.png")), QSize(30, 21), 4));
        QVERIFY(writePalettePng(source(QStringLiteral("palette.png")), QSize(9, 7)));
        QVERIFY(writeNoisePng(source(QStringLiteral("noise.png")), QSize(256, 256), 3));
        for (int i = 0; i < 3; ++i)
            QVERIFY(writeSolidPng(source(QStringLiteral("solid%1.png").arg(i)), QSize(512, 512), frameColour(i)));
    }

    // Streamed or written as files first, the frames reach ffmpeg as the
    // same pixels: the lossless formats come out alike pixel for pixel, the
    // others within what their codec changes.
    void samePicturesAsThroughFrameFiles_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QSizeF>("cell");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("apng") << "apng" << QSizeF(33, 23) << 0;
        QTest::newRow("gif") << "gif" << QSizeF(33, 23) << 0;
        // The same pictures in give the same movie here; a codec may round
        // a little differently elsewhere.
        QTest::newRow("mp4, odd cells padded") << "mp4" << QSizeF(33, 23) << 2;
        QTest::newRow("mov, even cells") << "mov" << QSizeF(34, 22) << 2;
        QTest::newRow("avi") << "avi" << QSizeF(33, 23) << 2;
    }

    void samePicturesAsThroughFrameFiles()
    {
        QFETCH(QString, ext);
        QFETCH(QSizeF, cell);
        QFETCH(int, tolerance);
        const QVariantMap record = movieRecord(composedFrames(), cell, ext);
        const QString reference = moviePerFrameFiles(record, ext);
        QVERIFY(!reference.isEmpty());
        const QString folder = mScratch.freshFolder();
        const QString path = folder + QStringLiteral("/streamed.") + ext;
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        ImageUtil exporter;
        QVERIFY(exportMovie(exporter, record, path));
        QCOMPARE(errorRecords(errors), QList<QVariantMap>{});

        const DecodedMovie streamed = decodeMovie(path);
        const DecodedMovie expected = decodeMovie(reference);
        QCOMPARE(streamed.frames, 5);
        QCOMPARE(streamed.size, expected.size);
        QCOMPARE(streamed.frames, expected.frames);
        QCOMPARE(streamed.rgba.size(), expected.rgba.size());
        int worst = 0;
        for (int i = 0; i < streamed.rgba.size(); ++i)
            worst = qMax(worst, qAbs(int(uchar(streamed.rgba[i])) - int(uchar(expected.rgba[i]))));
        QVERIFY2(worst <= tolerance, qPrintable(QStringLiteral("a channel differs by %1").arg(worst)));
        QCOMPARE(probe(path).value(QStringLiteral("r_frame_rate")), QStringLiteral("12/1"));
    }

    // Transparent pixels stay transparent in the formats that keep alpha.
    void transparencyKept_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("gif") << "gif";
        QTest::newRow("apng") << "apng";
    }

    void transparencyKept()
    {
        QFETCH(QString, ext);
        const QString folder = mScratch.freshFolder();
        const QString path = folder + QStringLiteral("/clear.") + ext;
        ImageUtil exporter;
        QVERIFY(exportMovie(
            exporter,
            movieRecord({wholeFrame(source(QStringLiteral("bordered.png")), QSize(30, 21))}, QSizeF(40, 31), ext),
            path));
        const DecodedMovie movie = decodeMovie(path);
        QCOMPARE(movie.size, QSize(40, 31));
        QCOMPARE(movie.frames, 1);
        const auto alpha = [&movie](int x, int y) {
            return int(uchar(movie.rgba.at((y * movie.size.width() + x) * 4 + 3)));
        };
        // The cell around the picture, and the picture's own transparent border.
        QCOMPARE(alpha(0, 0), 0);
        QCOMPARE(alpha(39, 30), 0);
        QCOMPARE(alpha(5 + 1, 5 + 1), 0);
        QCOMPARE(alpha(20, 15), 255);
    }

    // Frames with durations of their own show for that long: each starts
    // at the sum of the durations before it, within a millisecond (a GIF
    // keeps hundredths of a second, so its durations are in tens), and the
    // last one lasts its own.
    void frameDurationsBecomeTimes_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QVariantList>("durations");
        QTest::addColumn<QList<double>>("starts");
        QTest::addColumn<double>("end");
        // A frame without a duration shows for one frame at 12 a second: 83.333 ms.
        const QVariantList mixed{100, 40, QVariant(), 1, 33.4, 500};
        const QList<double> mixedStarts{0, 0.1, 0.14, 0.223, 0.224, 0.258};
        for (const char* ext : {"mp4", "mov", "m4v", "avi", "apng"})
            QTest::newRow(ext) << QString(ext) << mixed << mixedStarts << 0.758;
        QTest::newRow("gif") << "gif" << QVariantList{100, 40, 250, 20, 30, 500}
                             << QList<double>{0, 0.1, 0.14, 0.39, 0.41, 0.44} << 0.94;
    }

    void frameDurationsBecomeTimes()
    {
        QFETCH(QString, ext);
        QFETCH(QVariantList, durations);
        QFETCH(QList<double>, starts);
        QFETCH(double, end);
        QVariantList frames;
        for (int i = 0; i < durations.size(); ++i) {
            QVariantMap frame = wholeFrame(source(QStringLiteral("pattern.png")), QSize(30, 20));
            if (durations.at(i).isValid())
                frame.insert(frameDurationKey, durations.at(i));
            frames << frame;
        }
        const QString folder = mScratch.freshFolder();
        const QString path = folder + QStringLiteral("/timed.") + ext;
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        ImageUtil exporter;
        QVERIFY(exportMovie(exporter, movieRecord(frames, QSizeF(30, 20), ext), path));
        QCOMPARE(errorRecords(errors), QList<QVariantMap>{});

        const MovieTimes times = movieTimes(path);
        QCOMPARE(times.starts.size(), starts.size());
        for (int i = 0; i < starts.size(); ++i)
            QVERIFY2(qAbs(times.starts.at(i) - starts.at(i)) <= 0.001,
                     qPrintable(QStringLiteral("frame %1 starts at %2 s").arg(i).arg(times.starts.at(i))));
        QVERIFY2(qAbs(times.end - end) <= 0.001, qPrintable(QStringLiteral("the movie ends at %1 s").arg(times.end)));
        QCOMPARE(decodeMovie(path).frames, int(starts.size()));
    }

    void unusableDurationsAreRefused_data()
    {
        QTest::addColumn<QVariant>("duration");
        QTest::newRow("none at all") << QVariant(0);
        QTest::newRow("less than a millisecond") << QVariant(0.4);
        QTest::newRow("negative") << QVariant(-40);
        QTest::newRow("not a number") << QVariant(QStringLiteral("slow"));
        QTest::newRow("longer than a frame can show") << QVariant(70000);
    }

    void unusableDurationsAreRefused()
    {
        QFETCH(QVariant, duration);
        QVariantMap frame = wholeFrame(source(QStringLiteral("pattern.png")), QSize(30, 20));
        frame.insert(frameDurationKey, duration);
        const QString folder = mScratch.freshFolder();
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        QSignalSpy status(CW::getInstance(), &CW::progressStatus);
        ImageUtil exporter;
        exporter.processAsMovie(movieRecord({wholeFrame(source(QStringLiteral("pattern.png")), QSize(30, 20)), frame},
                                            QSizeF(30, 20), QStringLiteral("mp4")),
                                folder + QStringLiteral("/clip.mp4"));
        QVERIFY(!exporter.isEncoding());
        QCOMPARE(status.count(), 0);
        const QList<QVariantMap> records = errorRecords(errors);
        QCOMPARE(records.size(), 1);
        const QString description = records.first().value(QStringLiteral("description")).toString();
        QVERIFY2(description.startsWith(QStringLiteral("Could not save\nFrame 1 shows for ")), qPrintable(description));
        QVERIFY(entriesOf(folder).isEmpty());
    }

    // An encoder that dies while the frames stream to it leaves the user's
    // movie as it was and is reported; the pipe it leaves behind does not
    // end this process. Killed as it starts (before it reads anything) and
    // once it has read part of the stream.
    void killedEncoderKeepsTheOldMovie_data()
    {
        QTest::addColumn<bool>("whileReading");
        QTest::newRow("as it starts") << false;
        QTest::newRow("while it reads") << true;
    }

    void killedEncoderKeepsTheOldMovie()
    {
        QFETCH(bool, whileReading);
        const QString folder = mScratch.freshFolder();
        const QString target = folder + QStringLiteral("/clip.mp4");
        QVERIFY(Test::writeFile(target, "the user's own movie"));
        CW* cw = CW::getInstance();
        QSignalSpy errors(cw, &CW::postError);
        QSignalSpy details(cw, &CW::progressDetails);
        QSignalSpy status(cw, &CW::progressStatus);
        QSignalSpy finished(cw, &CW::progressFinished);

        ImageUtil exporter;
        // 2000 frames of 256 x 256: 500 megabytes, seconds of encoding.
        exporter.processAsMovie(longNoiseRecord(2000), target);
        QVERIFY(exporter.isEncoding());
        const pid_t encoder = encoderProcess();
        QVERIFY(encoder > 0);
        if (whileReading) {
            // ffmpeg describes its input once it has read the start of the stream.
            QTRY_VERIFY_WITH_TIMEOUT(texts(details).join(QString()).contains(QStringLiteral("Input #0")), 30000);
        }
        QCOMPARE(finished.count(), 0);
        QCOMPARE(::kill(encoder, SIGKILL), 0);
        QVERIFY(finished.count() == 1 || finished.wait(30000));

        QVERIFY(!exporter.isEncoding());
        const QList<QVariantMap> records = errorRecords(errors);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().value(QStringLiteral("title")).toString(), QStringLiteral("Export Movie"));
        QCOMPARE(records.first().value(QStringLiteral("description")).toString(),
                 QStringLiteral("Could not save\nffmpeg could not make ") + target +
                     QStringLiteral(":\nffmpeg stopped unexpectedly"));
        QCOMPARE(texts(status).last(), QStringLiteral("Export Failed"));
        QCOMPARE(Test::readFile(target), QByteArray("the user's own movie"));
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("clip.mp4")});
    }

    // A pipe whose reader is gone fails the stream with EPIPE, even where
    // the signal such a write raises would end the process.
    void pipeWithoutReaderEndsTheStream()
    {
        const auto earlier = std::signal(SIGPIPE, SIG_DFL);
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        ::close(ends[0]);
        MovieStream::Frames frames;
        for (int i = 0; i < 8; ++i)
            frames.pictures.emplace_back(wholeFrame(source(QStringLiteral("noise.png")), QSize(256, 256)));
        frames.cell = QSize(256, 256);
        frames.picture = QSize(256, 256);
        QString refusal;
        const std::optional<MovieTiming> timing =
            MovieTiming::read(QVariantList{wholeFrame(source(QStringLiteral("noise.png")), QSize(256, 256))},
                              FrameRange{0, 0}, 12, refusal);
        QVERIFY(timing);
        std::promise<void> ended;
        MovieStream stream(frames, *timing, ends[1], [&ended] { ended.set_value(); });
        QCOMPARE(ended.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
        const MovieStream::Outcome outcome = stream.outcome();
        std::signal(SIGPIPE, earlier);
        QVERIFY(!outcome.complete);
        QCOMPARE(outcome.writeError, EPIPE);
        QVERIFY(outcome.unreadable.empty());
    }

    // A frame whose picture cannot be read stops the movie: each such frame
    // is named, as the other exports name them, and the old movie stays.
    void unreadableFramesKeepTheOldMovie()
    {
        QVERIFY(writeSolidFrameSources(mScratch, 1));
        QVERIFY(Test::writeFile(source(QStringLiteral("text.png")), "not a picture at all"));
        const QString folder = mScratch.freshFolder();
        const QString target = folder + QStringLiteral("/clip.gif");
        QVERIFY(Test::writeFile(target, "the user's own animation"));
        const QString difference =
            differenceFromBadFrameRecords(mScratch, QStringLiteral("Export Movie"), [&](const QVariantList& frames) {
                ImageUtil exporter;
                QVERIFY(exportMovie(exporter, movieRecord(frames, QSizeF(4, 4), QStringLiteral("gif")), target));
            });
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(Test::readFile(target), QByteArray("the user's own animation"));
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("clip.gif")});
    }

    // A GIF whose pictures would not all fit in one run's memory takes two
    // runs over them: the palette first, into a folder of the program's own
    // that only those two runs see, then the movie; the folder goes after.
    // A GIF of more pictures than one run may hold: here, with the limit set
    // below what 30 frames of 64 x 64 take, rather than hundreds of megabytes.
    void largeGifTakesTwoRuns()
    {
        MovieCommand::setMostGifBytesInOneRun(64 * 64 * 4 * 20);
        const auto restore = qScopeGuard([] { MovieCommand::setMostGifBytesInOneRun(256LL << 20); });
        QVariantList frames;
        for (int i = 0; i < 30; ++i)
            frames << wholeFrame(source(QStringLiteral("solid%1.png").arg(i / 10)), QSize(64, 64));
        const QString folder = mScratch.freshFolder();
        const QString path = folder + QStringLiteral("/large.gif");
        const QStringList temporaryBefore = entriesOf(QDir::tempPath());
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        {
            const LaunchCapture capture;
            ImageUtil exporter;
            QVERIFY(exportMovie(exporter, movieRecord(frames, QSizeF(64, 64), QStringLiteral("gif")), path));
        }
        QCOMPARE(errorRecords(errors), QList<QVariantMap>{});
        QCOMPARE(LaunchCapture::lines().size(), 2);
        QVERIFY2(LaunchCapture::lines().at(0).contains(QStringLiteral("palettegen")) &&
                     !LaunchCapture::lines().at(0).contains(QStringLiteral("\"--read\"")),
                 qPrintable(LaunchCapture::lines().at(0)));
        QVERIFY2(LaunchCapture::lines().at(1).contains(QStringLiteral("\"--read\"")) &&
                     LaunchCapture::lines().at(1).contains(QStringLiteral("palette.png")),
                 qPrintable(LaunchCapture::lines().at(1)));
        QCOMPARE(entriesOf(QDir::tempPath()), temporaryBefore);
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("large.gif")});

        const DecodedMovie movie = decodeMovie(path);
        QCOMPARE(movie.size, QSize(64, 64));
        QCOMPARE(movie.frames, 30);
        const qint64 frameBytes = 64LL * 64 * 4;
        for (int frame : {0, 15, 29}) {
            const char* pixel = movie.rgba.constData() + frame * frameBytes + (32 * 64 + 32) * 4;
            const QColor colour{int(uchar(pixel[0])), int(uchar(pixel[1])), int(uchar(pixel[2]))};
            QVERIFY2(near(colour, frameColour(frame / 10), 12), qPrintable(colour.name()));
        }
    }

    // The command line starts ffmpeg while it reads its inputs: the export
    // that follows feeds that run, and no other is started. An export that
    // asks for another movie ends it and runs its own; an exporter that
    // goes without exporting leaves nothing behind.
    void earlyStartedEncoderServesTheExport_data()
    {
        QTest::addColumn<QString>("preparedName");
        QTest::addColumn<QString>("preparedRate");
        QTest::addColumn<int>("runs");
        QTest::newRow("the same movie") << "clip.mp4"
                                        << "12" << 1;
        QTest::newRow("another rate") << "clip.mp4"
                                      << "25" << 2;
        QTest::newRow("another file") << "other.mp4"
                                      << "12" << 2;
    }

    void earlyStartedEncoderServesTheExport()
    {
        QFETCH(QString, preparedName);
        QFETCH(QString, preparedRate);
        QFETCH(int, runs);
        const QString folder = mScratch.freshFolder();
        const QString path = folder + QStringLiteral("/clip.mp4");
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        {
            const LaunchCapture capture;
            ImageUtil exporter;
            exporter.prepareMovie(folder + QLatin1Char('/') + preparedName, preparedRate);
            QVERIFY(!exporter.isEncoding());
            QVERIFY(exportMovie(exporter, movieRecord(composedFrames(), QSizeF(34, 22), QStringLiteral("mp4")), path));
        }
        QCOMPARE(errorRecords(errors), QList<QVariantMap>{});
        QCOMPARE(LaunchCapture::lines().size(), runs);
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("clip.mp4")});
        const QMap<QString, QString> facts = probe(path);
        QCOMPARE(facts.value(QStringLiteral("nb_read_frames")), QStringLiteral("5"));
        QCOMPARE(facts.value(QStringLiteral("r_frame_rate")), QStringLiteral("12/1"));
    }

    void earlyStartedEncoderWithoutExportLeavesNothing()
    {
        const QString folder = mScratch.freshFolder();
        const QString target = folder + QStringLiteral("/clip.mp4");
        QVERIFY(Test::writeFile(target, "the user's own movie"));
        {
            ImageUtil exporter;
            exporter.prepareMovie(target, QStringLiteral("24"));
            QVERIFY(encoderProcess() > 0);
        }
        QCOMPARE(Test::readFile(target), QByteArray("the user's own movie"));
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("clip.mp4")});
        QTRY_COMPARE(childrenNamed(QStringLiteral("ffmpeg")).size(), 0);
    }
};

QTEST_MAIN(TestMovieStream)
#include "tst_moviestream.moc"
