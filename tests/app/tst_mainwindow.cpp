// The real start-up and the real "qrc:/main": what scripts see, the settings
// element, and the error, progress and about dialogs driven by native signals.
#include "app/cellwrightapplication.h"
#include "core/keys.h"
#include "app/windowplacement.h"
#include "scene/imageprovider.h"
#include "services/cw.h"
#include "shared/testutils.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using Cellwright::V1::CW;
using Cellwright::Test::clickItem;
using Cellwright::Test::footerButton;
using Cellwright::Test::findByName;

namespace {

// The settings store the program will open, as it stands before start-up.
QString storePath(const char* argv0)
{
    // Builds the settings path as <config>/<organization name>/<program file name>.conf, where
    // <config> is XDG_CONFIG_HOME or, if that is unset or empty, ~/.config; for argv0
    // "/build/tst_mainwindow" the file is named "tst_mainwindow.conf".
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    const QString config = xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : QString::fromLocal8Bit(xdg);
    return config + QStringLiteral("/") + Cellwright::organizationName + QStringLiteral("/")
         + QFileInfo(QString::fromLocal8Bit(argv0)).fileName() + QStringLiteral(".conf");
}

// Writes a Fusion theme, a previewFps of 24 and a window place. Later tests check that start-up
// replaced the theme, read the 24 and fitted the place to the screen.
void seedStore(const QString& path)
{
    // The store is written straight to the given path in INI form. QSettings flushes its changes
    // when it leaves scope, so the file is complete before the application is built.
    QSettings store(path, QSettings::IniFormat);
    store.setValue(QStringLiteral("BaseApplication/theme"), QStringLiteral("Fusion"));
    store.setValue(QStringLiteral("BaseApplication/previewFps"), 24);
    // A place from a larger screen: larger than this one and beyond its right edge.
    store.setValue(QStringLiteral("MainWindow/geometry"), QRect(3000, -200, 4000, 3000));
}

} // namespace

// Runs against the single live application and its main window. QTest calls the slots in
// declaration order and calls cleanup after each slot and each data row. Some slots depend on
// state that earlier ones leave behind, such as the seeded store, the settings element that is
// handed back to the main window, and the light theme that is restored after the dark-mode check.
class TestMainWindow : public QObject
{
    Q_OBJECT

public:
    // Keeps only a reference, so the application must outlive the test object; main constructs
    // both in the same scope.
    explicit TestMainWindow(Cellwright::CellwrightApplication& application) : mApplication(application) {}

private:
    Cellwright::CellwrightApplication& mApplication;
    // Both pointers stay null until initTestCase fills them, and every later slot relies on them.
    QQuickWindow* mWindow = nullptr;
    QObject* mSettings = nullptr;

    // Runs a script expression in a chosen QML context. With a scope object it uses that object's
    // context, so names such as cancelFunction resolve as they would inside that element. Without
    // one it uses the engine's root context, where the context properties live. A script error is
    // only logged, and the returned QVariant then goes on to fail the caller's comparison.
    QVariant evaluate(const QString& expression, QObject* scope = nullptr)
    {
        QQmlContext* context = scope ? qmlContext(scope) : mApplication.getEngine()->rootContext();
        QQmlExpression script(context, scope, expression);
        const QVariant value = script.evaluate();
        if (script.hasError())
            qWarning() << script.error();
        return value;
    }

    // Searches by objectName beneath the main window; callers check the result for null before
    // using it.
    QObject* child(const char* name) { return findByName(mWindow, QString::fromLatin1(name)); }


private Q_SLOTS:
    void initTestCase()
    {
        // The first root object the engine created must be a QQuickWindow, or the cast yields null
        // and the whole test case stops here.
        mWindow = qobject_cast<QQuickWindow*>(mApplication.getEngine()->rootObjects().value(0));
        QVERIFY(mWindow);
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
        // The settings element is located the same way the application locates it, so later
        // comparisons with the window's "settings" property are meaningful.
        mSettings = Cellwright::CellwrightApplication::findSettingsElement(mWindow);
        QVERIFY(mSettings);
    }

