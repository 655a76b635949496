// The built program on a machine without ffmpeg beside it: it still starts,
// shows its window and posts the missing-ffmpeg record; and at start-up it
// clears what crashed runs left in the temporary folder.
#include "project/projectfile.h"
#include "shared/crashleftovers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.setProcessEnvironment(withDebugging());
        run.start(program, QStringList());
        QVERIFY(run.waitForStarted());
        run.closeWriteChannel();

        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += run.readAll()).contains("Ffmpeg could not be found"),
                                  output.constData(), 30000);
        QVERIFY(output.contains("Error Emited"));
        QVERIFY(output.contains("Error Posted:Ffmpeg could not be found")); // reached the window
        QVERIFY(output.contains("Settings Loaded"));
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
