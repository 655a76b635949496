// The command-line program as a build script runs it: the real cellwright-cli
// beside this test, over pictures the test draws, with what it wrote read back
// by a reader that knows only the data files' published layouts.
#include "commandlinetest.h"
#include "shared/atlasreader.h"
#include "shared/testutils.h"
#include "shared/timedanimation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>

using namespace Cellwright::Test;

// Each test runs the real program through `run` and checks its exit code, its messages on standard
// error and the files it leaves. All tests share one temporary folder, so later rows and tests
// reuse files that earlier ones wrote.
class TestCommandLine : public CommandLineTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The frames come first: the rows name c.png, d.png and the folders a and b relative to
        // the temporary folder, which `run` makes the working directory.
        QVERIFY(writeFrames());
        // Named pipes with no writer: whatever opens one waits for ever.
        for (const char* name : {"pipe.png", "pipe.gif", "pipe.cellwright"})
            QVERIFY(::mkfifo(QFile::encodeName(path(QLatin1String(name))).constData(), 0644) == 0);
    }

    // Every exit code, and one clear message for each problem.
    void exitCodes_data()
    {
        // From the rows: 0 when all went well, 1 for bad options or outputs refused before
        // anything is read, 2 when some inputs could not be read but the rest were exported, 3
        // when nothing could be written.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Lines of messages: one for each problem.
        QTest::addColumn<int>("messages");
        // With --quiet and one good input, standard error must stay empty.
        QTest::newRow("done") << QStringList{"--quiet", "--sheet", "ok.png", "c.png"} << 0 << QString() << 0;
        QTest::newRow("no input") << QStringList{"--sheet", "s.png"} << 1 << "no input files" << 1;
        QTest::newRow("no output") << QStringList{"c.png"} << 1 << "nothing to write" << 1;
        QTest::newRow("unknown option") << QStringList{"--sheets", "s.png", "c.png"} << 1
                                        << "unknown option \"--sheets\"" << 1;
        QTest::newRow("a value missing") << QStringList{"c.png", "--sheet"} << 1 << "--sheet wants a value" << 1;
        QTest::newRow("bad columns") << QStringList{"--columns", "0", "--sheet", "s.png", "c.png"} << 1
                                     << "--columns wants a whole number from 1 to 65535, not \"0\"" << 1;
        QTest::newRow("bad cell") << QStringList{"--cell", "64", "--sheet", "s.png", "c.png"} << 1
                                  << "--cell wants WIDTHxHEIGHT" << 1;
        QTest::newRow("bad trim") << QStringList{"--trim", "some", "--sheet", "s.png", "c.png"} << 1
                                  << "--trim is one of none|each|all" << 1;
        QTest::newRow("bad range") << QStringList{"--range", "5-2", "--sheet", "s.png", "c.png"} << 1
                                   << "--range wants FIRST-LAST" << 1;
        // c.png is the only frame, so only frame 0 exists.
        QTest::newRow("range past the frames")
            << QStringList{"--range", "0-9", "--sheet", "s.png", "c.png"} << 1 << "the frames are numbered 0 to 0" << 1;
        QTest::newRow("data without a sheet")
            << QStringList{"--data", "s.json", "--frames", "out", "c.png"} << 1 << "--data goes with --sheet" << 1;
        QTest::newRow("data of no known kind")
            << QStringList{"--sheet", "s.png", "--data", "s.txt", "c.png"} << 1 << "give --data-format" << 1;
        QTest::newRow("a sheet format not saved")
            << QStringList{"--sheet", "s.xyz", "c.png"} << 1 << "sheets are not saved in the format \"xyz\"" << 1;
        QTest::newRow("a bit depth the format has not") << QStringList{"--frames", "out", "--bit-depth", "7", "c.png"}
                                                        << 1 << "--bit-depth 7: png frames are saved with" << 1;
        QTest::newRow("digits below 2") << QStringList{"--frames", "out", "--digits", "1", "c.png"} << 1
                                        << "--digits wants a whole number from 2 to 6, not \"1\"" << 1;
        QTest::newRow("digits above 6") << QStringList{"--frames", "out", "--digits=7", "c.png"} << 1
                                        << "--digits wants a whole number from 2 to 6, not \"7\"" << 1;
        QTest::newRow("digits not a number") << QStringList{"--frames", "out", "--digits", "three", "c.png"} << 1
                                             << "--digits wants a whole number from 2 to 6, not \"three\"" << 1;
        QTest::newRow("digits without frames")
            << QStringList{"--digits", "3", "--sheet", "s.png", "c.png"} << 1 << "--digits goes with --frames" << 1;
        QTest::newRow("a movie format not saved")
            << QStringList{"--movie", "m.png", "c.png"} << 1 << "--movie m.png: movies are saved as" << 1;
        QTest::newRow("a cell smaller than the frames")
            << QStringList{"--cell", "4x4", "--sheet", "s.png", "c.png"} << 1 << "smaller than the largest frame" << 1;
        // Each row of exit code 2 writes its own sheet (part.png, part2.png, ...), which the test
        // checks is c.png's 16 x 16 frame, so a sheet left by another row cannot pass for it.
        QTest::newRow("an unreadable input") << QStringList{"--sheet", "part.png", "c.png", "missing.png"} << 2
                                             << "missing.png: The file does not exist." << 1;
        // broken.mp4 holds 64 bytes of 0x01, written by the test before each row.
        QTest::newRow("a truncated movie")
            << QStringList{"--sheet", "part2.png", "c.png", "broken.mp4"} << 2 << "broken.mp4" << 1;
        QTest::newRow("a folder for a picture") << QStringList{"--sheet", "part3.png", "c.png", "a"} << 2
                                                << "a: It is a folder, not a picture." << 1;
        // Neither a pipe nor a device is ever opened: the run ends by itself.
        QTest::newRow("a named pipe named .png") << QStringList{"--sheet", "part4.png", "c.png", "pipe.png"} << 2
                                                 << "pipe.png: It is not a picture file but a named pipe." << 1;
        // The .gif goes through the movie import, whose message has another shape: the full path,
        // then the reason on the next line.
        QTest::newRow("a named pipe named .gif")
            << QStringList{"--sheet", "part5.png", "c.png", "pipe.gif"} << 2
            << "Could not import " + path("pipe.gif") + "\nIt is not a picture file but a named pipe." << 1;
        QTest::newRow("a device named as a picture") << QStringList{"--sheet", "part6.png", "c.png", "/dev/zero"} << 2
                                                     << "/dev/zero: It is not a picture file but a device." << 1;
        // Two messages, one for the unreadable input and one for having no frames, and exit code
        // 3.
        QTest::newRow("only unreadable inputs")
            << QStringList{"--sheet", "none.png", "missing.png"} << 3 << "there are no frames to write" << 2;
        QTest::newRow("embed-all without a project")
            << QStringList{"--embed-all", "--sheet", "s.png", "c.png"} << 1 << "--embed-all goes with --project" << 1;
        QTest::newRow("a project that is a named pipe")
            << QStringList{"--sheet", "s.png", "pipe.cellwright"} << 3 << "It is not a project file but a named pipe"
            << 2;
        // The message is the Save Project record's title, then its description.
        QTest::newRow("a project folder missing")
            << QStringList{"--project", "nofolder/p.cellwright", "c.png"} << 3
            << "Save Project: Could not save " + path("nofolder/p.cellwright") << 1;
        QTest::newRow("an output folder missing") << QStringList{"--sheet", "nofolder/s.png", "c.png"} << 3
                                                  << "the folder " + path("nofolder") + " does not exist" << 1;
        QTest::newRow("an unknown layout") << QStringList{"--layout", "tight", "--sheet", "s.png", "c.png"} << 1
                                           << "--layout is one of grid|packed, not \"tight\"" << 1;
        QTest::newRow("a layout without a sheet")
            << QStringList{"--layout", "packed", "--frames", "out", "c.png"} << 1 << "--layout goes with --sheet" << 1;
        QTest::newRow("a largest size of 0") << QStringList{"--max-size", "0", "--sheet", "s.png", "c.png"} << 1
                                             << "--max-size wants a whole number from 1 to 16384, not \"0\"" << 1;
        QTest::newRow("turned frames in the grid")
            << QStringList{"--rotate", "--sheet", "s.png", "--data", "s.json", "c.png"} << 1
            << "--rotate goes with --layout packed" << 1;
        QTest::newRow("turned frames for Godot")
            << QStringList{"--layout", "packed", "--rotate", "--sheet", "s.png", "--data", "s.tres", "c.png"} << 1
            << "--rotate needs atlas data whose engines turn frames back" << 1;
        // c.png's opaque block is 4 x 4, which a page of at most 3 pixels cannot hold.
        QTest::newRow("a frame larger than a page")
            << QStringList{"--layout", "packed", "--max-size", "3", "--sheet", "big.png", "c.png"} << 3
            << "Frame 0 takes 4 x 4 pixels" << 1;
    }

    void exitCodes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(int, messages);
        // Rewritten for every row, so the file is there whatever earlier rows left.
        QFile broken(path("broken.mp4"));
        QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write(QByteArray(64, '\x01')) == 64);
        broken.close();

        const Run result = run(arguments);
        // On failure the program's own messages are printed.
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.errors));
        // No messages expected: the run must write nothing on standard error.
        if (messages == 0) {
            QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors));
            return;
        }
        // A part of the text, not all of it: some rows give only the start of a longer message.
        QVERIFY2(result.errors.contains(message), qPrintable(result.errors));
        // One message, not one per layer that saw the problem.
        QCOMPARE(result.errors.count(QStringLiteral("cellwright-cli:")), messages);
        // What could be read is exported all the same.
        if (exitCode == 2)
            QCOMPARE(QImage(path(arguments.at(1))).size(), QSize(16, 16));
    }

    // A file name whose bytes are not UTF-8 cannot reach the program intact (its
    // arguments are text): the input is refused with that reason, and the rest
    // is written as with any unreadable input.
    void inputNameThatIsNotText_data()
    {
        // The name as bytes, since it is not valid UTF-8 text.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("message");
        // The byte 0xff never appears in valid UTF-8.
        QTest::newRow("a picture") << QByteArray("c\xff.png") << "This file could not be imported:";
        QTest::newRow("an animation") << QByteArray("walk\xff.gif") << "Import Movie Error: Could not import";
    }

    void inputNameThatIsNotText()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, message);
        // Paths are built as bytes from here on, so the name's bytes are kept as they are.
        const QByteArray folder = QFile::encodeName(mFiles.path());
        QVERIFY(QFile::copy(path("c.png"), QFile::decodeName(folder + "/plain-copy")));
        // ::rename takes the name as bytes, so the 0xff byte reaches the disk unchanged.
        QVERIFY(::rename((folder + "/plain-copy").constData(), (folder + '/' + name).constData()) == 0);
        // The name's bytes as they are, through a shell: a process started from
        // here gets its arguments as text.
        QProcess cli;
        cli.setWorkingDirectory(mFiles.path());
        // In the shell, $0 is the program, $1 the sheet and $2 a printf format; printf turns
        // "\377" back into the byte 0xff, so the third argument reaches the program as raw bytes.
        cli.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --sheet \"$1\" c.png \"$(printf \"$2\")\""),
                   QCoreApplication::applicationDirPath() + QStringLiteral("/cellwright-cli"), path("named.png"),
                   QString::fromLatin1(name).replace(QChar(0xff), QStringLiteral("\\377"))});
        cli.closeWriteChannel();
        QVERIFY(cli.waitForFinished(120000));
        const QString errors = QString::fromUtf8(cli.readAllStandardError());
        // Exit code 2: the input was refused and the rest was exported.
        QVERIFY2(cli.exitCode() == 2, qPrintable(errors));
        QVERIFY2(errors.contains(message), qPrintable(errors));
        QVERIFY2(errors.contains("Its name is not readable text (UTF-8), so it cannot be opened; rename the file."),
                 qPrintable(errors));
        QCOMPARE(errors.count(QStringLiteral("cellwright-cli:")), 1);
        // The sheet holds c.png's frame alone, at 16 x 16.
        QCOMPARE(QImage(path("named.png")).size(), QSize(16, 16));
    }

    // More inputs than the first batch of an import: frames keep the order
    // of the command line.
    void framesInTheOrderGiven()
    {
        QVERIFY(QDir(mFiles.path()).mkpath(QStringLiteral("many")));
        QStringList inputs;
        QStringList expected;
        for (int i = 0; i < 40; ++i) {
            // Names whose sorted order is not the order given.
            const QString name = QStringLiteral("many/%1.png").arg((i * 7) % 40);
            // A different hue for each frame, so the pictures cut from the sheet can be told
            // apart.
            QVERIFY(writeFrame(path(name), QSize(6, 6), QRect(1, 1, 4, 4), QColor::fromHsv(i * 9, 200, 200)));
            inputs << path(name);
            // Just the file name, e.g. "7.png", which is how the data names the frames.
            expected << QFileInfo(name).fileName();
        }
        // No --data is given: the data is read from many.json, beside the sheet.
        const Run result =
            run(QStringList{"--quiet", "--sheet", path("many.png"), "--data-format", "hash"} + inputs);
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        // The animation lists the frames by name in the order given, and each
        // name cuts out its own picture.
        const QByteArray data = readFile(path("many.json"));
        QStringList names;
        // The animation is read under the sheet's name, "many".
        for (const QJsonValue& name :
             QJsonDocument::fromJson(data).object().value("animations").toObject().value("many").toArray())
            names << name.toString();
        QCOMPARE(names, expected);
        const QImage sheet = QImage(path("many.png")).convertToFormat(QImage::Format_ARGB32);
        // Each frame's rectangle in the sheet must equal the whole 6 x 6 input, margins included,
        // found through the frame's name.
        for (const AtlasFrame& frame : readAtlasFrames(QStringLiteral("hash"), data))
            QCOMPARE(sheet.copy(frame.drawn),
                     QImage(inputs.at(expected.indexOf(frame.name))).convertToFormat(QImage::Format_ARGB32));
    }

    // A project the command line wrote, given back as its input, brings its
    // frames, layout and padding: the same sheet comes out; frames given
    // after it join its own.
    void projectAsInput()
    {
        // The first run writes a sheet and a project with these options; the second gives the
        // project alone, and a byte-identical sheet shows that trim, columns and padding came
        // through the project.
        Run result = run(QStringList{"--quiet", "--trim", "each", "--columns", "3", "--padding", "2", "--sheet",
                                     path("before.png"), "--project", path("round.cellwright")} +
                         mFrames);
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        result = run(QStringList{"--quiet", "--sheet", path("after.png"), path("round.cellwright")});
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        QCOMPARE(readFile(path("after.png")), readFile(path("before.png")));

        // The project's four frames plus c.png given again: five frames in all.
        result = run(QStringList{"--quiet", "--sheet", path("more.png"), "--data-format", "array",
                                 path("round.cellwright"), path("c.png")});
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        QCOMPARE(readAtlasFrames(QStringLiteral("array"), readFile(path("more.json"))).size(), mFrames.size() + 1);
    }

    // --embed-all: every picture goes inside the project, so that it gives
    // the same sheet once the pictures themselves are gone; without it they
    // are named by their paths.
    void embedAllCarriesThePictures()
    {
        // Two folders keep the two walk.png files apart, as in the originals.
        QVERIFY(QDir(mFiles.path()).mkpath(QStringLiteral("carried/a")) &&
                QDir(mFiles.path()).mkpath(QStringLiteral("carried/b")));
        QStringList inputs;
        for (const QString& frame : mFrames) {
            // E.g. a/walk.png is copied to carried/a/walk.png.
            const QString copy = path("carried/" + QDir(mFiles.path()).relativeFilePath(frame));
            QVERIFY(QFile::copy(frame, copy));
            inputs << copy;
        }
        Run result = run(QStringList{"--quiet", "--columns", "2", "--sheet", path("carried.png"), "--project",
                                     path("carried.cellwright"), "--embed-all"} +
                         inputs);
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        // The same inputs without --embed-all: this project names the pictures by their paths.
        result = run(QStringList{"--quiet", "--project", path("named.cellwright")} + inputs);
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        // The pictures are removed, so only what the projects carry is left.
        QVERIFY(QDir(path("carried")).removeRecursively());

        result = run(QStringList{"--quiet", "--sheet", path("carried-again.png"), path("carried.cellwright")});
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        QCOMPARE(readFile(path("carried-again.png")), readFile(path("carried.png")));
        result = run(QStringList{"--quiet", "--sheet", path("named-again.png"), path("named.cellwright")});
        // The project that named the pictures now fails, naming a path that is gone.
        QVERIFY(result.exitCode != 0);
        QVERIFY2(result.errors.contains(path("carried/c.png")), qPrintable(result.errors));
    }

    // A movie of every frame, through ffmpeg, at the rate asked for.
    void movieOfTheFrames()
    {
        // The four frames at 5 frames a second.
        const Run result = run(QStringList{"--quiet", "--movie", path("frames.gif"), "--fps", "5"} + mFrames);
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        QProcess probe;
        // With csv=p=0 the line is the frame rate and the count of frames read, e.g. "5/1,4" for
        // the four frames.
        probe.start(QStringLiteral("ffprobe"),
                    {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                     "stream=nb_read_frames,r_frame_rate", "-of", "csv=p=0", path("frames.gif")});
        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(QString::fromLatin1(probe.readAllStandardOutput()).trimmed(),
                 QStringLiteral("5/1,%1").arg(mFrames.size()));
    }

    // Frames of an animation keep how long they showed, through a project
    // too; --fps puts every frame at its rate.
    void movieKeepsTheAnimationsDurations_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("movie");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QVector<int>>("durations");
        // The frame durations of the inputs, in milliseconds.
        const QVector<int> own{80, 80, 200};
        QTest::newRow("GIF to GIF") << "timed.gif" << "out.gif" << QStringList() << own;
        QTest::newRow("APNG to GIF") << "timed.apng" << "out.gif" << QStringList() << own;
        QTest::newRow("GIF to APNG") << "timed.gif" << "out.apng" << QStringList() << own;
        // An MP4 does not say how long its last frame shows.
        QTest::newRow("GIF to MP4") << "timed.gif" << "out.mp4" << QStringList() << QVector<int>{80, 80};
        QTest::newRow("through a project") << "timed.cellwright" << "out.gif" << QStringList() << own;
        // 10 frames a second gives each frame 100 ms, whatever it had before.
        QTest::newRow("--fps 10") << "timed.gif" << "out.gif" << QStringList{"--fps", "10"}
                                  << QVector<int>{100, 100, 100};
        QTest::newRow("--fps 10, project") << "timed.cellwright" << "out.gif" << QStringList{"--fps", "10"}
                                           << QVector<int>{100, 100, 100};
    }

    void movieKeepsTheAnimationsDurations()
    {
        QFETCH(QString, input);
        QFETCH(QString, movie);
        QFETCH(QStringList, options);
        QFETCH(QVector<int>, durations);
        // The inputs, written once for every row.
        if (!QFileInfo::exists(path("timed.cellwright"))) {
            for (const char* name : {"timed.gif", "timed.apng"}) {
                const QString failed = Cellwright::Test::writeTimedAnimation(path(QLatin1String(name)), {80, 80, 200});
                QVERIFY2(failed.isEmpty(), qPrintable(failed));
            }
            const Run project = run({"--quiet", "--project", path("timed.cellwright"), path("timed.gif")});
            QVERIFY2(project.exitCode == 0, qPrintable(project.errors));
        }
        // The last row's movie is removed, so the probe reads this run's movie only.
        QFile::remove(path(movie));
        const Run result = run(QStringList{"--quiet", "--movie", path(movie)} + options + QStringList{path(input)});
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        const QVector<int> probed = Cellwright::Test::probedDurationsMs(path(movie));
        // On failure: the number of frames and the first three durations, with 0 for any that are
        // missing.
        QVERIFY2(probed == durations, qPrintable(QStringLiteral("%1 frames: %2 %3 %4")
                                                     .arg(probed.size())
                                                     .arg(probed.value(0))
                                                     .arg(probed.value(1))
                                                     .arg(probed.value(2))));
    }

    // The same input gives the same bytes, run after run: sheet, data, frames
    // and project.
    void sameBytesAcrossRuns()
    {
        QByteArrayList first;
        // Two runs with the same options into folders "one" and "two"; each output file must match
        // byte for byte.
        for (const QString& runName : {QStringLiteral("one"), QStringLiteral("two")}) {
            QVERIFY(QDir(mFiles.path()).mkpath(runName));
            const QString folder = path(runName);
            const Run result =
                run(QStringList{"--quiet", "--trim", "all", "--power-of-two", "--sheet", folder + "/s.png",
                                "--data-format", "array", "--frames", folder + "/frames", "--prefix", "f_", "--project",
                                folder + "/p.cellwright"} +
                    mFrames);
            QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
            QByteArrayList contents;
            QStringList names{"s.png", "s.json", "p.cellwright"};
            // The frame files are added in name order, so both runs list them the same way.
            for (const QString& frame : QDir(folder + "/frames").entryList(QDir::Files, QDir::Name))
                names << "frames/" + frame;
            // Sheet, data and project, plus one file per frame: 3 + 4 = 7.
            QCOMPARE(names.size(), 3 + mFrames.size());
            for (const QString& name : names)
                contents << name.toUtf8() + ':' + readFile(folder + "/" + name);
            if (first.isEmpty())
                first = contents;
            else
                QCOMPARE(contents, first);
        }
        // Power of two: the sheet's sides are powers of two.
        const QSize size = QImage(path("one/s.png")).size();
        // A power of two has one bit set, so n & (n - 1) is 0, e.g. 64 & 63 = 0, but 48 & 47 = 32.
        QVERIFY2((size.width() & (size.width() - 1)) == 0 && (size.height() & (size.height() - 1)) == 0,
                 qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
    }

    // --digits pads the frames' numbers with zeros, so that the files sort in
    // frame order; the pictures are those of a run without it, frame for
    // frame, counted from the range's start.
    void digitsPadTheFrameNumbers_data()
    {
        QTest::addColumn<QStringList>("options");
        // The files in name order, which is the frames' order.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("first");
        // Without --digits the numbers have no padding: Frame0.png to Frame3.png.
        QTest::newRow("no --digits") << QStringList{}
                                     << QStringList{"Frame0.png", "Frame1.png", "Frame2.png", "Frame3.png"} << 0;
        QTest::newRow("2") << QStringList{"--digits", "2"}
                           << QStringList{"Frame00.png", "Frame01.png", "Frame02.png", "Frame03.png"} << 0;
        QTest::newRow("3, with a prefix")
            << QStringList{"--prefix", "walk_", "--digits=3"}
            << QStringList{"walk_000.png", "walk_001.png", "walk_002.png", "walk_003.png"} << 0;
        // The range 1-3 writes three files numbered from 0, and `first` = 1 matches them with the
        // plain Frame1 to Frame3.
        QTest::newRow("6, of a range") << QStringList{"--range", "1-3", "--digits", "6"}
                                       << QStringList{"Frame000000.png", "Frame000001.png", "Frame000002.png"} << 1;
    }

    void digitsPadTheFrameNumbers()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, names);
        QFETCH(int, first);
        // A reference run without --digits, made once and compared with every row.
        const QString plain = path("digits/plain");
        if (!QFileInfo::exists(plain)) {
            const Run reference = run(QStringList{"--quiet", "--frames", plain} + mFrames);
            QVERIFY2(reference.exitCode == 0, qPrintable(reference.errors));
        }
        // Each row's folder is named after its first file, so rows do not share a folder.
        const QString folder = path("digits/" + names.first());

        const Run result = run(QStringList{"--quiet", "--frames", folder} + options + mFrames);

        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        // Hidden files are listed too, so anything extra the program leaves fails the comparison.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
        // E.g. in the range row, i = 0 compares Frame000000.png with the plain Frame1.png.
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(readFile(folder + "/" + names.at(i)),
                     readFile(plain + QStringLiteral("/Frame%1.png").arg(first + i)));
    }

    // A number with more digits than --digits asks for is written whole.
    void digitsNeverCutANumber()
    {
        // Files of their own: one file given twice is one frame.
        QVERIFY(QDir(mFiles.path()).mkpath(QStringLiteral("digits/many")));
        QStringList inputs;
        // 101 separate copies of d.png, numbered 0 to 100, so the last number needs three digits.
        for (int i = 0; i < 101; ++i) {
            inputs << path(QStringLiteral("digits/many/%1.png").arg(i));
            QVERIFY(QFile::copy(path("d.png"), inputs.last()));
        }
        const QString folder = path("digits/wide");

        const Run result = run(QStringList{"--quiet", "--frames", folder, "--digits", "2"} + inputs);

        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        const QStringList written = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(written.size(), 101);
        // Frame100 keeps all three digits even though --digits asks for 2.
        for (const char* name : {"Frame00.png", "Frame09.png", "Frame99.png", "Frame100.png"})
            QVERIFY2(written.contains(QLatin1String(name)), name);
        // Every copy is the same picture, so frame 100 equals frame 0 byte for byte.
        QCOMPARE(readFile(folder + "/Frame100.png"), readFile(folder + "/Frame00.png"));
    }

    // The README's command-line section names every option --help lists, and
    // no other: the two are written by hand and kept in step.
    void readmeNamesTheOptionsOfHelp()
    {
        QProcess help;
        help.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cellwright-cli"), {"--help"});
        help.closeWriteChannel();
        QVERIFY(help.waitForFinished(60000) && help.exitCode() == 0);
        const QString helpText = QString::fromUtf8(help.readAllStandardOutput());
        // The README is read from the source folder that the build passes in as
        // CELLWRIGHT_SOURCE_DIR.
        const QString readme = QString::fromUtf8(readFile(QStringLiteral(CELLWRIGHT_SOURCE_DIR "/README.md")));
        // The section runs from the "## Command line" heading to the next "## " heading.
        const int start = readme.indexOf(QStringLiteral("\n## Command line\n"));
        QVERIFY(start >= 0);
        const QString section = readme.mid(start, readme.indexOf(QStringLiteral("\n## "), start + 1) - start);
        const auto optionsIn = [](const QString& text) {
            // An option starts with "--" and a lowercase letter and may hold hyphens, e.g.
            // "--data-format" is matched whole; the look-behind skips a "--" that follows a word
            // character or a hyphen.
            static const QRegularExpression option(QStringLiteral("(?<![\\w-])--[a-z][a-z-]*"));
            QStringList found;
            for (auto match = option.globalMatch(text); match.hasNext();)
                found << match.next().captured();
            // Without duplicates and sorted, the two lists compare as sets of names.
            found.removeDuplicates();
            found.sort();
            return found;
        };
        // Makes sure the help text was really read, since two empty lists would also compare
        // equal.
        QVERIFY(optionsIn(helpText).contains(QStringLiteral("--digits")));
        QCOMPARE(optionsIn(section), optionsIn(helpText));
    }

    // Where a run would write is checked before any input is read: nothing
    // in the folder changes, and the run ends at once with exit code 1.
    void outputsAreCheckedFirst_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("data over the sheet") << QStringList{"--sheet", "o/s.png", "--data", "o/s.png", "--data-format",
                                                            "hash", "o/a.png"}
                                             << "--data " + path("o/s.png") + ": it is the same file as --sheet";
        QTest::newRow("sheet over an input") << QStringList{"--sheet", "o/a.png", "o/a.png", "o/b.png"}
                                             << "--sheet " + path("o/a.png") + ": it is one of the inputs";
        // The message names the path in its plain form, o/b.png.
        QTest::newRow("sheet over an input by another name")
            << QStringList{"--sheet", "o/../o/b.png", "o/a.png", "o/b.png"}
            << "--sheet " + path("o/b.png") + ": it is one of the inputs";
        QTest::newRow("data over an input") << QStringList{"--sheet", "o/s.png", "--data", "o/notes.json", "o/a.png",
                                                           "o/notes.json"}
                                            << "--data " + path("o/notes.json") + ": it is one of the inputs";
        QTest::newRow("movie over an input") << QStringList{"--movie", "o/x.gif", "o/x.gif"}
                                             << "--movie " + path("o/x.gif") + ": it is one of the inputs";
        QTest::newRow("movie and sheet the same")
            << QStringList{"--sheet", "o/m.gif", "--movie", "o/m.gif", "o/a.png"}
            << "--movie " + path("o/m.gif") + ": it is the same file as --sheet";
        QTest::newRow("data into a pipe") << QStringList{"--sheet", "o/s.png", "--data", "o/pipe.json", "o/a.png"}
                                          << "--data " + path("o/pipe.json") +
                                                 ": it is not a regular file but a named pipe";
        QTest::newRow("sheet into a folder") << QStringList{"--sheet", "o/folder.png", "o/a.png"}
                                             << "--sheet " + path("o/folder.png") +
                                                    ": it is not a regular file but a folder";
        // --frames o writes Frame0.png, Frame1.png and so on into o, so the sheet's name may be
        // taken by a frame.
        QTest::newRow("sheet among the frames")
            << QStringList{"--frames", "o", "--sheet", "o/Frame1.png", "o/a.png", "o/b.png"}
            << "--sheet " + path("o/Frame1.png") + ": the frames written into " + path("o") + " may take that name";
        // A sheet larger than 64 pixels is split into pages named s-N.png, and o/s-1.png is one of
        // the inputs.
        QTest::newRow("sheet pages over an input")
            << QStringList{"--max-size", "64", "--sheet", "o/s.png", "o/a.png", "o/s-1.png"}
            << "--sheet " + path("o/s.png") + ": its pages " + path("o/s-N.png") + " may take the name of the input";
        QTest::newRow("packed sheet pages over an input")
            << QStringList{"--layout", "packed", "--sheet", "o/s.png", "o/a.png", "o/s-1.png"}
            << "--sheet " + path("o/s.png") + ": its pages " + path("o/s-N.png") + " may take the name of the input";
        // The data's name s-0.png is one the sheet's pages may take.
        QTest::newRow("data among the sheet's pages")
            << QStringList{"--layout", "packed", "--max-size", "64", "--sheet", "o/s.png", "--data", "o/s-0.png",
                           "--data-format", "hash", "o/a.png"}
            << "--data " + path("o/s-0.png") + ": the sheet's pages " + path("o/s-N.png") + " may take that name";
        // Refused at once: a sheet of one small frame in such a cell would
        // take 17 GB.
        QTest::newRow("a cell of 65535 x 65535") << QStringList{"--cell", "65535x65535", "--sheet", "o/s.png",
                                                                "o/a.png"}
                                                 << "--cell 65535x65535: a cell can have at most 100 million pixels";
    }

    void outputsAreCheckedFirst()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const QString folder = path("o");
        // The folder is made again for every row, so each run starts from the same files.
        QDir(folder).removeRecursively();
        // A folder with a picture's name, for the row that writes a sheet there.
        QVERIFY(QDir(mFiles.path()).mkpath(QStringLiteral("o/folder.png")));
        QVERIFY(QFile::copy(path("c.png"), path("o/a.png")) && QFile::copy(path("d.png"), path("o/b.png")));
        QVERIFY(QFile::copy(path("c.png"), path("o/s.png")));
        QVERIFY(QFile::copy(path("c.png"), path("o/s-1.png")));
        // A named pipe with no reader: writing the data into it would wait for ever, so only a
        // check made before writing can end the run.
        QVERIFY(::mkfifo(QFile::encodeName(path("o/pipe.json")).constData(), 0600) == 0);
        QFile notes(path("o/notes.json"));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("{}") == 2);
        notes.close();
        QFile gif(path("o/x.gif"));
        // Only the six bytes of a GIF header.
        QVERIFY(gif.open(QIODevice::WriteOnly) && gif.write("GIF89a") == 6);
        gif.close();
        // Names every entry, with the hex content of each regular file, so any new, removed or
        // changed entry shows.
        const auto snapshot = [&folder] {
            QStringList seen;
            const QFileInfoList entries =
                QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                           QDir::Name);
            for (const QFileInfo& entry : entries)
                seen << entry.fileName() + (entry.isFile() ? ":" + readFile(entry.filePath()).toHex() : "");
            return seen;
        };
        const QStringList before = snapshot();

        const Run result = run(arguments);
        // Exit code 1: the run was refused before any input was read.
        QVERIFY2(result.exitCode == 1, qPrintable(result.errors));
        QVERIFY2(result.errors.contains(message), qPrintable(result.errors));
        QCOMPARE(result.errors.count(QStringLiteral("cellwright-cli:")), 1);
        // The folder must be exactly as it was before the run.
        QCOMPARE(snapshot(), before);
    }

    // A frame whose picture cannot be read when it is exported (its header
    // reads, its pixels were cut off) writes nothing: the sheet and data and
    // the frames of an earlier run stay as they were, and the run ends with
    // exit code 3, naming the frame.
    void anExportWritesAllOrNothing()
    {
        const QString folder = path("whole");
        QVERIFY(QDir(folder).removeRecursively() || !QFileInfo::exists(folder));
        QVERIFY(QDir().mkpath(folder + "/frames"));
        // Pixels that vary from place to place, so that cutting the file in half removes pixel
        // data while the header stays whole.
        QImage noise(64, 64, QImage::Format_ARGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                noise.setPixel(x, y, qRgba((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256, 255));
        QVERIFY(noise.save(folder + "/cut.png"));
        // The file is cut to half its size.
        QVERIFY(QFile::resize(folder + "/cut.png", QFileInfo(folder + "/cut.png").size() / 2));
        // Files as an earlier run would have left them, each holding its own name, so any
        // replacement shows.
        const QStringList old{"s.png", "s.json", "frames/Frame0.png", "frames/Frame2.png"};
        for (const QString& name : old) {
            QFile file(folder + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(name.toUtf8()) > 0);
        }

        // cut.png is the second input, so it is frame 1.
        const Run result = run(QStringList{"--sheet", folder + "/s.png", "--data-format", "hash", "--frames",
                                           folder + "/frames", path("c.png"), folder + "/cut.png", path("d.png")});
        QVERIFY2(result.exitCode == 3, qPrintable(result.errors));
        QVERIFY2(result.errors.contains("Could not read the picture of frame 1 from " + folder + "/cut.png"),
                 qPrintable(result.errors));
        QVERIFY2(result.errors.contains("Nothing was saved, and no file was replaced"), qPrintable(result.errors));
        for (const QString& name : old)
            QCOMPARE(readFile(folder + "/" + name), name.toUtf8());
        // Still only the two old frames: no new frame and no other file was left.
        QCOMPARE(QDir(folder + "/frames").entryList(QDir::Files | QDir::Hidden).size(), 2);
        // s.png, s.json and cut.png, as before the run.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }
};

// The tests need no windows, so a QCoreApplication is enough to run them.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