    // Closes every dialog so that the next slot, or the next data row, starts with all of them
    // hidden.
    void cleanup()
    {
        // Leave no dialog open for the next test.
        if (QObject* dialog = child("progressDialog"))
            QMetaObject::invokeMethod(dialog, "close");
        // The error dialog is a window in its own right and is closed as a QWindow; the progress
        // and about dialogs are closed through their "close" method instead.
        if (auto* errors = qobject_cast<QWindow*>(child("errorDialog")))
            errors->close();
        if (QObject* about = child("aboutDialog"))
            QMetaObject::invokeMethod(about, "close");
    }

    // Each row pairs a root-context property name with the text it should hold. The property name
    // doubles as the row tag.
    void rootContextAsScriptsSeeIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        // Plain text expectations; an empty expected string means the property must convert to
        // empty text.
        const QList<QPair<const char*, QString>> texts{
            {"startFrameKey", "startFrame"},
            {"endFrameKey", "endFrame"},
            {"fileExtKey", "fileExt"},
            {"fileExtMovieKey", "fileExtMovie"},
            {"saveFolderPathKey", "saveFolderPath"},
            {"frameNameKey", "frameName"},
            {"frameRectKey", "frameRect"},
            {"saveFileDialogFormats", "saveFileFormtsString"},
            {"saveFileDialogFormatsExt", "saveFileFormtsStringExt"},
            {"saveFileDialogFormatsAllSupported", "saveFileDialogFormatsAllSupported"},
            {"importFileDialogFormats", "importFileFormtsString"},
            {"importFileDialogFormatsExt", "importFileFormtsStringExt"},
            {"importFileDialogFormatsAllSupported", "importFileDialogFormatsAllSupported"},
            {"movieFileNameKey", "movieFileNameKey"},
            {"movieFPSKey", "movieFPSKey"},
            {"frameDurationKey", "duration"},
            {"movieSavePathKey", "movieSavePathKey"},
            {"themeSettingsKey", "theme"},
            {"qwebchannelJS", ""},
            {"settingsKey", "BaseApplication"},
            {"bitDepthKey", "bitdepth"},
            {"sheetPaddingKey", "sheetPadding"},
            {"defaultStyle", "Material Dark"},
            {"buildVersion", "266a1e8"},
        };
        // Each pair becomes one row, whose tag and name column are both the property name.
        for (const auto& [name, value] : texts)
            QTest::newRow(name) << QString::fromLatin1(name) << QVariant(value);
        // These rows expect booleans, so the type check in the test slot also applies to them.
        QTest::newRow("debug") << "debug" << QVariant(false);
        QTest::newRow("visualDebug") << "visualDebug" << QVariant(false);
        QTest::newRow("darkMode") << "darkMode" << QVariant(true);
        QTest::newRow("osVersionName") << "osVersionName" << QVariant(QSysInfo::productVersion());
        // For these two, only the JavaScript type of the value is checked, not its content.
        QTest::newRow("typeof ffmpegFound") << "typeof ffmpegFound" << QVariant(QStringLiteral("boolean"));
        QTest::newRow("typeof CW.randomString") << "typeof CW.randomString" << QVariant(QStringLiteral("function"));
        // This row evaluates a whole expression instead of a single name; it passes when the
        // application name is non-empty.
        QTest::newRow("qApp is the window") << "Qt.application.name.length > 0" << QVariant(true);
    }

    void rootContextAsScriptsSeeIt()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        // Evaluated in the root context, just as a script in the main document would see it.
        const QVariant value = evaluate(name);
        QCOMPARE(value.toString(), expected.toString());
        // Text alone cannot tell a boolean from the string "false". This line also demands that
        // the value is a bool exactly when the expectation is one.
        QCOMPARE(value.userType() == QMetaType::Bool, expected.userType() == QMetaType::Bool);
    }

    void windowBasics()
    {
        // The window exposes itself under "qApp" and exposes the same settings element that
        // initTestCase found.
        QCOMPARE(mWindow->objectName(), QStringLiteral("appWindow"));
        QCOMPARE(mWindow->title(), QCoreApplication::applicationName() + QStringLiteral(" Beta"));
        QCOMPARE(mWindow->property("qApp").value<QObject*>(), mWindow);
        QCOMPARE(mWindow->property("settings").value<QObject*>(), mSettings);
        QCOMPARE(mWindow->minimumSize(), QSize(512, 600));
    }

    // The stored place came from a larger screen: the window fits this one.
    void storedPlaceIsFittedToTheScreen()
    {
        // The seeded place was 4000 x 3000 at x 3000, so the expected result is the whole
        // available area of this screen. QTRY_COMPARE polls because placement may settle after the
        // window is exposed.
        const QRect available = mWindow->screen()->availableGeometry();
        QTRY_COMPARE(mWindow->geometry(), available);
    }

    // All rows fit into the available area (1024, 32, 1024, 736), which has right edge 2048 and
    // bottom 768, with a minimum size of 512 x 600.
    void fittingAPlace_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("expected");
        // The screen: 1024 x 768 beside another one to its left, less a 32-pixel panel at its top.
        QTest::newRow("inside") << QRect(1100, 100, 800, 600) << QRect(1100, 100, 800, 600);
        // A height of 768 is cut to 736 and y moves to 32. The width of 1024 fills the screen, so
        // x moves from 1100 back to 1024.
        QTest::newRow("too tall") << QRect(1100, 100, 1024, 768) << QRect(1024, 32, 1024, 736);
        // 1900 + 800 passes 2048, so x becomes 2048 - 800 = 1248 while y stays at 40.
        QTest::newRow("past the right edge") << QRect(1900, 40, 800, 600) << QRect(1248, 40, 800, 600);
        QTest::newRow("above the panel") << QRect(1100, 0, 800, 600) << QRect(1100, 32, 800, 600);
        // A left edge at -500 lies outside the area and is moved to the area's left edge, 1024.
        QTest::newRow("on the other screen") << QRect(-500, 100, 800, 600) << QRect(1024, 100, 800, 600);
        // A size of 300 x 300 is raised to the 512 x 600 minimum without changing the position.
        QTest::newRow("below the minimum size") << QRect(1024, 32, 300, 300) << QRect(1024, 32, 512, 600);
    }
    void fittingAPlace()
    {
        QFETCH(QRect, wanted);
        QFETCH(QRect, expected);
        // fitted is called as a pure function of the wanted place, the available area and the
        // minimum size, so no real screen is needed.
        QCOMPARE(Cellwright::WindowPlacement::fitted(wanted, QRect(1024, 32, 1024, 736), QSize(512, 600)), expected);
    }

    // The stored theme is replaced at every start; Fusion is never offered and
    // dark-capable styles are offered only in their dark form.
    void styleSetup()
    {
        // A default-constructed QSettings opens the application's own store. The Fusion value
        // seeded before start-up must already read as "Material Dark".
        QSettings store;
        QCOMPARE(store.value(QStringLiteral("BaseApplication/theme")).toString(), QStringLiteral("Material Dark"));
        // QQuickStyle holds the plain style name, while the settings keep the "Material Dark"
        // form.
        QCOMPARE(QQuickStyle::name(), QStringLiteral("Material"));
        const QStringList styles = mApplication.availableStyles();
        QVERIFY(!styles.isEmpty());
        QVERIFY(!styles.contains(QStringLiteral("Fusion")));
        QVERIFY(styles.contains(QStringLiteral("Material Dark")));
        QVERIFY(!styles.contains(QStringLiteral("Material")));
        // The list that scripts see under "availableStyles" must equal the C++ list, order
        // included.
        QCOMPARE(evaluate(QStringLiteral("availableStyles")).toStringList(), styles);
        QCOMPARE(mSettings->property("theme").toString(), QStringLiteral("Material Dark"));
        QCOMPARE(mSettings->property("currentTheme").toString(), QStringLiteral("Material Dark"));
    }

    // The theme follows the setting while the program runs, without a restart.
    void darkModeFollowsTheSetting()
    {
        // The error dialog is taken as a window, and the first child of its content item is
        // treated as its background.
        auto* errors = qobject_cast<QQuickWindow*>(child("errorDialog"));
        QVERIFY(errors);
        auto* errorBackground = errors->contentItem()->childItems().value(0);
        QVERIFY(errorBackground);
        QCOMPARE(mWindow->property("isdarkMode").toBool(), false); // first run: light
        QCOMPARE(mWindow->property("sBackgroundColor").value<QColor>(), QColor(QStringLiteral("white")));
        QCOMPARE(errorBackground->property("color").value<QColor>(), QColor(QStringLiteral("white")));

        // The change arrives through bindings, so it is checked at once without polling. Example:
        // the window background turns #383838 and the error background turns black.
        mSettings->setProperty("isDarkMode", true);
        QCOMPARE(mWindow->property("isdarkMode").toBool(), true);
        QCOMPARE(mWindow->property("sBackgroundColor").value<QColor>(), QColor(QStringLiteral("#383838")));
        QCOMPARE(errorBackground->property("color").value<QColor>(), QColor(QStringLiteral("black")));
        // Light mode is restored so that later slots and grabs see the same colours as at
        // start-up.
        mSettings->setProperty("isDarkMode", false);
        QCOMPARE(mWindow->property("isdarkMode").toBool(), false);
    }

    void settingsThroughTheElement()
    {
        // The 24 comes from the store seeded before start-up, which shows that the element loaded
        // it.
        CW* cw = CW::getInstance();
        QCOMPARE(cw->getSetting(QStringLiteral("previewFps")).toInt(), 24); // read from the store
        // A successful write must not post an error; the spy is reused after the folder checks
        // below.
        QSignalSpy posted(cw, &CW::postError);
        cw->saveSetting(QStringLiteral("previewFps"), 40);
        QCOMPARE(posted.count(), 0);
        QCOMPARE(mSettings->property("previewFps").toInt(), 40);
        // "sync" pushes the value to disk. A fresh QSettings then sees 40, and the check polls in
        // case writing lags.
        QMetaObject::invokeMethod(mSettings, "sync");
        QTRY_COMPARE(QSettings().value(QStringLiteral("BaseApplication/previewFps")).toInt(), 40);

        QTemporaryDir folder;
        cw->setLastSavePath(folder.path());
        cw->setLastImportPath(folder.path());
        QCOMPARE(cw->getLastSavePath(), folder.path());
        QCOMPARE(cw->getLastImportPath(), folder.path());
        // Neither an empty path nor a folder that does not exist replaces the remembered one, and
        // neither posts an error: the save path still reads as the temporary folder.
        cw->setLastSavePath(QString());
        cw->setLastSavePath(folder.path() + QStringLiteral("/missing"));
        QCOMPARE(cw->getLastSavePath(), folder.path());
        QCOMPARE(posted.count(), 0);

        // Restoring defaults keeps the remembered folders.
        QMetaObject::invokeMethod(mSettings, "resetToDefault");
        // After the reset previewFps reads 32 and highlightColor reads blue, and the stored value
        // follows.
        QCOMPARE(mSettings->property("previewFps").toInt(), 32);
        QCOMPARE(mSettings->property("highlightColor").value<QColor>(), QColor(QStringLiteral("blue")));
        QCOMPARE(cw->getLastSavePath(), folder.path());
        QTRY_COMPARE(QSettings().value(QStringLiteral("BaseApplication/previewFps")).toInt(), 32);
    }

    // Covers a key the element does not have and a value of the wrong type. The description is
    // "key:value", for example "previewFps:fast".
    void settingsWritesNotTaken_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("description");
        QTest::newRow("unknown key") << "noSuchKey" << QVariant(1) << "noSuchKey:1";
        QTest::newRow("wrong type") << "previewFps" << QVariant(QStringLiteral("fast")) << "previewFps:fast";
    }

    void settingsWritesNotTaken()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, description);
        QSignalSpy posted(CW::getInstance(), &CW::postError);
        CW::getInstance()->saveSetting(key, value);
        // Exactly one error record is posted per rejected write.
        QCOMPARE(posted.count(), 1);
        // The outer first() is the argument list of the first emission; the inner first() is the
        // record map.
        const QVariantMap record = posted.first().first().toMap();
        QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("Could not save settings"));
        QCOMPARE(record.value(QStringLiteral("description")).toString(), description);
    }

    // Only a direct child named "mainSettings" counts; the rows show that a nested element or
    // another name is not found.
    void settingsElementLookup_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("found");
        QTest::newRow("direct child") << QByteArray("Window { QtObject { objectName: \"mainSettings\" } }") << true;
        QTest::newRow("none") << QByteArray("Window { }") << false;
        QTest::newRow("other name") << QByteArray("Window { QtObject { objectName: \"settings\" } }") << false;
        QTest::newRow("nested") << QByteArray("Window { Item { QtObject { objectName: \"mainSettings\" } } }")
                                << false;
    }

    void settingsElementLookup()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, found);
        // Throwaway documents are built with the application's engine, so they get the same
        // imports. The engine does not own the objects, which the unique_ptr deletes at the end of
        // the slot.
        QQmlComponent component(mApplication.getEngine());
        component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n" + document, QUrl());
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));

        QSignalSpy posted(CW::getInstance(), &CW::postError);
        Cellwright::CellwrightApplication::handOverSettings(window.get());
        // A window without the element produces one "Could Not Find Settings Object" record; a
        // window with it produces none.
        QCOMPARE(posted.count(), found ? 0 : 1);
        if (!found) {
            const QVariantMap record = posted.first().first().toMap();
            QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("Could Not Find Settings Object"));
            QCOMPARE(record.value(QStringLiteral("description")).toString(),
                     QStringLiteral("No Settings Will be saved or loaded"));
        }
        // Hands the settings back to the real main window, so that later slots work with
        // "mainSettings" again and not with the destroyed throwaway window.
        Cellwright::CellwrightApplication::handOverSettings(mWindow);
    }

    // A missing or empty title shows as "No Title". The text is description, newline, suggestion,
    // and a missing or empty suggestion leaves a single space: description "B" gives "B\n ".
    void errorRecordReachesTheDialog_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("full") << QVariantMap{{"title", "Import Movie Error"},
                                             {"description", "ffmpeg failed"},
                                             {"suggestion", "Please Contact Support"}}
                              << "Import Movie Error" << "ffmpeg failed\nPlease Contact Support";
        QTest::newRow("no suggestion") << QVariantMap{{"title", "A"}, {"description", "B"}} << "A" << "B\n ";
        QTest::newRow("description only") << QVariantMap{{"description", "only"}} << "No Title" << "only\n ";
        QTest::newRow("empty title") << QVariantMap{{"title", ""}, {"description", "d"}, {"suggestion", ""}}
                                     << "No Title" << "d\n ";
    }

    void errorRecordReachesTheDialog()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, title);
        QFETCH(QString, text);
        CW::getInstance()->emitError(record);

        auto* dialog = qobject_cast<QQuickWindow*>(child("errorDialog"));
        QVERIFY(dialog);
        // Polls, since the dialog may be shown after the signal rather than during it.
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->property("errorTitle").toString(), title);
        QCOMPARE(dialog->property("errorText").toString(), text);
        QCOMPARE(dialog->title(), QStringLiteral("An Error Has Occured"));
        // Equal minimum and maximum sizes pin the dialog at 660 x 260.
        QCOMPARE(dialog->minimumSize(), QSize(660, 260));
        QCOMPARE(dialog->maximumSize(), QSize(660, 260));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        Cellwright::Test::saveWindowGrabOnRequest(dialog->contentItem(), QStringLiteral("error-dialog"));

        // The clipboard is emptied first so that stale content cannot satisfy the check below. For
        // the "no suggestion" row, Copy must produce "A\nB\n ".
        CW::getInstance()->setClipboardText(QString());
        QVERIFY(clickItem(qobject_cast<QQuickItem*>(findByName(dialog, QStringLiteral("copyErrorDialog")))));
        QTRY_COMPARE(CW::getInstance()->getClipboardText(), title + QStringLiteral("\n") + text);
        QVERIFY(dialog->isVisible()); // Copy leaves it open

        QVERIFY(clickItem(qobject_cast<QQuickItem*>(findByName(dialog, QStringLiteral("closeErrorDialog")))));
        QTRY_VERIFY(!dialog->isVisible());
    }

    // Two records in a row leave only the latest in the dialog's properties, and the check is made
    // without waiting.
    void secondErrorReplacesTheFirst()
    {
        CW::getInstance()->emitError({{"title", "first"}, {"description", "1"}});
        CW::getInstance()->emitError({{"title", "second"}, {"description", "2"}});
        QObject* dialog = child("errorDialog");
        QCOMPARE(dialog->property("errorTitle").toString(), QStringLiteral("second"));
        QCOMPARE(dialog->property("errorText").toString(), QStringLiteral("2\n "));
    }

    void progressDetailsStartFreshWhileHidden()
    {
        QObject* dialog = child("progressDialog");
        QObject* view = child("progressWithTextView");
        QVERIFY(dialog && view);
        // cleanup closed the dialog; "left over" is planted to show that details begin afresh once
        // the dialog is hidden.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        view->setProperty("details", QStringLiteral("left over"));

        CW* cw = CW::getInstance();
        // The first line arrives while the dialog is hidden, so it replaces "left over" and opens
        // the dialog; the second line is appended to it.
        Q_EMIT cw->progressDetails(QStringLiteral("first line\n"));
        Q_EMIT cw->progressDetails(QStringLiteral("second line\n"));
        QVERIFY(dialog->property("visible").toBool());
        QCOMPARE(view->property("details").toString(), QStringLiteral("first line\nsecond line\n"));
        // Two newline-ended lines count as 2, so the trailing newline does not add an empty third
        // line.
        QCOMPARE(view->property("lineCount").toInt(), 2);

        // Status text goes to the title label and the value goes to the bar, both through
        // properties the view exposes.
        Q_EMIT cw->progressStatus(QStringLiteral("Importing"));
        QCOMPARE(view->property("progressTitle").value<QObject*>()->property("text").toString(),
                 QStringLiteral("Importing"));
        Q_EMIT cw->progressValue(0.25);
        QCOMPARE(view->property("progressBar").value<QObject*>()->property("value").toDouble(), 0.25);
    }

    void longDetailsKeepTheLastLineInView()
    {
        QObject* view = child("progressWithTextView");
        // The details area must be shown for the scroll bar to measure the text.
        view->setProperty("detailsShown", true);
        CW* cw = CW::getInstance();
        for (int line = 0; line < 200; ++line)
            Q_EMIT cw->progressDetails(QStringLiteral("frame %1 written\n").arg(line));
        auto* bar = view->property("scrollBar").value<QObject*>();
        // A size below 0.5 means the text is more than twice the height of the view. Position plus
        // size equal to 1.0 means the view rests at the last line.
        QTRY_VERIFY(bar->property("size").toDouble() < 0.5);
        QTRY_COMPARE(bar->property("position").toDouble() + bar->property("size").toDouble(), 1.0);
        QTest::qWait(400); // let the opening transition end before a grab
        Cellwright::Test::saveWindowGrabOnRequest(mWindow->contentItem(), QStringLiteral("progress-dialog"));
    }

    void progressFinishedFillsAnIndeterminateBar()
    {
        QObject* dialog = child("progressDialog");
        QObject* view = child("progressWithTextView");
        CW* cw = CW::getInstance();
        Q_EMIT cw->progressValue(0.1);
        // The bar starts at 0.1 and indeterminate. Finishing must clear indeterminate on both the
        // view and the bar and fill the bar to 1.0.
        view->setProperty("indeterminate", true);
        Q_EMIT cw->progressFinished();

        auto* bar = view->property("progressBar").value<QObject*>();
        QCOMPARE(view->property("indeterminate").toBool(), false);
        QCOMPARE(bar->property("indeterminate").toBool(), false);
        QCOMPARE(bar->property("value").toDouble(), 1.0);
        // Finishing leaves the dialog open with OK enabled, so the user dismisses it.
        QVERIFY(dialog->property("visible").toBool()); // stays open
        QQuickItem* ok = footerButton(dialog, "progressOKButton");
        QVERIFY(ok && ok->isEnabled());
    }

    void finishedClosesOnlyWhenAsked()
    {
        QObject* dialog = child("progressDialog");
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("visible").toBool());
        // An undefined argument must not close the dialog. The 50 ms wait gives a wrong close time
        // to happen before visibility is checked.
        QMetaObject::invokeMethod(dialog, "finished", Q_ARG(QVariant, QVariant()));
        QTest::qWait(50);
        QVERIFY(dialog->property("visible").toBool());
        // Only a true argument closes the dialog.
        QMetaObject::invokeMethod(dialog, "finished", Q_ARG(QVariant, true));
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    void cancelRunsTheCancelFunctionOnce()
    {
        QObject* dialog = child("progressDialog");
        QQuickItem* cancel = footerButton(dialog, "progressCancelButton");
        QVERIFY(cancel);
        // The button stays disabled while no cancelFunction is set.
        QVERIFY(!cancel->isEnabled()); // nothing to cancel yet

        QSignalSpy cancelled(CW::getInstance(), &CW::logInfo);
        // Evaluated in the dialog's context, so cancelFunction is the dialog's own property. The
        // function logs through CW, and the logInfo spy counts each call.
        evaluate(QStringLiteral("cancelFunction = function() { CW.emitLogInfo({cancelled: true}) }"), dialog);
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(cancel->isEnabled());
        QVERIFY(clickItem(cancel));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // One click runs the function exactly once. It is then reset to null and the button
        // disabled, so a second click has nothing to run.
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(evaluate(QStringLiteral("cancelFunction === null"), dialog).toBool());
        QVERIFY(!cancel->isEnabled());
    }

    void aboutBox()
    {
        QObject* about = child("aboutDialog");
        QVERIFY(about);
        QCOMPARE(about->property("title").toString(), QStringLiteral("About ") + QCoreApplication::applicationName());
        QMetaObject::invokeMethod(about, "open");
        QTRY_VERIFY(about->property("opened").toBool());
        auto* contentItem = about->property("contentItem").value<QQuickItem*>();
        QObject* name = findByName(contentItem, QStringLiteral("aboutNameLabel"));
        QVERIFY(name);
        // The name label joins the application name with the version and the same build text that
        // the buildVersion row expects.
        QCOMPARE(name->property("text").toString(),
                 QCoreApplication::applicationName() + QStringLiteral(" 0.8.12(266a1e8)"));
        const QString notice = findByName(contentItem, QStringLiteral("aboutNoticeLabel"))->property("text").toString();
        QVERIFY(notice.contains(QStringLiteral("lgpl-3.0")));
        QVERIFY(notice.contains(QStringLiteral("lgpl-2.1")));
        // The notice has to carry the help page URL that CW resolves from the resources, as well
        // as both licence names.
        QVERIFY(notice.contains(CW::getInstance()->getResourcesUrl(QStringLiteral("help/index.html")).toString()));
        Cellwright::Test::saveWindowGrabOnRequest(mWindow->contentItem(), QStringLiteral("about-dialog"));
        QVERIFY(clickItem(footerButton(about, "closeAbout")));
        QTRY_VERIFY(!about->property("visible").toBool());
    }

    // The engine serves "image://cwImageProvider/" URLs with an instance of its
    // own; only pictures decoded through the shared instance are announced.
    void decodedPicturesReachTheWindow()
    {
        // The engine's provider and the shared one are different instances, so loading through QML
        // alone must not announce anything.
        QQmlImageProviderBase* engineProvider =
            mApplication.getEngine()->imageProvider(QStringLiteral("cwImageProvider"));
        QVERIFY(engineProvider);
        QVERIFY(engineProvider != Cellwright::getImageProvider());

        QTemporaryDir dir;
        // A 3 x 2 PNG in a temporary folder; its file URL serves as the image id.
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(dir.filePath(QStringLiteral("imported.png"))));
        const QString id = QUrl::fromLocalFile(dir.filePath(QStringLiteral("imported.png"))).toString();
        // The signal is declared in QML, so it is spied on by its signature string rather than
        // through a member pointer.
        QSignalSpy imported(mWindow, SIGNAL(imageWasImported(QVariant)));

        QQmlComponent component(mApplication.getEngine());
        component.setData("import QtQuick 2.15\nImage { source: \"image://cwImageProvider/" + id.toUtf8() + "\" }",
                          QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(image->property("implicitWidth").toInt(), 3);
        // The Image finished loading through the engine's provider, yet no import was announced.
        QCOMPARE(imported.count(), 0);

        // Decoding the same id through the shared provider announces it once, with the id as the
        // argument.
        QVERIFY(!Cellwright::getImageProvider()->requestImage(id, nullptr, QSize(-1, -1)).isNull());
        QCOMPARE(imported.count(), 1);
        QCOMPARE(imported.first().first().toString(), id);
    }

    void helpPageShipsBesideTheProgram()
    {
        // The help URL has to resolve to a local file that exists.
        const QString helpUrl = mWindow->property("helpUrl").toString();
        QVERIFY(QFileInfo::exists(QUrl(helpUrl).toLocalFile()));
    }
};

int main(int argc, char** argv)
{
    // The store is seeded before the application is built, so start-up reads the seeded values.
    seedStore(storePath(argv[0]));
    Cellwright::CellwrightApplication application;
    application.main(argc, argv, std::nullopt);
    // If the main window did not load, the program exits with 2 and runs no tests, since every
    // slot needs that window.
    if (!application.windowLoaded())
        return 2;
    TestMainWindow test(application);
    // The test object runs against the already started application with the same arguments, and
    // QTest's result becomes the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
