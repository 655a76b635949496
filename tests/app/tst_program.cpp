// The built program on a machine without ffmpeg beside it: it still starts,
// shows its window and posts the missing-ffmpeg record; at start-up it
// clears what crashed runs left in the temporary folder; and it opens the
// files named on its command line.
#include "app/startupfiles.h"
#include "core/keys.h"
#include "project/projectfile.h"
#include "shared/crashleftovers.h"
#include "shared/testutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QRectF>
#include <QSizeF>
#include <QTest>
#include <QUrl>

// The program as a developer runs it, with the interface's debugging lines,
// which the tests read to follow it.
QProcessEnvironment withDebugging()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CELLWRIGHT_DEBUG"), QStringLiteral("1"));
    return environment;
}

class TestProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithoutFfmpegAndSaysSo()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs a display (run under xvfb-run)");
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("cellwright"));
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/cellwright"), program));
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("ffmpeg"))));

        // Nor on the PATH, where an installed program looks next.
        QProcessEnvironment environment = withDebugging();
        environment.insert(QStringLiteral("PATH"), folder.path());

        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.setProcessEnvironment(environment);
        run.start(program, QStringList());
        QVERIFY(run.waitForStarted());
        run.closeWriteChannel();

        // The lines come as the program gets to them: the record reaches the
        // window some time after it is emitted, later still on a busy machine.
        QByteArray output;
        const auto hasSaidItAll = [&output, &run] {
            output += run.readAll();
            return output.contains("Error Emited") &&
                   output.contains("Error Posted:Ffmpeg could not be found") && // reached the window
                   output.contains("Settings Loaded");
        };
        QTRY_VERIFY2_WITH_TIMEOUT(hasSaidItAll(), output.constData(), 30000);
        QTest::qWait(300);
        QCOMPARE(run.state(), QProcess::Running); // the window is up and the event loop runs
        run.terminate();
        if (!run.waitForFinished(5000))
            run.kill();
    }

    // "cellwright walk.cellwright" opens the project: here one whose picture
    // is gone, so that the window's record about it shows the project was read.
    void opensTheProjectNamedOnTheCommandLine()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs a display (run under xvfb-run)");
        QTemporaryDir folder;
        const QString gone = folder.filePath(QStringLiteral("gone.png"));
        const QRectF rect(0, 0, 8, 8);
        const QVariantMap frame{{QStringLiteral("name"), QStringLiteral("Green")},
                                {QStringLiteral("colorCode"), QStringLiteral("green")},
                                {QStringLiteral("imageFrame"), QUrl::fromLocalFile(gone).toString()},
                                {QStringLiteral("objID"), 1},
                                {QStringLiteral("frameRect"), rect},
                                {QStringLiteral("imageSize"), QSizeF(8, 8)},
                                {QStringLiteral("imageSheetClippingRect"), rect},
                                {QStringLiteral("imageClippingRect"), QRectF()},
                                {QStringLiteral("imageTrimRect"), rect}};
        const QString project = folder.filePath(QStringLiteral("walk.cellwright"));
        QCOMPARE(Cellwright::ProjectFile::save(project,
                                               {{QStringLiteral("columns"), 1},
                                                {QStringLiteral("cellWidth"), 8},
                                                {QStringLiteral("cellHeight"), 8},
                                                {QStringLiteral("sheetPadding"), QSizeF()},
                                                {QStringLiteral("frames"), QVariantList{frame}}},
                                               false)
                     .error,
                 QString());

        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.setProcessEnvironment(withDebugging());
        run.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cellwright"), {project});
        QVERIFY(run.waitForStarted());
        run.closeWriteChannel();
        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += run.readAll()).contains("Error Posted:Open Project")
                                      && output.contains(QFile::encodeName(gone)),
                                  output.constData(), 30000);
        run.terminate();
        if (!run.waitForFinished(5000))
            run.kill();
    }

    // The files named on the command line: the first project, else every
    // other file as a picture to import, in the order given.
    void startupFiles_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QStringList>("pictures");
        QTest::newRow("nothing") << QStringList() << QString() << QStringList();
        QTest::newRow("a project") << QStringList{"/p/walk.cellwright"} << "/p/walk.cellwright" << QStringList();
        QTest::newRow("pictures") << QStringList{"/p/a.png", "/p/b.gif", "/p/c.bmp"} << QString()
                                  << QStringList{"/p/a.png", "/p/b.gif", "/p/c.bmp"};
        QTest::newRow("the first project wins") << QStringList{"/p/a.png", "/p/walk.CELLWRIGHT", "/p/run.cellwright"}
                                                << "/p/walk.CELLWRIGHT" << QStringList();
        QTest::newRow("options are not files") << QStringList{"-reverse", "/p/a.png", "--", ""} << QString()
                                               << QStringList{"/p/a.png"};
        // A test runner's function name is no file; a missing picture is
        // passed on, for the import to tell of it.
        QTest::newRow("words are not files") << QStringList{"importsThePictures", "/p/gone.WEBP", "/p/notes.txt"}
                                             << QString() << QStringList{"/p/gone.WEBP"};
        const QString existing = QCoreApplication::applicationFilePath();
        QTest::newRow("a file is a file") << QStringList{existing} << QString() << QStringList{existing};
    }

    void startupFiles()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, project);
        QFETCH(QStringList, pictures);
        arguments.prepend(QStringLiteral("cellwright"));
        const Cellwright::StartupFiles files = Cellwright::startupFiles(arguments);
        QCOMPARE(files.project.toLocalFile(), project);
        QStringList named;
        for (const QUrl& picture : files.pictures)
            named << picture.toLocalFile();
        QCOMPARE(named, pictures);
    }

    // "Open with" on pictures in a file manager: they are imported into the
    // new document, as the recovery copy of its unsaved work shows.
    void importsThePicturesNamedOnTheCommandLine()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs a display (run under xvfb-run)");
        QTemporaryDir folder;
        // A BMP goes through the decoder process, a PNG is read in the program.
        const QStringList pictures{folder.filePath(QStringLiteral("red.png")),
                                   folder.filePath(QStringLiteral("blue.bmp"))};
        for (int i = 0; i < pictures.size(); ++i) {
            QImage picture(8 + 4 * i, 6, QImage::Format_RGB32);
            picture.fill(i == 0 ? Qt::red : Qt::blue);
            QVERIFY(picture.save(pictures.at(i)));
        }

        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.setProcessEnvironment(withDebugging());
        run.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cellwright"), pictures);
        QVERIFY(run.waitForStarted());
        run.closeWriteChannel();
        const QString copy = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                 .filePath(Cellwright::organizationName
                                           + QStringLiteral("/cellwright/recovery/recovery-%1.cellwright")
                                                 .arg(run.processId()));
        // The copy is written a few seconds after a change and replaced whole
        // after the next one. The import works on copies of the pictures,
        // which the recovery copy keeps inside: their names and bytes.
        QStringList expected;
        for (const QString& picture : pictures)
            expected << QFileInfo(picture).fileName() + QLatin1Char(' ') + Cellwright::Test::readFile(picture).toHex();
        const auto kept = [&] {
            QStringList pictures;
            QTemporaryDir frames;
            if (!QFileInfo::exists(copy))
                return pictures;
            const Cellwright::ProjectFile::Opened opened = Cellwright::ProjectFile::open(copy, frames.path());
            for (const QVariant& frame : opened.document.value(QStringLiteral("frames")).toList()) {
                const QString path = QUrl(frame.toMap().value(QStringLiteral("imageFrame")).toString()).toLocalFile();
                pictures << QFileInfo(path).fileName() + QLatin1Char(' ') + Cellwright::Test::readFile(path).toHex();
            }
            return pictures;
        };
        QTRY_COMPARE_WITH_TIMEOUT(kept(), expected, 30000);
        const QByteArray output = run.readAll();
        run.terminate();
        if (!run.waitForFinished(5000))
            run.kill();
        QVERIFY2(!output.contains("Error Posted"), output.constData());
    }

    // A start without the debugging switch writes nothing on the terminal but
    // Qt's own notes about the environment, up to the window being shown.
    void aPlainStartIsQuiet()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs a display (run under xvfb-run)");
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("CELLWRIGHT_DEBUG"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("cellwright.startup.info=true"));
        run.setProcessEnvironment(environment);
        run.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cellwright"), QStringList());
        QVERIFY(run.waitForStarted());
        run.closeWriteChannel();
        QByteArray errors;
        QTRY_VERIFY2_WITH_TIMEOUT((errors += run.readAllStandardError()).contains("the main window is shown"),
                                  errors.constData(), 30000);
        QTest::qWait(500);
        errors += run.readAllStandardError();
        const QByteArray output = run.readAllStandardOutput();
        run.terminate();
        if (!run.waitForFinished(5000))
            run.kill();
        QCOMPARE(output, QByteArray());
        for (const QByteArray& line : errors.split('\n')) {
            if (line.isEmpty() || line.contains("the main window is shown") || line.startsWith("QStandardPaths: "))
                continue;
            QFAIL(line.constData());
        }
    }

    void startUpRemovesWhatCrashedRunsLeft()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs a display (run under xvfb-run)");
        QTemporaryDir temporary;
        const Cellwright::Test::CrashLeftovers leftovers(temporary.path(),
                                                         Cellwright::Test::CrashLeftovers::Place::TemporaryLocation);
        QCOMPARE(leftovers.problem(), QString());

        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = withDebugging();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        run.setProcessEnvironment(environment);
        run.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cellwright"), QStringList());
        QVERIFY(run.waitForStarted());
        run.closeWriteChannel();
        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += run.readAll()).contains("Settings Loaded"), output.constData(), 30000);
        const QStringList present = leftovers.present();
        run.terminate();
        if (!run.waitForFinished(5000))
            run.kill();

        // The running program adds folders of its own; of the others only the
        // dead runs' are gone.
        for (const QString& name : leftovers.deadLeftovers())
            QVERIFY2(!present.contains(name), qPrintable(name));
        for (const QString& name : leftovers.keptAfterCleanUp())
            QVERIFY2(present.contains(name), qPrintable(name));
        QVERIFY(leftovers.linkedFilesIntact());
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
