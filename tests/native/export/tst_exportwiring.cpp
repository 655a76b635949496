// The real start-up: records built by scripts in the main window, as its
// export dialogs build them, reach the exporter through the window's signals.
#include "app/cellwrightapplication.h"
#include "exportfixtures.h"
#include "savedialoganswer.h"
#include "services/cw.h"
#include "shared/testutils.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Cellwright::ExportTest;

// Drives the application that main started, through its loaded main window: each test builds a
// record as script text, runs it in the window's scope, and checks the files written and the
// signals the window emits.
class TestExportWiring : public QObject
{
    Q_OBJECT

public:
    // The application is only referenced, so it must outlive this object; main builds it first and
    // keeps it on its stack until qExec returns.
    explicit TestExportWiring(Cellwright::CellwrightApplication& application) : mApplication(application) {}

private:
    Cellwright::CellwrightApplication& mApplication;
    // Stays null until initTestCase sets it; every other test slot uses it, and QTest runs
    // initTestCase before them.
    QObject* mWindow = nullptr;
    // Holds the two source pictures and every export's output, and is removed when the test object
    // is destroyed.
    QTemporaryDir mDir;

    // Runs a script in the window's scope, where the key names and the export
    // signals are visible; `result` takes what it gives.
    void run(const QString& script, QVariant* result = nullptr)
    {
        // The context is the window's QML context and the scope object is the window itself, so
        // bare names such as startFrameKey or exportAsFile resolve against the window.
        QQmlExpression expression(qmlContext(mWindow), mWindow, script);
        const QVariant value = expression.evaluate();
        // A failure here returns from run only; the calling test goes on to its own checks.
        QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
        // A null result leaves nothing to fill; on a script error the check above has already
        // returned, so no value is stored.
        if (result)
            *result = value;
    }

