// Movie export with the real ffmpeg: the command lines, the movies it makes,
// the progress it reports, and its failures.
#include "core/keys.h"
#include "export/imageutil.h"
#include "export/moviecommand.h"
#include "exportfixtures.h"
#include "formats/ffmpeglaunch.h"
#include "movieprobe.h"
#include "savedialoganswer.h"
#include "services/cw.h"
#include "shared/testutils.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace Cellwright;
using namespace Cellwright::ExportTest;
using Cellwright::V1::CW;

// Runs ImageUtil's movie export against the ffmpeg and ffprobe found on PATH. It spies on the
// shared CW instance's error and progress signals and probes the written files. Each test uses its
// own folder from the scratch area.
class TestMovieExport : public QObject
{
    Q_OBJECT

    ExportScratch mScratch;
    // PATH as it was at start-up, restored before every test because one failing-encoder row
    // replaces PATH with a folder holding no ffmpeg.
    QByteArray mSystemPath;

    QString source(const QString& name) const { return mScratch.source(name); }
    QString freshFolder() { return mScratch.freshFolder(); }

    // Three frames of 12 x 12 in cells of `cell`: red-ish, green-ish, blue-ish.
    QVariantMap movieRecord(const QString& ext, const QVariant& fps, QSizeF cell = QSizeF(16, 16), long long start = 0,
                            long long end = 2) const
    {
        // The three sources m0.png to m2.png are written in initTestCase, so records built before
        // it would point at missing files.
        QVariantList frames;
        for (int i = 0; i < 3; ++i)
            frames << wholeFrame(source(QStringLiteral("m%1.png").arg(i)), QSize(12, 12));
        // The sheet is three cells wide and one cell high, and each 12 x 12 frame sits in a cell
        // of `cell`. The default start 0 and end 2 select all three frames.
        QVariantMap record = documentRecord(frames, cell, 3, QSizeF(cell.width() * 3, cell.height()));
        record.insert(startFrameKey, start);
        record.insert(endFrameKey, end);
        record.insert(movieFPSKey, fps);
        record.insert(frameNameKey, QStringLiteral("movieFrame"));
        record.insert(fileExtKey, QStringLiteral("png"));
        record.insert(bitDepthKey, 32);
        record.insert(fileExtMovieKey, ext);
        return record;
    }

    // Only indices 0 to 2 exist. Each colour leans hard to one channel, so the first frame stays
    // distinguishable from the others after lossy encoding.
    static QColor movieColour(int index)
    {
        static const QColor colours[3] = {QColor(220, 30, 40), QColor(30, 200, 50), QColor(40, 50, 210)};
        return colours[index];
    }

