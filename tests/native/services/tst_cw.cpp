// The service object's error channel, settings access without a settings
// element, update hook, theme queries, clipboard and program discovery.
#include "app/cellwrightapplication.h"
#include "core/errorreporting.h"
#include "formats/ffmpegdiscovery.h"
#include "services/cw.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QQuickWindow>
#include <QTest>

using Cellwright::V1::CW;

namespace {
QStringList capturedWarnings;
QtMessageHandler previousHandler = nullptr;

void captureWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg)
        capturedWarnings << message;
    previousHandler(type, context, message);
}
} // namespace

class TestCW : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { previousHandler = qInstallMessageHandler(captureWarnings); }
    void init() { capturedWarnings.clear(); }

    // reportError(title, description) must emit postError exactly once, with a map holding only
    // those two keys, and log exactly one warning that starts with "Error Emited" and contains the
    // quoted key "\"title\"".
    void reportErrorPostsOneRecordAndOneWarning()
    {
        QSignalSpy posted(CW::getInstance(), &CW::postError);
        Cellwright::reportError(QStringLiteral("A"), QStringLiteral("B"));

        QCOMPARE(posted.count(), 1);
        const QVariantMap record = posted.first().first().toMap();
        // QVariantMap keeps its keys sorted, so "description" comes before "title" here whatever
        // order the record was built in.
        QCOMPARE(record.keys(), (QStringList{QStringLiteral("description"), QStringLiteral("title")}));
        QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("A"));
        QCOMPARE(record.value(QStringLiteral("description")).toString(), QStringLiteral("B"));
        QCOMPARE(capturedWarnings.size(), 1);
        QVERIFY(capturedWarnings.first().startsWith(QStringLiteral("Error Emited")));
        QVERIFY(capturedWarnings.first().contains(QStringLiteral("\"title\"")));
    }

    // A record handed straight to emitError reaches postError unchanged, so extra keys such as
    // suggestion are neither dropped nor rewritten.
    void scriptRecordsKeepTheirSuggestion()
    {
        QSignalSpy posted(CW::getInstance(), &CW::postError);
        const QVariantMap record{{QStringLiteral("title"), QStringLiteral("T")},
                                 {QStringLiteral("description"), QStringLiteral("D")},
                                 {QStringLiteral("suggestion"), QStringLiteral("Please Contact Support")}};
        CW::getInstance()->emitError(record);
        QCOMPARE(posted.count(), 1);
        QCOMPARE(posted.first().first().toMap(), record);
    }

    // Rows cover a plain ASCII message, the single byte 0xE9 that must arrive as the character
    // U+00E9, and a null message that must give an empty description.
    void freeImageMessagesBecomeRecords_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("description");
        QTest::newRow("message") << QByteArray("Could not load") << QStringLiteral("Could not load");
        QTest::newRow("latin-1") << QByteArray("caf\xe9") << QStringLiteral("caf\u00e9");
        QTest::newRow("absent") << QByteArray() << QString();
    }

    void freeImageMessagesBecomeRecords()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, description);
        QSignalSpy posted(CW::getInstance(), &CW::postError);
        // A null QByteArray is passed as nullptr rather than through constData(), so the absent
        // row reaches the handler's null-message path; only the title and description are checked,
        // not the format argument.
        Cellwright::freeImageHandeler(FIF_PNG, message.isNull() ? nullptr : message.constData());
        QCOMPARE(posted.count(), 1);
        const QVariantMap record = posted.first().first().toMap();
        QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("FreeImage Save Encounted"));
        QCOMPARE(record.value(QStringLiteral("description")).toString(), description);
    }

    // emitLogInfo re-emits its map on logInfo and, unlike reportError, produces no warning.
    void logInfoIsForwardedWithoutLogging()
    {
        QSignalSpy logged(CW::getInstance(), &CW::logInfo);
        CW::getInstance()->emitLogInfo({{QStringLiteral("any"), 1}});
        QCOMPARE(logged.count(), 1);
        QCOMPARE(logged.first().first().toMap().value(QStringLiteral("any")).toInt(), 1);
        QVERIFY(capturedWarnings.isEmpty());
    }

    // Without a settings element reads are invalid, remembered folders fall
    // back to the documents folder, and every write is reported.
    void settingsWithoutElement()
    {
        // With no settings element, getSetting returns an invalid QVariant, and both remembered
        // folders fall back to the first documents location.
        CW* cw = CW::getInstance();
        QVERIFY(!cw->getSetting(QStringLiteral("lastFilePath")).isValid());
        const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).first();
        QCOMPARE(cw->getLastSavePath(), documents);
        QCOMPARE(cw->getLastImportPath(), documents);

        QSignalSpy posted(cw, &CW::postError);
        // A failed write posts a record whose description joins key and value with a colon, so
        // previewFps and 12 give "previewFps:12".
        cw->saveSetting(QStringLiteral("previewFps"), 12);
        QCOMPARE(posted.count(), 1);
        const QVariantMap record = posted.first().first().toMap();
        QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("Could not save settings"));
        QCOMPARE(record.value(QStringLiteral("description")).toString(), QStringLiteral("previewFps:12"));

        posted.clear();
        cw->setLastSavePath(QString());
        QCOMPARE(posted.count(), 0); // an empty path is not even tried
    }

    // Only a value that names a renderer backend forces one: no value, 10 and -1 all leave the
    // backend empty, while the Software enum value forces "software".
    void sceneGraphBackendIsForcedOnlyInRange_data()
    {
        QTest::addColumn<QVariant>("backend");
        QTest::addColumn<QString>("forced");
        QTest::newRow("none") << QVariant() << QString();
        QTest::newRow("10") << QVariant(10) << QString();
        QTest::newRow("-1") << QVariant(-1) << QString();
        QTest::newRow("software") << QVariant(int(QSGRendererInterface::Software)) << QStringLiteral("software");
    }

    void sceneGraphBackendIsForcedOnlyInRange()
    {
        QFETCH(QVariant, backend);
        QFETCH(QString, forced);
        // The backend is process-wide, so it is cleared before and after each row to keep one
        // row's choice out of the next row and the later tests.
        QQuickWindow::setSceneGraphBackend(QString());
        Cellwright::CellwrightApplication::selectSceneGraphBackend(backend.isValid() ? std::optional<int>(backend.toInt())
                                                                                     : std::nullopt);
        QCOMPARE(QQuickWindow::sceneGraphBackend(), forced);
        QQuickWindow::setSceneGraphBackend(QString());
    }

    // With no update function, checkForUpdate returns 0 and canUpdate is false; installing one
    // turns canUpdate true and routes checkForUpdate through it, with showNoUpdate defaulting to
    // true.
    void updateHook()
    {
        CW* cw = CW::getInstance();
        QCOMPARE(cw->checkForUpdate(), 0);
        QCOMPARE(cw->getCanUpdate(), false);

        QSignalSpy changed(cw, &CW::canUpdateChanged);
        cw->setCanUpdate(false);
        // setCanUpdate emits canUpdateChanged even when the value it sets is the one already held.
        QCOMPARE(changed.count(), 1); // announced even without a change

        bool seenShowNoUpdate = false;
        cw->setUpdateFunction([&](bool showNoUpdate) {
            seenShowNoUpdate = showNoUpdate;
            return 1;
        });
        QCOMPARE(cw->getCanUpdate(), true);
        QCOMPARE(cw->checkForUpdate(), 1);
        QVERIFY(seenShowNoUpdate);
        // An explicit false reaches the update function as showNoUpdate, and its return value 1 is
        // passed back.
        QCOMPARE(cw->checkForUpdate(false), 1);
        QVERIFY(!seenShowNoUpdate);
    }

    // The style name is matched without regard to case, as the mixed-case Universal row shows; a
    // name that already ends in Dark still counts as dark but offers no further dark variant, and
    // Default, Fusion and an empty name report neither.
    void themeQueries_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("hasDark");
        QTest::addColumn<bool>("isDark");
        QTest::newRow("Material") << "Material" << true << true;
        QTest::newRow("Material Dark") << "Material Dark" << false << true;
        QTest::newRow("uNiVeRsAl") << "uNiVeRsAl" << true << true;
        QTest::newRow("Default") << "Default" << false << false;
        QTest::newRow("Fusion") << "Fusion" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }

    void themeQueries()
    {
        QFETCH(QString, style);
        QFETCH(bool, hasDark);
        QFETCH(bool, isDark);
        QCOMPARE(CW::getInstance()->hasDarkMode(style), hasDark);
        QCOMPARE(CW::getInstance()->isDarkMode(style), isDark);
    }

    void clipboardRoundTrip()
    {
        CW* cw = CW::getInstance();
        // The text holds brackets, quotes and a newline, all of which must come back from the
        // clipboard unchanged.
        cw->setClipboardText(QStringLiteral("[{\"id\":1}]\nline"));
        QCOMPARE(cw->getClipboardText(), QStringLiteral("[{\"id\":1}]\nline"));
    }

    // Programs are looked for beside the executable only, and must be executable.
    void checkForProgram_data()
    {
        // Permissions travel through the data table as an int and are turned back into
        // QFile::Permissions before they are applied.
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("found");
        QTest::newRow("executable") << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) << true;
        QTest::newRow("not executable") << int(QFile::ReadOwner | QFile::WriteOwner) << false;
    }

    void checkForProgram()
    {
        QFETCH(int, permissions);
        QFETCH(bool, found);
        // The random eight-character suffix keeps the probe from clashing with any file that
        // already sits beside the executable.
        const QString name = QStringLiteral("cw-probe-") + CW::getInstance()->randomString(8);
        QFile program(QCoreApplication::applicationDirPath() + QStringLiteral("/") + name);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        QVERIFY(program.setPermissions(QFile::Permissions(permissions)));
        // The result is taken before the file is removed, so the probe is deleted even when the
        // comparison that follows fails.
        const bool result = Cellwright::checkForProgram(name);
        program.remove();
        QCOMPARE(result, found);
        // Once the file is gone, the same name must no longer be found.
        QVERIFY(!Cellwright::checkForProgram(name));
    }

    void ffmpegBesideExecutableIsFoundSilently()
    {
        // The check only runs when the build placed an executable named ffmpeg beside the test
        // binary.
        if (!QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/ffmpeg")).isExecutable())
            QSKIP("the build found no ffmpeg to link beside the executables");
        QSignalSpy posted(CW::getInstance(), &CW::postError);
        // Finding ffmpeg there must not post any error record.
        QVERIFY(Cellwright::isFfmpegInstalled());
        QCOMPARE(posted.count(), 0);
    }
};

QTEST_MAIN(TestCW)
#include "tst_cw.moc"