    // The script text of a record with two 4 x 4 frames in 8 x 8 cells, then `additions`.
    QString record(const QString& additions) const
    {
        // The frames name their sources by file URL; these are the same files that initTestCase
        // writes.
        const QString first = QUrl::fromLocalFile(mDir.filePath(QStringLiteral("a.png"))).toString();
        const QString second = QUrl::fromLocalFile(mDir.filePath(QStringLiteral("b.png"))).toString();
        // The script is a function that is called at once, so `var record` stays local and a
        // `return` among the additions becomes the expression's value. Each frame is 4 x 4 in an 8
        // x 8 cell, and two columns give a 16 x 8 canvas. The three-argument arg fills %1, %2 and
        // %3 in one pass, so a marker inside the inserted additions survives for a later arg call.
        return QStringLiteral(R"((function() {
            function frame(source) {
                return {"version": 1, "source": source, "frameRect": Qt.rect(0, 0, 4, 4), "imageSize": Qt.size(4, 4),
                        "imageSheetClippingRect": Qt.rect(0, 0, 4, 4), "imageClippingRect": Qt.rect(0, 0, 0, 0),
                        "imageTrimRect": Qt.rect(0, 0, 4, 4), "id": 1};
            }
            var record = {"version": 1.0, "cellSize": Qt.size(8, 8), "columns": 2, "rows": 1,
                          "canvasSize": Qt.size(16, 8), "Model": [frame("%1"), frame("%2")]};
            record[startFrameKey] = 0;
            record[endFrameKey] = 1;
            %3
        })())")
            .arg(first, second, additions);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // value(0) gives a null pointer when no root object exists, and the check below reports
        // that.
        mWindow = mApplication.getEngine()->rootObjects().value(0);
        QVERIFY(mWindow);
        QVERIFY(mDir.isValid());
        // Each source is a solid 4 x 4 picture of its frame's colour, so one pixel is enough to
        // tell which frame landed where.
        QVERIFY(writeSolidPng(mDir.filePath(QStringLiteral("a.png")), QSize(4, 4), frameColour(0)));
        QVERIFY(writeSolidPng(mDir.filePath(QStringLiteral("b.png")), QSize(4, 4), frameColour(1)));
    }

    void framesRecordReachesTheFramesExport()
    {
        // A subfolder of its own keeps this test's files apart from the other tests' outputs.
        const QString folder = mDir.filePath(QStringLiteral("frames"));
        QVERIFY(QDir().mkpath(folder));
        // The window is a QML object with no C++ type here, so the spy takes the signal by its
        // signature string.
        QSignalSpy finished(mWindow, SIGNAL(exportFinished(QVariant)));
        // The folder is given as a file URL and the bit depth as the text "32", as the dialogs
        // build them.
        run(record(QStringLiteral(R"(
            record[saveFolderPathKey] = "%1";
            record[frameNameKey] = "Frame";
            record[fileExtKey] = "png";
            record[bitDepthKey] = "32";
            exportAsFile(record);)")
                       .arg(QUrl::fromLocalFile(folder).toString())));
        // The 4 x 4 frame sits in the middle of its 8 x 8 cell, covering pixels 2 to 5, so pixel
        // (4, 4) shows the frame's colour.
        QCOMPARE(decodeWritten(folder + QStringLiteral("/Frame0.png")).pixelColor(4, 4), frameColour(0));
        QCOMPARE(decodeWritten(folder + QStringLiteral("/Frame1.png")).pixelColor(4, 4), frameColour(1));
        // The window hears what was written, for its confirmation.
        QCOMPARE(announcements(finished), QList<QVariantMap>{summary(QStringLiteral("frames"), folder, 2)});
    }

    void secondFramesExportReplacesOnceAsked()
    {
        // The question the window asks before a second export into one
        // folder, and the answer it gives the export.
        const QString folder = mDir.filePath(QStringLiteral("again"));
        QVERIFY(QDir().mkpath(folder));
        // After this arg the additions keep a literal %2. Each later framesRecord.arg call fills
        // that marker with the script's last statement, so every run below starts from the same
        // record.
        const QString framesRecord = record(QStringLiteral(R"(
            record[saveFolderPathKey] = "%1";
            record[frameNameKey] = "Frame";
            record[fileExtKey] = "png";
            record[bitDepthKey] = "32";
            %2)")
                                                .arg(QUrl::fromLocalFile(folder).toString()));
        QSignalSpy errors(mWindow, SIGNAL(errorEmitted(QVariant)));
        QVariant taken;
        // Before any export the folder holds no frame files; the `return` works because the
        // additions run inside the function.
        run(framesRecord.arg(QStringLiteral("return CW.existingFrameFiles(record).count;")), &taken);
        QCOMPARE(taken.toInt(), 0);
        // The first export writes Frame0.png and Frame1.png.
        run(framesRecord.arg(QStringLiteral("exportAsFile(record);")));
        // The same query now returns a map whose "count" and "names" list the earlier export's
        // files.
        run(framesRecord.arg(QStringLiteral("return CW.existingFrameFiles(record);")), &taken);
        QCOMPARE(taken.toMap().value(QStringLiteral("count")).toInt(), 2);
        QCOMPARE(taken.toMap().value(QStringLiteral("names")).toStringList(),
                 (QStringList{QStringLiteral("Frame0.png"), QStringLiteral("Frame1.png")}));
        // Bytes that are not a picture: only a fresh write of frame 1 makes this file decode to
        // frameColour(1) again.
        QVERIFY(Cellwright::Test::writeFile(folder + QStringLiteral("/Frame1.png"), "stale"));

        // The same record with replacing allowed, as given once the question has been answered.
        run(framesRecord.arg(QStringLiteral("record[replaceExistingFilesKey] = true; exportAsFile(record);")));

        QCOMPARE(errors.count(), 0);
        QCOMPARE(decodeWritten(folder + QStringLiteral("/Frame1.png")).pixelColor(4, 4), frameColour(1));
        // Counting hidden files as well shows that nothing besides the two frames is left in the
        // folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // With 2 pixels of horizontal padding between two 8 x 8 cells the sheet is 8 + 2 + 8 = 18
    // wide. Frame 0 covers x 2 to 5, so pixel 4 is inside it; frame 1's cell starts at 10, so its
    // frame covers x 12 to 15 and pixel 12 is inside.
    void sheetRecordReachesTheSheetExport()
    {
        const QString path = mDir.filePath(QStringLiteral("sheet.tga"));
        QSignalSpy finished(mWindow, SIGNAL(exportFinished(QVariant)));
        // Unlike the folder in the frames record, the sheet's file name is given as a plain path.
        run(record(QStringLiteral(R"(
            record[fileExtKey] = "tga";
            record[bitDepthKey] = "32";
            record[sheetPaddingKey] = Qt.size(2, 0);
            record["exportFileName"] = "%1";
            exportAsSheet(record);)")
                       .arg(path)));
        const QImage sheet = decodeWritten(path);
        QCOMPARE(sheet.size(), QSize(18, 8));
        QCOMPARE(sheet.pixelColor(4, 4), frameColour(0));
        QCOMPARE(sheet.pixelColor(12, 4), frameColour(1));
        // A sheet export is announced as one file.
        QCOMPARE(announcements(finished), QList<QVariantMap>{summary(QStringLiteral("sheet"), path, 1)});
    }

    // ffmpeg must be found on the search path.
    void movieRecordReachesTheMovieExport()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is needed");
        const QString path = mDir.filePath(QStringLiteral("movie.gif"));
        // The movie is encoded after exportAsMovie returns; progressFinished marks the end of the
        // encoding.
        QSignalSpy finished(mWindow, SIGNAL(progressFinished()));
        QSignalSpy announced(mWindow, SIGNAL(exportFinished(QVariant)));
        QSignalSpy errors(mWindow, SIGNAL(errorEmitted(QVariant)));
        // Stands by to answer the save dialog with path; answered() shows below whether the export
        // asked.
        SaveDialogAnswer answer(path);
        // Here the bit depth is the number 32, not text.
        run(record(QStringLiteral(R"(
            record[movieFPSKey] = 12;
            record[frameNameKey] = "movieFrame";
            record[fileExtKey] = "png";
            record[bitDepthKey] = 32;
            record[fileExtMovieKey] = "gif";
            exportAsMovie(record);)")));
        QVERIFY(answer.answered());
        // Waits up to 30 seconds for the encoding to finish.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(errors.count(), 0);
        // The movie is not decoded, only checked to be non-empty.
        QVERIFY(QFileInfo(path).size() > 0);
        QCOMPARE(announcements(announced), QList<QVariantMap>{summary(QStringLiteral("movie"), path, 1)});
    }
};

int main(int argc, char** argv)
{
    Cellwright::CellwrightApplication application;
    // Starts the real application with the test's arguments, loading its main window.
    application.main(argc, argv, std::nullopt);
    // Without a window no test can run, so the program returns 2 without running any of them.
    if (!application.windowLoaded())
        return 2;
    TestExportWiring test(application);
    // Runs the private slots in declaration order, beginning with initTestCase.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exportwiring.moc"