    static QStringList folderEntries(const QString& folder) { return filesIn(folder); }

private Q_SLOTS:
    // A QSKIP here skips every test in the class when either tool is missing, before PATH is saved
    // or any source is written.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("ffmpeg and ffprobe are needed");
        mSystemPath = qgetenv("PATH");
        QVERIFY(mScratch.isValid());
        for (int i = 0; i < 3; ++i)
            QVERIFY(writeSolidPng(source(QStringLiteral("m%1.png").arg(i)), QSize(12, 12), movieColour(i)));
    }

    // Restores the saved PATH so a test that replaced it does not leave later tests without
    // ffmpeg.
    void init() { qputenv("PATH", mSystemPath); }

    // The GIF's one ffmpeg run goes through the launcher, which lets it
    // write the movie's hidden file beside the user's and read nothing: the
    // frames come through its standard input.
    void everyRunGoesThroughTheLauncher()
    {
        // The inner block keeps the capture and the exporter alive until the export has finished.
        // The recorded runs are then read through the static LaunchCapture::lines() after both are
        // destroyed.
        const QString folder = freshFolder();
        CW* cw = CW::getInstance();
        QSignalSpy errors(cw, &CW::postError);
        QSignalSpy finished(cw, &CW::progressFinished);
        {
            const LaunchCapture capture;
            ImageUtil exporter;
            exporter.processAsMovie(movieRecord(QStringLiteral("gif"), 10), folder + QStringLiteral("/anim.gif"));
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        }

        QCOMPARE(texts(errors), QStringList{});
        QVERIFY(QFileInfo(folder + QStringLiteral("/anim.gif")).size() > 0);
        const QStringList& runs = LaunchCapture::lines();
        // A single run shows the GIF gets its palette from the in-run palettegen filter, not from
        // a separate palette run.
        QCOMPARE(runs.size(), 1);
        const QString launcher = QStringLiteral("\"%1\"").arg(FfmpegLaunch::launcherProgram());
        // The write permission names a file starting with "." inside the target's folder, that is,
        // the hidden file written beside the user's.
        const QString besideTarget = QStringLiteral("\"--write\", \"%1/.").arg(folder);
        QVERIFY2(runs.at(0).contains(launcher) && runs.at(0).contains(besideTarget) &&
                     !runs.at(0).contains("\"--read\"") && runs.at(0).contains("palettegen"),
                 qPrintable(runs.at(0)));
    }

    // Expected argument lists are assembled from shared pieces in the exact order encoderArguments
    // must produce them, so reordering any piece breaks a row.
    void encoderArguments_data()
    {
        QTest::addColumn<bool>("timed");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QStringList>("arguments");
        // Every run: no banner, level-tagged messages, and a failed write fails the run.
        const QStringList common{"-hide_banner", "-loglevel", "level+info", "-xerror", "-y"};
        // The pictures come on standard input, and the input may be nothing but that pipe.
        const QStringList fromPipe{"-protocol_whitelist", "pipe", "-i", "pipe:0"};
        // At a fixed rate, uncompressed pictures that each say their size.
        const QStringList raw = QStringList{"-f", "pam_pipe", "-framerate", "12"} + fromPipe;
        // With durations of their own, each picture comes with its time.
        const QStringList timed = QStringList{"-f", "matroska"} + fromPipe;
        // Variable frame timing with a millisecond time base, so each picture keeps its own
        // duration in milliseconds.
        const QStringList milliseconds{"-fps_mode", "vfr", "-enc_time_base", "1/1000"};
        // Only the mp4, mov, m4v and avi rows take this pixel format. The apng and gif rows have
        // none.
        const QStringList yuv{"-pix_fmt", "yuv420p"};
        const QStringList paletteUse{"-gifflags", "-offsetting"};
        const auto row = [](const char* name, bool isTimed, const QString& output, const QString& palette,
                            const QStringList& arguments) {
            QTest::newRow(name) << isTimed << output << palette << arguments;
        };
        // Every untimed row reads at the Input's frame rate of 12, and the output path always
        // comes last, unchanged.
        row("mp4", false, "/out/clip.mp4", {}, common + raw + yuv + QStringList{"/out/clip.mp4"});
        // Upper-case extensions get the same arguments as lower-case ones.
        row("mov in capitals", false, "/out/CLIP.MOV", {}, common + raw + yuv + QStringList{"/out/CLIP.MOV"});
        row("m4v", false, "/out/clip.m4v", {}, common + raw + yuv + QStringList{"/out/clip.m4v"});
        row("avi", false, "/out/clip.avi", {}, common + raw + yuv + QStringList{"/out/clip.avi"});
        // A name with no dot before mp4 still gets the mp4 arguments, and the path is passed as
        // typed.
        row("name that only ends in mp4", false, "/out/clipmp4", {}, common + raw + yuv + QStringList{"/out/clipmp4"});
        // APNG takes the raw pictures with no pixel format conversion.
        row("apng", false, "/out/anim.apng", {}, common + raw + QStringList{"/out/anim.apng"});
        // The palette of every picture, then every picture mapped to it, in one run.
        row("gif in capitals", false, "/out/ANIM.GIF", {},
            common + raw +
                QStringList{"-filter_complex",
                            "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse=alpha_threshold=128"} +
                paletteUse + QStringList{"/out/ANIM.GIF"});
        // The second of two runs reads the palette the first wrote.
        row("gif with its palette", false, "/out/anim.gif", "/tmp/100%/palette.png",
            common + raw +
                QStringList{"-protocol_whitelist", "file", "-i", "/tmp/100%/palette.png", "-lavfi",
                            "paletteuse=alpha_threshold=128"} +
                paletteUse + QStringList{"/out/anim.gif"});
        // Timed: the times are kept, and the last picture lasts its 250 ms.
        row("timed mp4", true, "/out/clip.mp4", {},
            common + timed + milliseconds + QStringList{"-r", "1000/250"} + yuv + QStringList{"/out/clip.mp4"});
        // The timed rates follow from lastDurationMs 250: 1000/250 is four pictures a second for
        // the last one.
        row("timed avi", true, "/out/clip.avi", {},
            common + timed + milliseconds + QStringList{"-r", "1000/250"} + yuv + QStringList{"/out/clip.avi"});
        // APNG's final delay is given in seconds as 250/1000.
        row("timed apng", true, "/out/anim.apng", {},
            common + timed + milliseconds + QStringList{"-final_delay", "250/1000", "/out/anim.apng"});
        // GIF timing uses a 1/100 time base, so 250 ms becomes a final delay of 25.
        row("timed gif", true, "/out/anim.gif", {},
            common + timed +
                QStringList{"-filter_complex", "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse=alpha_threshold=128",
                            "-fps_mode", "vfr", "-enc_time_base", "1/100", "-final_delay", "25"} +
                paletteUse + QStringList{"/out/anim.gif"});
    }

    // The rows' "12" and "250" come from the Input set here. lastDurationMs only shows up in the
    // timed rows, and palette stays empty except in the "gif with its palette" row.
    void encoderArguments()
    {
        QFETCH(bool, timed);
        QFETCH(QString, output);
        QFETCH(QString, palette);
        QFETCH(QStringList, arguments);
        MovieCommand::Input input;
        input.frameRate = QStringLiteral("12");
        input.timed = timed;
        input.lastDurationMs = 250;
        QCOMPARE(MovieCommand::encoderArguments(input, output, palette), arguments);
    }

    // The palette-only run reads the same raw pipe as the encoder and writes just palettegen's
    // picture to the given path, with no paletteuse filter.
    void paletteArguments()
    {
        MovieCommand::Input input;
        input.frameRate = QStringLiteral("24");
        QCOMPARE(MovieCommand::paletteArguments(input, QStringLiteral("/tmp/p/palette.png")),
                 (QStringList{"-hide_banner", "-loglevel", "level+info", "-xerror", "-y", "-f", "pam_pipe",
                              "-framerate", "24", "-protocol_whitelist", "pipe", "-i", "pipe:0", "-vf", "palettegen",
                              "/tmp/p/palette.png"}));
    }

    // Columns are the extension, the frame rate (as a number or a string), the name handed in, the
    // name expected on disk, the rate ffprobe should report, and the colour tolerance for the
    // first frame. APNG is held to 0, GIF's palette to 12, and the lossy formats to 30.
    void movieOfTheFrames_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QVariant>("fps");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("mp4") << "mp4" << QVariant(12) << "clip.mp4"
                             << "clip.mp4"
                             << "12/1" << 30;
        QTest::newRow("gif in capitals") << "gif" << QVariant(10) << "ANIM.GIF"
                                         << "ANIM.GIF"
                                         << "10/1" << 12;
        QTest::newRow("apng") << "apng" << QVariant(8) << "anim.apng"
                              << "anim.apng"
                              << "8/1" << 0;
        // A name without an extension gets the record's format appended, so clip becomes clip.mov,
        // and the rate given as the string "25" is accepted.
        QTest::newRow("mov without extension") << "mov" << QVariant(QStringLiteral("25")) << "clip"
                                               << "clip.mov"
                                               << "25/1" << 30;
        QTest::newRow("avi") << "avi" << QVariant(5) << "clip.avi"
                             << "clip.avi"
                             << "5/1" << 30;
    }

    void movieOfTheFrames()
    {
        QFETCH(QString, ext);
        QFETCH(QVariant, fps);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QFETCH(QString, rate);
        QFETCH(int, tolerance);
        const QString folder = freshFolder();
        CW* cw = CW::getInstance();
        QSignalSpy errors(cw, &CW::postError);
        QSignalSpy status(cw, &CW::progressStatus);
        QSignalSpy details(cw, &CW::progressDetails);
        QSignalSpy finished(cw, &CW::progressFinished);

        ImageUtil exporter;
        QSignalSpy announced(&exporter, &ImageUtil::exportFinished);
        exporter.processAsMovie(movieRecord(ext, fps), folder + QStringLiteral("/") + chosen);
        // Encoding runs after processAsMovie returns, so the test must spin the event loop through
        // QTRY to see it finish.
        QVERIFY(exporter.isEncoding());
        QCOMPARE(finished.count(), 0); // the encoding happens after the call
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);

        const QString path = folder + QStringLiteral("/") + expected;
        QCOMPARE(announcements(announced), QList<QVariantMap>{summary(QStringLiteral("movie"), path, 1)});
        QCOMPARE(texts(errors), QStringList{});
        // Status reports the full path first and then "Finished", with nothing in between.
        QCOMPARE(texts(status), (QStringList{QStringLiteral("Exporting Movie: ") + path, QStringLiteral("Finished")}));
        QVERIFY(details.count() >= 2); // the start, then what ffmpeg printed
        QCOMPARE(texts(details).first(), QStringLiteral("Starting Exporting of Movie"));
        QVERIFY(!exporter.isEncoding());
        // Only the movie is left in the folder, with no frames or hidden files from the export.
        QCOMPARE(folderEntries(folder), QStringList{expected});

        const QMap<QString, QString> facts = probe(path);
        QCOMPARE(facts.value(QStringLiteral("nb_read_frames")), QStringLiteral("3"));
        QCOMPARE(facts.value(QStringLiteral("r_frame_rate")), rate);
        // The movie takes the 16 x 16 cell's size, not the 12 x 12 frame's.
        QCOMPARE(facts.value(QStringLiteral("width")), QStringLiteral("16"));
        QCOMPARE(facts.value(QStringLiteral("height")), QStringLiteral("16"));
        const QImage first = firstFrame(path, folder);
        QVERIFY(!first.isNull());
        // (8, 8) is the middle of a 16 x 16 cell and lies within the first frame's picture.
        QVERIFY2(near(first.pixelColor(8, 8), movieColour(0), tolerance), qPrintable(first.pixelColor(8, 8).name()));
    }

    // A path handed in replaces an existing file directly: the three-byte "old" file becomes a
    // three-frame movie, and no second file appears.
    void givenPathReplacesTheFileThere()
    {
        const QString folder = freshFolder();
        const QString path = folder + QStringLiteral("/clip.mp4");
        QVERIFY(Test::writeFile(path, "old"));
        QSignalSpy finished(CW::getInstance(), &CW::progressFinished);
        ImageUtil exporter;
        exporter.processAsMovie(movieRecord(QStringLiteral("mp4"), 12), path);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(probe(path).value(QStringLiteral("nb_read_frames")), QStringLiteral("3"));
        QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("clip.mp4")});
    }

    // The movie's own frames keep the numbers ffmpeg's pattern reads, even
    // from a record that asks a frames export for padded ones (or for a width
    // no export takes): every frame reaches the movie.
    void paddedNumberWidthLeavesTheMovieWhole_data()
    {
        // Nine is a width no frames export takes, yet the movie must still come out whole.
        QTest::addColumn<QVariant>("width");
        QTest::newRow("3 digits") << QVariant(3);
        QTest::newRow("a width no export takes") << QVariant(9);
    }

    // The movie must read all three frames and leave nothing but clip.gif, whatever numberWidthKey
    // holds.
    void paddedNumberWidthLeavesTheMovieWhole()
    {
        QFETCH(QVariant, width);
        const QString folder = freshFolder();
        const QString path = folder + QStringLiteral("/clip.gif");
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        QSignalSpy finished(CW::getInstance(), &CW::progressFinished);
        QVariantMap record = movieRecord(QStringLiteral("gif"), 12);
        record.insert(numberWidthKey, width);

        ImageUtil exporter;
        exporter.processAsMovie(record, path);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);

        QCOMPARE(texts(errors), QStringList{});
        QCOMPARE(probe(path).value(QStringLiteral("nb_read_frames")), QStringLiteral("3"));
        QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("clip.gif")});
    }

    void oddFramesKeepOrEvenTheirSides_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QSizeF>("cell");
        QTest::addColumn<QSize>("movie");
        // Sides as Trim leaves them. H.264 gets one more column or row where a
        // side is odd; the other formats keep the cells' size exactly.
        QTest::newRow("mp4, odd height") << "mp4" << QSizeF(88, 25) << QSize(88, 26);
        // An odd width and an odd height are both rounded up, so 87 x 25 becomes 88 x 26.
        QTest::newRow("mp4, odd width and height") << "mp4" << QSizeF(87, 25) << QSize(88, 26);
        QTest::newRow("mov") << "mov" << QSizeF(88, 25) << QSize(88, 26);
        QTest::newRow("m4v, odd width") << "m4v" << QSizeF(15, 16) << QSize(16, 16);
        QTest::newRow("mp4, even sides") << "mp4" << QSizeF(88, 24) << QSize(88, 24);
        QTest::newRow("gif") << "gif" << QSizeF(88, 25) << QSize(88, 25);
        QTest::newRow("apng") << "apng" << QSizeF(87, 25) << QSize(87, 25);
        QTest::newRow("avi") << "avi" << QSizeF(88, 25) << QSize(88, 25);
    }

    // The cells' size, not the frames', sets the movie size, and only the H.264 formats add a
    // column or row.
    void oddFramesKeepOrEvenTheirSides()
    {
        QFETCH(QString, ext);
        QFETCH(QSizeF, cell);
        QFETCH(QSize, movie);
        const QString folder = freshFolder();
        const QString path = folder + QStringLiteral("/clip.") + ext;
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        QSignalSpy finished(CW::getInstance(), &CW::progressFinished);

        ImageUtil exporter;
        exporter.processAsMovie(movieRecord(ext, 12, cell), path);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);

        QCOMPARE(texts(errors), QStringList{});
        const QMap<QString, QString> facts = probe(path);
        QCOMPARE(facts.value(QStringLiteral("width")), QString::number(movie.width()));
        QCOMPARE(facts.value(QStringLiteral("height")), QString::number(movie.height()));
        QCOMPARE(facts.value(QStringLiteral("nb_read_frames")), QStringLiteral("3"));
        // The frame keeps its place in the middle of the cell's area.
        const QImage first = firstFrame(path, folder);
        // Integer halves of the cell's sides. For 88 x 25 the middle is (44, 12), which must still
        // show the first frame's red with a tolerance of 40.
        const QPoint middle(int(cell.width()) / 2, int(cell.height()) / 2);
        QVERIFY2(near(first.pixelColor(middle), movieColour(0), 40), qPrintable(first.pixelColor(middle).name()));
    }

    void serviceObjectTellsWhichFormatsPad_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("pads");
        QTest::newRow("mp4") << "mp4" << true;
        // The check ignores the case of the extension.
        QTest::newRow("MOV") << "MOV" << true;
        QTest::newRow("m4v") << "m4v" << true;
        QTest::newRow("gif") << "gif" << false;
        QTest::newRow("apng") << "apng" << false;
        QTest::newRow("avi") << "avi" << false;
    }

    void serviceObjectTellsWhichFormatsPad()
    {
        // What the movie dialog says about odd sides follows the pictures the encoder is given.
        QFETCH(QString, ext);
        QFETCH(bool, pads);
        // The dialog's answer and the size MovieCommand gives the encoder must agree. 87 x 25
        // becomes 88 x 26 only where padding applies.
        QCOMPARE(CW::getInstance()->movieFormatPadsOddSides(ext), pads);
        const QSize odd(87, 25);
        QCOMPARE(MovieCommand::pictureSize(odd, QStringLiteral("/out/clip.") + ext), pads ? QSize(88, 26) : odd);
    }

    void paddingGoesToTheRightAndBottom()
    {
        // A frame that fills its odd cell: the picture keeps the top-left
        // corner, and the added column and row stay dark.
        const QString folder = freshFolder();
        const QString wide = folder + QStringLiteral("/wide.png");
        QVERIFY(writeSolidPng(wide, QSize(87, 25), movieColour(0)));
        QVariantMap record = movieRecord(QStringLiteral("mp4"), 12, QSizeF(87, 25));
        // The three-frame model is swapped for one 87 x 25 frame that fills its cell, and end
        // frame 0 keeps only that frame.
        record.insert(QStringLiteral("Model"), QVariantList{wholeFrame(wide, QSize(87, 25))});
        record.insert(endFrameKey, 0);
        const QString path = folder + QStringLiteral("/clip.mp4");
        QSignalSpy finished(CW::getInstance(), &CW::progressFinished);

        ImageUtil exporter;
        exporter.processAsMovie(record, path);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);

        const QImage first = firstFrame(path, folder);
        QCOMPARE(first.size(), QSize(88, 26));
        QVERIFY2(near(first.pixelColor(0, 0), movieColour(0), 40), qPrintable(first.pixelColor(0, 0).name()));
        // (87, 25) is the bottom-right corner that padding adds, outside the 87 x 25 picture, so
        // each of its channels must stay below 80.
        const QColor corner = first.pixelColor(87, 25);
        QVERIFY2(corner.red() < 80 && corner.green() < 80 && corner.blue() < 80, qPrintable(corner.name()));
    }

    void failingEncoderKeepsTheOldFile_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QSizeF>("cell");
        QTest::addColumn<QString>("reason");
        // MPEG-4 Part 2 refuses pictures wider than 8191 pixels.
        QTest::newRow("ffmpeg fails") << QByteArray() << "avi" << QSizeF(9000, 2) << "dimensions too large for MPEG-4";
        // With PATH set to a folder that does not exist, ffmpeg cannot be found. The reason's %1
        // is filled with the target path.
        QTest::newRow("no ffmpeg") << QByteArray("/nonexistent") << "mp4" << QSizeF(16, 16)
                                   << "ffmpeg could not be started to make %1: the ffmpeg program was not found";
    }

    void failingEncoderKeepsTheOldFile()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, ext);
        QFETCH(QSizeF, cell);
        QFETCH(QString, reason);
        // An empty value leaves PATH as init restored it.
        if (!path.isEmpty())
            qputenv("PATH", path);
        const QString folder = freshFolder();
        const QString target = folder + QStringLiteral("/clip.") + ext;
        QVERIFY(Test::writeFile(target, "the user's own movie"));
        CW* cw = CW::getInstance();
        QSignalSpy errors(cw, &CW::postError);
        QSignalSpy status(cw, &CW::progressStatus);
        QSignalSpy details(cw, &CW::progressDetails);
        QSignalSpy finished(cw, &CW::progressFinished);

        ImageUtil exporter;
        QSignalSpy announced(&exporter, &ImageUtil::exportFinished);
        exporter.processAsMovie(movieRecord(ext, 12, cell), target);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);

        // A failed export must not announce exportFinished.
        QCOMPARE(announced.count(), 0);
        const QList<QVariantMap> records = errorRecords(errors);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().value(QStringLiteral("title")).toString(), QStringLiteral("Export Movie"));
        const QString description = records.first().value(QStringLiteral("description")).toString();
        QVERIFY2(description.startsWith(QStringLiteral("Could not save\n")), qPrintable(description));
        // The reason appears after the "Could not save" line, with the target filled in where the
        // reason has a placeholder.
        QVERIFY2(description.contains(reason.arg(target)), qPrintable(description));
        // The user's file and ffmpeg's reason, never its version banner nor the hidden file it wrote.
        QVERIFY2(description.contains(target), qPrintable(description));
        for (const QString& banner : {QStringLiteral("ffmpeg version"), QStringLiteral("Copyright"),
                                      QStringLiteral("configuration:"), QStringLiteral(".cellwright-")})
            QVERIFY2(!description.contains(banner), qPrintable(description));
        // The progress dialog's last word says the export failed, and it is finished all the same.
        QCOMPARE(texts(status),
                 (QStringList{QStringLiteral("Exporting Movie: ") + target, QStringLiteral("Export Failed")}));
        // The progress finishes exactly once even on failure, so the dialog is closed.
        QCOMPARE(finished.count(), 1);
        // What ffmpeg printed reached the progress details as well.
        if (path.isEmpty())
            QVERIFY(texts(details).join(QString()).contains(reason));
        // The user's file keeps its bytes, and no hidden file is left beside it.
        QCOMPARE(Test::readFile(target), QByteArray("the user's own movie"));
        QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("clip.") + ext});
    }

    void refusedBeforeAnythingRuns_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QString>("reason");
        // A still-picture extension such as png is refused as a movie format, and the reason names
        // it.
        QTest::newRow("still-picture format") << QVariantMap{{fileExtMovieKey, QStringLiteral("png")}} << "format png";
        QTest::newRow("no format") << QVariantMap{{fileExtMovieKey, QString()}} << "format";
        QTest::newRow("frame rate 0") << QVariantMap{{movieFPSKey, 0}} << "frame rate";
        // A frame rate shaped like an ffmpeg option is refused rather than placed on the command
        // line.
        QTest::newRow("frame rate that is an option")
            << QVariantMap{{movieFPSKey, QStringLiteral("-i /etc/passwd")}} << "frame rate";
        QTest::newRow("start after end") << QVariantMap{{startFrameKey, 2}, {endFrameKey, 1}} << "no frames";
        // A range from 5 to 9 selects none of the three frames, just as a start after the end
        // does.
        QTest::newRow("range beyond the frames") << QVariantMap{{startFrameKey, 5}, {endFrameKey, 9}} << "no frames";
    }

    void refusedBeforeAnythingRuns()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(QString, reason);
        QVariantMap record = movieRecord(QStringLiteral("mp4"), 12);
        // QVariantMap::insert replaces the keys movieRecord set, so each row overrides just what
        // it names.
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            record.insert(it.key(), it.value());
        const QString folder = freshFolder();
        CW* cw = CW::getInstance();
        QSignalSpy errors(cw, &CW::postError);
        QSignalSpy status(cw, &CW::progressStatus);

        ImageUtil exporter;
        exporter.processAsMovie(record, folder + QStringLiteral("/clip.mp4"));

        // Refusal happens inside the call: no encoding starts, no status is sent, one error is
        // posted, and the folder stays empty.
        QVERIFY(!exporter.isEncoding());
        QCOMPARE(status.count(), 0);
        const QList<QVariantMap> records = errorRecords(errors);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().value(QStringLiteral("title")).toString(), QStringLiteral("Export Movie"));
        QVERIFY2(records.first().value(QStringLiteral("description")).toString().contains(reason),
                 qPrintable(records.first().value(QStringLiteral("description")).toString()));
        QVERIFY(folderEntries(folder).isEmpty());
    }

    void missingFolderIsNamed()
    {
        // The folder is never created, so only its parent exists.
        const QString folder = freshFolder() + QStringLiteral("/gone");
        const QString target = folder + QStringLiteral("/clip.mp4");
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        ImageUtil exporter;
        exporter.processAsMovie(movieRecord(QStringLiteral("mp4"), 12), target);
        QVERIFY(!exporter.isEncoding());
        const QList<QVariantMap> records = errorRecords(errors);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().value(QStringLiteral("title")).toString(), QStringLiteral("Export Movie"));
        // The error names the target and its missing folder in this exact wording, and nothing
        // starts encoding.
        QCOMPARE(records.first().value(QStringLiteral("description")).toString(),
                 QStringLiteral("Could not save\n") + target + QStringLiteral(": the folder ") + folder +
                     QStringLiteral(" does not exist"));
    }

    void secondExportWaitsForTheFirst()
    {
        const QString folder = freshFolder();
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        QSignalSpy finished(CW::getInstance(), &CW::progressFinished);
        ImageUtil exporter;
        exporter.processAsMovie(movieRecord(QStringLiteral("mp4"), 12), folder + QStringLiteral("/first.mp4"));
        exporter.processAsMovie(movieRecord(QStringLiteral("mp4"), 12), folder + QStringLiteral("/second.mp4"));
        // A second export while the first is encoding is refused at once with one error and is not
        // queued.
        QCOMPARE(errors.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        // The first export finishes without a second error, and only first.mp4 is written.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("first.mp4")});
        QCOMPARE(probe(folder + QStringLiteral("/first.mp4")).value(QStringLiteral("nb_read_frames")),
                 QStringLiteral("3"));
    }

    void exporterGoneMidwayLeavesTheOldFile()
    {
        const QString folder = freshFolder();
        const QString target = folder + QStringLiteral("/clip.gif");
        QVERIFY(Test::writeFile(target, "the user's own animation"));
        {
            ImageUtil exporter;
            exporter.processAsMovie(movieRecord(QStringLiteral("gif"), 12), target);
            // updateProgress starts the encoder, and the exporter is destroyed at the end of the
            // block while the run may still be going.
            exporter.updateProgress(); // starts the encoder
        }
        // After the exporter is gone, the folder holds just the old animation, byte for byte.
        QCOMPARE(Test::readFile(target), QByteArray("the user's own animation"));
        QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("clip.gif")});
    }

    void typedExtensionChoosesTheFormat_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("codec");
        // The dialog offers the selected format; a name ending in the
        // extension of another offered format is saved in that format.
        const auto row = [](const char* name, const char* selected, const char* typed, const char* written,
                            const char* codec) {
            QTest::newRow(name) << QString(selected) << QString(typed) << QString(written) << QString(codec);
        };
        // Extensions are matched whatever their case, and the name keeps the case it was typed in.
        row("gif typed, mp4 selected", "mp4", "anim.gif", "anim.gif", "gif");
        row("capitals keep their name", "mp4", "ANIM.GIF", "ANIM.GIF", "gif");
        row("mov typed, gif selected", "gif", "clip.mov", "clip.mov", "h264");
        row("avi typed, apng selected", "apng", "clip.Avi", "clip.Avi", "mpeg4");
        // Only the last extension counts, so a.b.apng is an APNG.
        row("apng typed, m4v selected", "m4v", "a.b.apng", "a.b.apng", "apng");
        row("no extension", "mp4", "anim", "anim.mp4", "h264");
        // png is no movie format, so the selected format's extension is added to the name instead.
        row("still-picture extension", "mp4", "anim.png", "anim.png.mp4", "h264");
    }

    void typedExtensionChoosesTheFormat()
    {
        QFETCH(QString, selected);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, codec);
        const QString folder = freshFolder();
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        QSignalSpy status(CW::getInstance(), &CW::progressStatus);
        QSignalSpy finished(CW::getInstance(), &CW::progressFinished);

        // Without a path, processAsMovie asks through the save dialog, which this object answers
        // with the typed name.
        SaveDialogAnswer answer(folder + QStringLiteral("/") + typed);
        ImageUtil exporter;
        exporter.processAsMovie(movieRecord(selected, 12));
        QVERIFY(answer.answered());
        // The dialog offers a single filter for the selected format, in the form "MP4 ( *.mp4)".
        QCOMPARE(answer.nameFilters(),
                 QStringList{selected.toUpper() + QStringLiteral(" ( *.") + selected + QStringLiteral(")")});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);

        QCOMPARE(errorRecordsBesideSettings(errors), QList<QVariantMap>{});
        const QString path = folder + QStringLiteral("/") + written;
        // The first status names the path actually written, after any extension has been added.
        QCOMPARE(texts(status).value(0), QStringLiteral("Exporting Movie: ") + path);
        QCOMPARE(folderEntries(folder), QStringList{written});
        const QMap<QString, QString> facts = probe(path);
        // ffprobe's codec name shows which format was really written, whatever was selected.
        QCOMPARE(facts.value(QStringLiteral("codec_name")), codec);
        QCOMPARE(facts.value(QStringLiteral("nb_read_frames")), QStringLiteral("3"));
    }

    void givenPathWithAnotherFormatsExtension()
    {
        // The same rule for a path handed in: a GIF goes through the palette pass.
        const QString folder = freshFolder();
        const QString path = folder + QStringLiteral("/anim.gif");
        QSignalSpy finished(CW::getInstance(), &CW::progressFinished);
        ImageUtil exporter;
        exporter.processAsMovie(movieRecord(QStringLiteral("mp4"), 12), path);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("anim.gif")});
        QCOMPARE(probe(path).value(QStringLiteral("codec_name")), QStringLiteral("gif"));
        // The same tolerance of 12 as for a GIF exported by its own format, since it passes
        // through the same palette.
        QVERIFY2(near(firstFrame(path, folder).pixelColor(8, 8), movieColour(0), 12),
                 qPrintable(firstFrame(path, folder).pixelColor(8, 8).name()));
    }

    void cancelledDialogDoesNothing()
    {
        CW* cw = CW::getInstance();
        QSignalSpy errors(cw, &CW::postError);
        QSignalSpy status(cw, &CW::progressStatus);
        // An empty answer stands for a cancelled dialog.
        SaveDialogAnswer answer{QString()};
        ImageUtil exporter;
        exporter.processAsMovie(movieRecord(QStringLiteral("mp4"), 12));
        QVERIFY(answer.answered());
        QCOMPARE(answer.nameFilters(), QStringList{QStringLiteral("MP4 ( *.mp4)")});
        // A cancelled dialog starts nothing, posts no error and sends no status, yet the dialog
        // was still shown with the selected format's filter.
        QVERIFY(!exporter.isEncoding());
        QCOMPARE(errors.count(), 0);
        QCOMPARE(status.count(), 0);
    }
};

QTEST_MAIN(TestMovieExport)
#include "tst_movieexport.moc"
