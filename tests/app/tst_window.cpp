// The full main window as users see it: menus, tool bar, commands and their
// enabled states, import, zoom, the sidebar and the pop-out preview window.
#include "app/cellwrightapplication.h"
#include "services/cw.h"
#include "shared/childprocesses.h"
#include "shared/testutils.h"
#include "shared/timedanimation.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QStyleHints>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <sys/stat.h>

#include <cmath>
#include <optional>

using Cellwright::V1::CW;
using Cellwright::Test::clickItem;
using Cellwright::Test::footerButton;
using Cellwright::Test::findByName;

// Drives the application's real main window through its QML root object. Tests find items by
// objectName, evaluate JavaScript in the window's context, send keys and clicks, and compare
// properties. Helpers write small PNG pictures into a temporary folder and import them through the
// window's importChosenFiles, waiting until the frames and their tiles show. Most tests start from
// clearDocument, and cleanup runs after each one to close dialogs, menus and the preview window
// and give the main window focus again. initTestCase must run before anything else, since every
// helper reads mWindow.
class TestWindow : public QObject
{
    Q_OBJECT

public:
    // Holds a reference only, so the application must outlive the test object; main builds both on
    // its stack, application first.
    explicit TestWindow(Cellwright::CellwrightApplication& application) : mApplication(application) {}

private:
    // Source of the QML engine: its first root object is the window, and its root context carries
    // ffmpegFound.
    Cellwright::CellwrightApplication& mApplication;
    // Set once in initTestCase and never changed; every helper dereferences it, so none may run
    // before that slot.
    QQuickWindow* mWindow = nullptr;
    // Folder for every picture the tests write. It is also passed to importChosenFiles as the
    // chosen folder, which importIsOneUndoableStep expects back as the last import path.
    QTemporaryDir mPictures;
    // Grows with each written picture and is never reset, so pictures from earlier tests are never
    // overwritten.
    int mPictureCount = 0;

    // Evaluated in the window's own document, where its ids are in scope.
    QVariant js(const QString& expression)
    {
        // The root object's context resolves the document's ids (documentView, cwMenuBar,
        // rootView). The window as scope object lets its own properties such as menuBar or
        // importChosenFiles resolve unqualified.
        QQmlExpression script(qmlContext(mWindow), mWindow, expression);
        const QVariant value = script.evaluate();
        // A failing expression is only logged. The invalid value then turns into nullptr, 0 or
        // false, so the caller's next check fails instead of this helper.
        if (script.hasError())
            qWarning() << expression << script.error();
        // Arrays come back as lists and JS objects as QObject pointers, ready for toStringList,
        // toList or value<QObject*>.
        return value;
    }

    // Yields nullptr when the expression fails or its result is not an object.
    QObject* object(const QString& expression) { return js(expression).value<QObject*>(); }

    // Searches the window's item tree by objectName and casts the result. Yields nullptr when
    // nothing matches or the match is not a QQuickItem, and most callers dereference it directly.
    QQuickItem* item(const char* name) { return qobject_cast<QQuickItem*>(findByName(mWindow, QLatin1String(name))); }
    // The view model's count is the document's frame count; a failed expression reads as 0.
    int frameCount() { return js(QStringLiteral("documentView.viewModel.count")).toInt(); }

    // Tells the window whether ffmpeg is there, until the guard returned goes:
    // a failing check leaves it as it was for the tests after it.
    [[nodiscard]] auto ffmpegFoundWhileHeld(bool found)
    {
        // Set on the engine's root context, so the change reaches every QML file, including the
        // bindings that enable the movie export command.
        QQmlContext* context = mApplication.getEngine()->rootContext();
        // Read before the overwrite; an invalid QVariant if the property was never set, and that
        // is what gets put back.
        const QVariant before = context->contextProperty(QStringLiteral("ffmpegFound"));
        context->setContextProperty(QStringLiteral("ffmpegFound"), found);
        // The guard copies the context pointer and the old value. It restores them when destroyed,
        // and that also happens when a QVERIFY returns early from the test.
        return qScopeGuard([context, before] { context->setContextProperty(QStringLiteral("ffmpegFound"), before); });
    }

    // Walks every menu of cwMenuBar and each of its entries, returning the first entry with that
    // objectName, or null when none has it.
    QObject* menuItem(const QString& name)
    {
        // The name goes into a single-quoted JS string, so it must hold no quote. Entries are
        // reached through menuAt and itemAt because they are matched by objectName, not by id.
        return object(QStringLiteral("(function () { for (let m = 0; m < cwMenuBar.count; ++m) {"
                                     " const menu = cwMenuBar.menuAt(m);"
                                     " for (let i = 0; i < menu.count; ++i)"
                                     "  if (menu.itemAt(i).objectName === '%1') return menu.itemAt(i) }"
                                     " return null })()")
                          .arg(name));
    }

    // The visible entries of a menu as "text|shortcut", separators as "---".
    QStringList menuEntries(int index)
    {
        // An entry without text is taken as a separator. A missing shortcut leaves an empty part,
        // as in "Open Recent|". Hidden entries are skipped, which is why the Help row lists no
        // Check For Updates.
        return js(QStringLiteral("(function (menu) { const entries = [];"
                                 " for (let i = 0; i < menu.count; ++i) { const entry = menu.itemAt(i);"
                                 "  if (!entry.visible) continue;"
                                 "  entries.push(entry.text === undefined ? '---'"
                                 "               : entry.text + '|' + (entry.shortcutText || '')) }"
                                 " return entries })(cwMenuBar.menuAt(%1))")
                      .arg(index))
            .toStringList();
    }

    // A picture with a coloured disc on a transparent ground, written by the test.
    QUrl writePicture(const QSize& size, const QColor& colour)
    {
        // ARGB32 keeps the alpha channel, so the ground stays transparent and the disc's smoothed
        // edge keeps partial alpha.
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        // Inset by two pixels on every side, so a 24 x 24 picture gets a 20 x 20 disc that never
        // touches the border and whose centre pixel has the full colour that shownFrames looks
        // for.
        painter.drawEllipse(QRectF(QPointF(0, 0), size).adjusted(2, 2, -2, -2));
        painter.end();
        // Numbers are padded to three digits: the seventh picture is frame007.png, and past 999
        // the number simply grows wider.
        const QString path = mPictures.filePath(QStringLiteral("frame%1.png").arg(++mPictureCount, 3, 10, QLatin1Char('0')));
        // A failed save yields an empty URL, and the import's wait for its added frames then
        // fails.
        return picture.save(path) ? QUrl::fromLocalFile(path) : QUrl();
    }

    // Imports as the import dialog does on acceptance, and waits until the
    // `added` frames are in and their tiles show them.
    bool importUrls(const QVariantList& urls, int added)
    {
        // Counted before the call, so `added` is measured from whatever the document already held.
        const int before = frameCount();
        // Called by name through the meta-object system with the URL list and the pictures folder,
        // as the import dialog passes them.
        QMetaObject::invokeMethod(mWindow, "importChosenFiles", Q_ARG(QVariant, urls),
                                  Q_ARG(QVariant, QUrl::fromLocalFile(mPictures.path())));
        // Both conditions are needed, because the count can reach its target while the import
        // object is still running. Thirty seconds leaves room for the 400 pictures of the
        // scrolling test.
        if (!QTest::qWaitFor([&] { return frameCount() == before + added
                                          && !js(QStringLiteral("documentView.privateImportObjct.running")).toBool(); },
                             30000)) {
            // On timeout, logs what the import still has queued, to show where it stopped.
            qWarning() << "import did not finish:" << frameCount() << "frames"
                       << js(QStringLiteral("documentView.privateImportObjct.imagesToImport"));
            // Returns false instead of failing here, so each caller wraps the call in QVERIFY and
            // the failure is reported at the caller.
            return false;
        }
        // The progress dialog is closed before anything else, so it does not cover the window for
        // the clicks and grabs that follow.
        closeProgress();
        // Frames join the document as soon as their sizes are known; their
        // tiles show the pictures a moment later.
        if (!QTest::qWaitFor([&] { return Cellwright::Test::frameTilesShown(mWindow); }, 20000)) {
            qWarning() << "tiles did not show their pictures";
            return false;
        }
        return true;
    }

    // Pictures of those sizes, written by the test and imported.
    bool importPictures(const QList<QSize>& sizes)
    {
        // Four colours used in turn: the fifth picture gets the first colour again. Static, so
        // they are built once.
        static const QColor colours[] = {QColor("#e53935"), QColor("#fb8c00"), QColor("#43a047"), QColor("#1e88e5")};
        QVariantList urls;
        // One URL per size, in order, so the frames come in the order of `sizes`.
        for (int i = 0; i < sizes.size(); ++i)
            urls << writePicture(sizes[i], colours[i % 4]);
        // One picture per size, so the added count equals sizes.size().
        return importUrls(urls, sizes.size());
    }

    void closeProgress()
    {
        // Looked up first by objectName in the window's tree, then by its QML id.
        QObject* progress = findByName(mWindow, QStringLiteral("progressDialog"));
        if (!progress)
            progress = object(QStringLiteral("progressDialog"));
        QMetaObject::invokeMethod(progress, "close");
        // On failure, QTRY_VERIFY returns only from this helper; the calling test records the
        // failure and goes on.
        QTRY_VERIFY(!progress->property("visible").toBool());
    }

    void clearDocument()
    {
        // Calls the window's own clearDocument, without the confirmation that the Clear key brings
        // up in clearByKey.
        QMetaObject::invokeMethod(mWindow, "clearDocument");
        // Compared at once, with no wait, so the window's clear must empty the model before it
        // returns.
        QCOMPARE(frameCount(), 0);
    }

    // The preview window is a property of rootView; null if it cannot be reached, and callers
    // dereference it directly.
    QQuickWindow* previewWindow() { return qobject_cast<QQuickWindow*>(object(QStringLiteral("rootView.previewWindow"))); }
    // The sidebar's player and the preview window's player are separate objects;
    // previewWindowTakesOverThePlayer moves their state between them.
    QObject* sidebarPlayer() { return object(QStringLiteral("rootView.sidebarPlayback.playbackControls")); }
    QObject* windowPlayer() { return object(QStringLiteral("rootView.previewWindow.previewView.playbackControls")); }

private Q_SLOTS:
    void initTestCase()
    {
        // The first root object; value(0) gives nullptr when the engine has none, which the next
        // check catches.
        mWindow = qobject_cast<QQuickWindow*>(mApplication.getEngine()->rootObjects().value(0));
        QVERIFY(mWindow);
        // Clicks, grabs and focus checks all need a mapped, exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
        // QTemporaryDir makes its folder when constructed; an invalid folder would make every
        // writePicture fail.
        QVERIFY(mPictures.isValid());
    }

    // Runs after every test function and every data row, including failed ones, so each test
    // starts with no dialog or menu open.
    void cleanup()
    {
        // Every import leaves a progress dialog behind, so it is closed before the others.
        closeProgress();
        // Closed through their ids; an expression that fails only logs a warning, so one missing
        // dialog does not stop the rest.
        for (const char* dialog : {"clearConfirmDialog", "exportAsMovieDialog", "exportAsSheetDialog",
                                   "exportAsFileDialog", "sliceDialog", "preferenceDialog"})
            js(QStringLiteral("%1.close()").arg(QLatin1String(dialog)));
        // The preview is hidden, not closed through its command, which leaves the Window menu's
        // check marks to the window itself.
        if (QQuickWindow* preview = previewWindow())
            preview->hide();
        // A single JS loop closes every menu of the bar.
        js(QStringLiteral("for (let m = 0; m < cwMenuBar.count; ++m) cwMenuBar.menuAt(m).close()"));
        mWindow->requestActivate();
        // Later tests send shortcuts to mWindow and compare focusWindow with it, so the main
        // window must be active before they start.
        QTRY_COMPARE(QGuiApplication::focusWindow(), mWindow);
    }

    // Runs first: the window as it opens.
    void windowAsItOpens()
    {
        // The application's name followed by " Beta".
        QCOMPARE(mWindow->title(), QCoreApplication::applicationName() + QStringLiteral(" Beta"));
        // As the window opens; dialogsFitTheWindow resizes it and puts this size back afterwards.
        QCOMPARE(mWindow->size(), QSize(1024, 768));
        QCOMPARE(mWindow->minimumSize(), QSize(512, 600));

        QQuickItem* rootView = item("rootView");
        QQuickItem* sidebar = item("sidebar");
        QQuickItem* canvasArea = item("canvasArea");
        QVERIFY(rootView && sidebar && canvasArea);
        // The sidebar is 256 pixels wide and the canvas area takes the rest of rootView's width
        // and all its height.
        QCOMPARE(sidebar->width(), 256.0);
        QCOMPARE(canvasArea->width(), rootView->width() - 256);
        QCOMPARE(canvasArea->height(), rootView->height());
        // Height of the sidebar's playback view as it opens.
        QCOMPARE(item("sidebarPlaybackView")->height(), 308.0);
        // rootView fills what the window's menuBar and header leave, both read as the window's own
        // properties through the scope object.
        QCOMPARE(rootView->height(), mWindow->height() - js(QStringLiteral("menuBar.height + header.height")).toReal());

        // Both checks marks start on the main window, and the preview window is closed.
        QVERIFY(menuItem(QStringLiteral("appWindowMenu"))->property("checked").toBool());
        // The preview window's entry in the Window menu starts unchecked.
        QVERIFY(!menuItem(QStringLiteral("previewWindowMenu"))->property("checked").toBool());
        QVERIFY(!previewWindow()->isVisible());
        QCOMPARE(previewWindow()->title(), QStringLiteral("preview window"));
        // Title and minimum size of the closed preview window.
        QCOMPARE(previewWindow()->minimumSize(), QSize(512, 512));
    }

    void menus_data()
    {
        // Each row names a menu by its place in cwMenuBar, its title, and its visible entries as
        // "text|shortcut".
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("entries");
        // Shortcut texts appear as the menu prints them, e.g. Ctrl+Shift+C; an entry without one
        // ends with a bare "|".
        QTest::newRow("File") << 0 << "File"
                              << QStringList{"Clear|Ctrl+Shift+C", "Import|Ctrl+I", "---", "Open Project...|Ctrl+O",
                                             "Open Recent|", "Save Project|Ctrl+S", "Save Project As...|Ctrl+Shift+S",
                                             "Save with all frames inside...|", "---", "Export Frames|Ctrl+E",
                                             "Export as Sheet|Ctrl+Shift+E", "Export as Movie|Ctrl+Shift+M", "---",
                                             "Preferences|", "---", "Exit|Ctrl+Q"};
        // Read on an empty document, where Undo and Redo carry a trailing space and no action
        // name; after an import the entry reads Undo Import Images.
        QTest::newRow("Edit") << 1 << "Edit"
                              << QStringList{"Undo |Ctrl+Z", "Redo |Ctrl+Shift+Z", "---", "Cut|Ctrl+X", "Copy|Ctrl+C",
                                             "Paste|Ctrl+V", "---", "Select All|Ctrl+A", "---", "Slice Frame|Ctrl+K",
                                             "Trim Extra Alpha|Ctrl+T"};
        // Smooth Zoom has no shortcut. The sidebar entry reads Hide Sidebar while the sidebar is
        // shown.
        QTest::newRow("View") << 2 << "View"
                              << QStringList{"Zoom In|Ctrl++", "Zoom Out|Ctrl+-", "Zoom to Fit|Ctrl+0", "Hide Sidebar|",
                                             "Smooth Zoom|"};
        // Two entries, one for each window, with the preview's key and the main window's key.
        QTest::newRow("Window") << 3 << "Window" << QStringList{"preview|Ctrl+Shift+P", "Cellwright|Ctrl+F"};
        // Check For Updates is hidden while no update mechanism exists.
        QTest::newRow("Help") << 4 << "Help"
                              << QStringList{"Online Help|", "---",
                                             "About " + QCoreApplication::applicationName() + "|"};
    }

    void menus()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QStringList, entries);
        // Cleared so that the Undo and Redo texts and the enabled states are those of an empty
        // document.
        clearDocument();
        // The && yields the count only when the window's menuBar is cwMenuBar itself; otherwise it
        // yields false, read as 0, and the comparison with five fails.
        QCOMPARE(js(QStringLiteral("menuBar === cwMenuBar && cwMenuBar.count")).toInt(), 5);
        QObject* menu = object(QStringLiteral("cwMenuBar.menuAt(%1)").arg(index));
        QCOMPARE(menu->property("title").toString(), title);
        // Opened so that its entries are laid out and their labels have positions to compare.
        QMetaObject::invokeMethod(menu, "open");
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menuEntries(index), entries);
        // Every text ends before its key sequence begins.
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* entry = nullptr;
            // Reached through itemAt by name, since the entries are not items this test can
            // address otherwise.
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
            auto* label = qobject_cast<QQuickItem*>(findByName(entry, QStringLiteral("menuItemLabel")));
            auto* keys = qobject_cast<QQuickItem*>(findByName(entry, QStringLiteral("menuItemShortcutLabel")));
            // Skips hidden entries, separators (which have no labels) and entries without a
            // shortcut text.
            if (!entry->isVisible() || !label || !keys || keys->property("text").toString().isEmpty())
                continue;
            // The label's end is taken from its implicit width, the text's natural width, rather
            // than its laid-out width. It is mapped into the entry's coordinates so that both
            // labels share one frame.
            const qreal textEnd = label->mapToItem(entry, QPointF(label->property("implicitWidth").toReal(), 0)).x();
            // A failure names the entry whose text runs into its keys.
            QVERIFY2(textEnd < keys->mapToItem(entry, QPointF(0, 0)).x(), qPrintable(label->property("text").toString()));
        }
        // Closed here, as cleanup would otherwise do it.
        QMetaObject::invokeMethod(menu, "close");
    }

    // A menu closed with Escape while the mouse rests on its title: the next
    // click on another title opens that title's menu.
    void menuTitleAfterEscape()
    {
        // The bar's title button for a menu, taken from cwMenuBar.itemAt, as opposed to the menu
        // itself from menuAt.
        auto title = [&](int index) {
            return qobject_cast<QQuickItem*>(object(QStringLiteral("cwMenuBar.itemAt(%1)").arg(index)));
        };
        QObject* file = object(QStringLiteral("cwMenuBar.menuAt(0)"));
        QObject* edit = object(QStringLiteral("cwMenuBar.menuAt(1)"));
        QVERIFY(clickItem(title(0)));
        QTRY_VERIFY(file->property("opened").toBool());
        // The pointer still rests on the File title, where clickItem left it.
        QTest::keyClick(mWindow, Qt::Key_Escape);
        // Waits for visible rather than opened, so that any closing transition has finished.
        QTRY_VERIFY(!file->property("visible").toBool());
        QVERIFY(clickItem(title(1)));
        QTRY_VERIFY(edit->property("opened").toBool());
        // A click on the open menu's title still closes it, and leaves it closed.
        QVERIFY(clickItem(title(1)));
        QTRY_VERIFY(!edit->property("visible").toBool());
        // A menu that reopens after the close, say from the release that follows the click, would
        // show within this pause.
        QTest::qWait(100);
        QVERIFY(!edit->property("visible").toBool());
    }

    void enabledStatesFollowTheDocument_data()
    {
        // Each row gives the number of frames imported, the number selected from the first on,
        // whether ffmpeg counts as found, and the menu entries expected to be enabled.
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("ffmpeg");
        QTest::addColumn<QStringList>("enabled");
        // Enabled in every row, even on an empty document.
        const QStringList always{"importMenu", "settingsMenu", "exitMenu", "showHideSidebarMenu", "helpMenuItem"};
        // Enabled whenever there are frames. Redo is never among them, because nothing has been
        // undone since the import. Movie export needs ffmpeg, Cut and Copy need a selection, and
        // Slice needs exactly one selected frame.
        const QStringList withFrames = always + QStringList{"clearMenu", "exportAsFileMenu", "exportAsSheetMenu",
                                                            "undoMenu", "selectAllMenu", "trimMenu", "zoomInMenu",
                                                            "zoomOutMenu", "zoomToFitMenu"};
        QTest::newRow("empty") << 0 << 0 << true << always;
        QTest::newRow("frames, no ffmpeg") << 3 << 0 << false << withFrames;
        QTest::newRow("frames, ffmpeg") << 3 << 0 << true << withFrames + QStringList{"exportAsMovieMenu"};
        QTest::newRow("one selected")
            << 3 << 1 << true << withFrames + QStringList{"exportAsMovieMenu", "cutMenu", "copyMenu", "sliceMenu"};
        QTest::newRow("two selected")
            << 3 << 2 << true << withFrames + QStringList{"exportAsMovieMenu", "cutMenu", "copyMenu"};
    }

    void enabledStatesFollowTheDocument()
    {
        QFETCH(int, frames);
        QFETCH(int, selected);
        QFETCH(bool, ffmpeg);
        QFETCH(QStringList, enabled);
        // Held for the whole test function and restored when it returns, also on failure.
        const auto ffmpegFound = ffmpegFoundWhileHeld(ffmpeg);

        clearDocument();
        QList<QSize> sizes;
        // Widths 20, 21 and 22 pixels, so the frames differ in size.
        for (int i = 0; i < frames; ++i)
            sizes << QSize(20 + i, 30);
        if (frames > 0)
            QVERIFY(importPictures(sizes));
        for (int i = 0; i < selected; ++i)
            js(QStringLiteral("documentView.selectItem(documentView.repeaterGrid.itemAt(%1))").arg(i));

        // Every entry whose state this test judges; the enabled ones among them are collected and
        // compared with the row.
        const QStringList checked{"clearMenu", "importMenu", "exportAsFileMenu", "exportAsSheetMenu",
                                  "exportAsMovieMenu", "settingsMenu", "exitMenu", "undoMenu", "redoMenu", "cutMenu",
                                  "copyMenu", "selectAllMenu", "sliceMenu", "trimMenu", "zoomInMenu", "zoomOutMenu",
                                  "zoomToFitMenu", "showHideSidebarMenu", "helpMenuItem"};
        QStringList actual;
        for (const QString& name : checked) {
            QObject* entry = menuItem(name);
            // A missing entry fails with its name instead of crashing on a null pointer.
            QVERIFY2(entry, qPrintable(name));
            if (entry->property("enabled").toBool())
                actual << name;
        }
        // Both sides are sorted, so the order of `checked` and of each row's list does not matter.
        std::sort(actual.begin(), actual.end());
        std::sort(enabled.begin(), enabled.end());
        QCOMPARE(actual, enabled);

        // The tool bar shows the same states.
        const QList<QPair<const char*, QString>> buttons{
            {"clearButton", "clearMenu"},           {"importButton", "importMenu"},
            {"exportFramesButton", "exportAsFileMenu"}, {"exportSheetButton", "exportAsSheetMenu"},
            {"exportMovieButton", "exportAsMovieMenu"}, {"sliceButton", "sliceMenu"},
            {"trimButton", "trimMenu"},             {"undoButton", "undoMenu"},
            {"redoButton", "redoMenu"},             {"zoomInButton", "zoomInMenu"},
            {"zoomOutButton", "zoomOutMenu"},       {"helpButton", "helpMenuItem"}};
        // Each button must be enabled exactly when its menu entry is expected enabled. The
        // button's objectName is the failure message.
        for (const auto& [button, entry] : buttons)
            QVERIFY2(item(button)->isEnabled() == enabled.contains(entry), button);

        // The hint for an empty document.
        QQuickItem* hint = item("emptyHint");
        // Visible only on an empty document; its text does not change.
        QCOMPARE(hint->isVisible(), frames == 0);
        QCOMPARE(hint->property("text").toString(), QStringLiteral("Drop Files Here to Begin"));

        // The selection is cleared so it does not carry into the next row.
        js(QStringLiteral("documentView.deselectAllItems()"));
    }

    // The import, then its undo and redo through the real Edit menu and keys.
    void importIsOneUndoableStep()
    {
        clearDocument();
        // Set to the home folder first, so the comparison afterwards shows that the import
        // recorded the folder passed to importChosenFiles.
        CW::getInstance()->setLastImportPath(QDir::homePath());
        QVERIFY(importPictures({QSize(40, 30), QSize(30, 40), QSize(16, 16)}));
        QCOMPARE(CW::getInstance()->getLastImportPath(), mPictures.path());
        QObject* undo = menuItem(QStringLiteral("undoMenu"));
        QObject* redo = menuItem(QStringLiteral("redoMenu"));
        // Three pictures, one history entry named after the whole import.
        QCOMPARE(undo->property("text").toString(), QStringLiteral("Undo Import Images"));
        QVERIFY(!redo->property("enabled").toBool());

        // Edit is opened by clicking its title, as a user would, and the entry is clicked inside
        // it.
        QVERIFY(clickItem(qobject_cast<QQuickItem*>(object(QStringLiteral("cwMenuBar.itemAt(1)")))));
        QObject* editMenu = object(QStringLiteral("cwMenuBar.menuAt(1)"));
        QTRY_VERIFY(editMenu->property("opened").toBool());
        QVERIFY(clickItem(qobject_cast<QQuickItem*>(undo)));
        // The single undo removes all three frames.
        QTRY_COMPARE(frameCount(), 0);
        QCOMPARE(redo->property("text").toString(), QStringLiteral("Redo Import Images"));
        QVERIFY(!undo->property("enabled").toBool());

        // The Edit menu must be gone before the key is sent, so the key reaches the window and not
        // the menu.
        QTRY_VERIFY(!editMenu->property("visible").toBool());
        // Ctrl+Shift+Z redoes, bringing all three frames back and enabling Undo again.
        QTest::keyClick(mWindow, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(frameCount(), 3);
        QVERIFY(undo->property("enabled").toBool());
    }

    // Animations whose frames last differently come in through the window's
    // import with those durations: the preview plays them, Copy and Paste
    // keep them, and the window's export records carry them.
    void importedFramesKeepTheirDurations_data()
    {
        QTest::addColumn<QString>("name");
        // The same three durations written as each animated format.
        QTest::newRow("GIF") << "timed.gif";
        QTest::newRow("APNG") << "timed.apng";
    }

    void importedFramesKeepTheirDurations()
    {
        QFETCH(QString, name);
        clearDocument();
        // Written into the pictures folder, which the temporary folder removes at the end.
        const QString file = mPictures.filePath(name);
        // Three frames lasting 80, 80 and 200 milliseconds. An empty returned text means the file
        // was written.
        const QString failed = Cellwright::Test::writeTimedAnimation(file, {80, 80, 200});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // One file, three frames.
        QVERIFY(importUrls({QUrl::fromLocalFile(file)}, 3));
        // The durations in document order as comma text; a frame without one reads 0, as in
        // "80,80,0".
        const auto durations = [this] {
            return js(QStringLiteral("(function (frames) { const all = [];"
                                     " for (let i = 0; i < frames.count; ++i) all.push(frames.get(i).duration || 0);"
                                     " return all.join(',') })(documentView.viewModel)"))
                .toString();
        };
        QCOMPARE(durations(), QStringLiteral("80,80,200"));
        // The records the window hands to its exporters, under Model, carry the same three
        // durations.
        QCOMPARE(js(QStringLiteral("CW.documentExportData(documentView.viewModel).Model"
                                   ".map(function (frame) { return frame.duration }).join(',')"))
                     .toString(),
                 QStringLiteral("80,80,200"));

        // The preview shows each frame for its own duration.
        QObject* preview = object(QStringLiteral("rootView.sidebarPlayback"));
        // The timer inside the sidebar player whose interval paces the frames.
        QObject* timer = findByName(preview, QStringLiteral("frameTimer"));
        QVERIFY(preview && timer);
        // Frame 2 first, then frame 0, so each step changes the interval (200, then 80) and the
        // wait sees a new value.
        for (const auto& [frame, interval] : {std::pair{2, 200}, {0, 80}}) {
            QMetaObject::invokeMethod(preview, "setFrame", Q_ARG(QVariant, frame));
            QTRY_COMPARE(timer->property("interval").toInt(), interval);
        }

        // Copied and pasted with the keys, as text any other running program reads too.
        mWindow->requestActivate();
        // The keys go to the window, so it must hold focus.
        QTRY_COMPARE(QGuiApplication::focusWindow(), mWindow);
        QTest::keyClick(mWindow, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(mWindow, Qt::Key_C, Qt::ControlModifier);
        // The copied text has one "duration": key per frame, three in all.
        QTRY_COMPARE(QGuiApplication::clipboard()->text().count(QStringLiteral("\"duration\":")), 3);
        QTest::keyClick(mWindow, Qt::Key_V, Qt::ControlModifier);
        // Paste adds the three copies to the three frames there.
        QTRY_COMPARE(frameCount(), 6);
        // Counted instead of compared in order, so the place the paste puts its frames does not
        // matter: two 200s and four 80s.
        QCOMPARE(durations().split(QLatin1Char(',')).count(QStringLiteral("200")), 2);
        QCOMPARE(durations().split(QLatin1Char(',')).count(QStringLiteral("80")), 4);

        // The movie dialog offers the frames' own durations, and takes them.
        QObject* movieDialog = object(QStringLiteral("exportAsMovieDialog"));
        // The dialog must be closed and the window focused before the shortcut is sent.
        QTRY_VERIFY(!movieDialog->property("visible").toBool());
        QTRY_COMPARE(QGuiApplication::focusWindow(), mWindow);
        // The command needs an ffmpeg, which the test's own folder need not have.
        const auto ffmpegFound = ffmpegFoundWhileHeld(true);
        // Waits for the action's binding to see the new context property before pressing its key.
        QTRY_VERIFY(js(QStringLiteral("exportAsMovieAction.enabled")).toBool());
        QTest::keyClick(mWindow, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        // Opening the movie dialog can take long, hence twenty seconds.
        QTRY_VERIFY_WITH_TIMEOUT(movieDialog->property("opened").toBool(), 20000);
        QCOMPARE(js(QStringLiteral("exportAsMovieDialog.form.useFrameDurations.visible")).toBool(), true);
        QCOMPARE(js(QStringLiteral("exportAsMovieDialog.form.useFrameDurations.checked")).toBool(), true);
        // Closed without exporting anything.
        js(QStringLiteral("exportAsMovieDialog.close()"));
        QTRY_VERIFY(!movieDialog->property("visible").toBool());
    }

    // Named pipes among the chosen files (a pipe waits for a writer for ever)
    // are told for what they are, and nothing waits on them: the picture
    // comes in, no ffmpeg is left running and the thread pool is idle, so the
    // window can still quit.
    void pipesAmongTheChosenFiles()
    {
        clearDocument();
        const QString animation = mPictures.filePath(QStringLiteral("waiting.gif"));
        const QString still = mPictures.filePath(QStringLiteral("waiting.png"));
        // Both names become named pipes with mode 0644. The fixed names can be made once per
        // temporary folder.
        for (const QString& pipe : {animation, still})
            QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0);
        // Each postError emission carries a map, whose description is read below.
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        // Two pipes and one real picture, in this order.
        const QVariantList urls{QUrl::fromLocalFile(animation), QUrl::fromLocalFile(still),
                                writePicture(QSize(20, 20), Qt::red)};
        // Called directly, as importUrls is not used: it would wait for three frames where only
        // one comes in.
        QMetaObject::invokeMethod(mWindow, "importChosenFiles", Q_ARG(QVariant, urls),
                                  Q_ARG(QVariant, QUrl::fromLocalFile(mPictures.path())));
        // Only the real picture becomes a frame, and the import object stops.
        QTRY_VERIFY(frameCount() == 1 && !js(QStringLiteral("documentView.privateImportObjct.running")).toBool());
        // One error per pipe. The list comparison also checks their order and their two different
        // wordings.
        QTRY_COMPARE(errors.count(), 2);
        QStringList descriptions;
        // Each record holds one emission's arguments; the first is the error map.
        for (const QList<QVariant>& record : errors)
            descriptions << record.first().toMap().value(QStringLiteral("description")).toString();
        QCOMPARE(descriptions, (QStringList{QStringLiteral("Could not import ") + animation +
                                                QStringLiteral("\nIt is not a picture file but a named pipe."),
                                            QStringLiteral("This file could not be imported:\n") + still +
                                                QStringLiteral(": It is not a picture file but a named pipe.")}));
        // No worker of the global pool is left blocked on a pipe.
        QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        // Running child processes named ffmpeg, looked up by the shared helper; none may be left.
        QVERIFY(Cellwright::Test::childProcesses(QStringLiteral("ffmpeg")).isEmpty());
        // The window shows the last of them.
        QTRY_VERIFY(js(QStringLiteral("errorDialog.visible")).toBool());
        // The error dialog holds the second, last description.
        QVERIFY(js(QStringLiteral("errorDialog.errorText")).toString().contains(descriptions.last()));
        js(QStringLiteral("errorDialog.close()"));
        // Cleared again. The pipes stay in the pictures folder until it is removed.
        clearDocument();
    }

    // Online Help on a desktop that cannot open it says so, and where the page is.
    void helpThatNoBrowserOpens_data()
    {
        // Each row lists NAME=value settings for the environment and a phrase that the error's
        // description must contain.
        QTest::addColumn<QByteArrayList>("environment");
        QTest::addColumn<QString>("reason");
        // No browser at all: none named, none registered for web pages (a
        // browser installed on the machine registers itself in the desktop
        // files and the mailcap, which xdg-open tries before $BROWSER).
        QTest::newRow("no browser") << QByteArrayList{"BROWSER=false", "XDG_DATA_HOME=/nonexistent",
                                                      "XDG_DATA_DIRS=/nonexistent", "XDG_CONFIG_HOME=/nonexistent",
                                                      "XDG_CONFIG_DIRS=/nonexistent", "MAILCAPS=/nonexistent"}
                                    << QStringLiteral("no method available");
        // PATH points nowhere, so xdg-open is not found at all.
        QTest::newRow("no xdg-open") << QByteArrayList{"PATH=/nonexistent"}
                                     << QStringLiteral("xdg-open is not installed");
    }
    void helpThatNoBrowserOpens()
    {
        QFETCH(QByteArrayList, environment);
        QFETCH(QString, reason);
        // Each variable's earlier value, or nullopt if it was unset, so the guard can restore
        // exactly what was there.
        QList<QPair<QByteArray, std::optional<QByteArray>>> before;
        for (const QByteArray& setting : environment) {
            // The name ends at the first '=': "BROWSER=false" gives "BROWSER", and mid below gives
            // "false".
            const QByteArray name = setting.left(setting.indexOf('='));
            before.append({name, qEnvironmentVariableIsSet(name.constData())
                                     ? std::optional<QByteArray>(qgetenv(name.constData()))
                                     : std::nullopt});
            qputenv(name.constData(), setting.mid(name.size() + 1));
        }
        // Runs on every exit from the test, failed checks included. Variables that were unset are
        // unset again rather than left empty.
        const auto restored = qScopeGuard([&before] {
            for (const auto& [name, value] : before) {
                if (value)
                    qputenv(name.constData(), *value);
                else
                    qunsetenv(name.constData());
            }
        });
        // Spied before triggering, so the error cannot be emitted before the spy listens.
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        // The entry's triggered signal is emitted by name, as a click would emit it.
        QMetaObject::invokeMethod(menuItem(QStringLiteral("helpMenuItem")), "triggered");
        // The opener runs outside the program and may take a while to give up, hence twenty
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 20000);
        // The first emission's first argument, the error map.
        const QVariantMap record = errors.first().first().toMap();
        QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("Online Help"));
        const QString description = record.value(QStringLiteral("description")).toString();
        QVERIFY2(description.contains(reason), qPrintable(description));
        // The description ends with the local path of the window's helpUrl, so the user is told
        // where the page is.
        QVERIFY2(description.endsWith(QUrl(mWindow->property("helpUrl").toString()).toLocalFile()),
                 qPrintable(description));
        QTRY_VERIFY(js(QStringLiteral("errorDialog.visible")).toBool());
        // Grabbed once light and once dark. The name is built from the data tag with spaces turned
        // to hyphens, e.g. dialog-errorDialog-no-browser-dark.
        for (const bool dark : {false, true}) {
            js(QStringLiteral("mainSettings.isDarkMode = %1").arg(dark ? "true" : "false"));
            Cellwright::Test::saveWindowGrabOnRequest(
                qobject_cast<QQuickItem*>(object(QStringLiteral("errorDialog.contentItem"))),
                QStringLiteral("dialog-errorDialog-%1-%2").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')))
                    .arg(dark ? "dark" : "light"));
        }
        // Light mode is put back for the tests that follow.
        js(QStringLiteral("mainSettings.isDarkMode = false"));
        js(QStringLiteral("errorDialog.close()"));
    }

    // Clear empties the document and its history, and hands the previews their empty state.
    void clearByKey()
    {
        clearDocument();
        QVERIFY(importPictures({QSize(24, 24), QSize(24, 24)}));
        // The preview is moved to the second frame, so that clearing visibly hands it back to
        // frame 0.
        js(QStringLiteral("rootView.sidebarPlayback.setFrame(1)"));
        QCOMPARE(object(QStringLiteral("rootView.sidebarPlayback.previewTile"))->property("currentFrame").toInt(), 1);

        // Clear asks first; Cancel keeps everything.
        QObject* question = object(QStringLiteral("clearConfirmDialog"));
        QTest::keyClick(mWindow, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(question->property("opened").toBool());
        QCOMPARE(findByName(question, QStringLiteral("clearConfirmText"))->property("text").toString(),
                 QStringLiteral("Clear all frames? This cannot be undone."));
        // Clear stays disabled while its question is open, so the question cannot be asked twice.
        QVERIFY(!menuItem(QStringLiteral("clearMenu"))->property("enabled").toBool());
        // footerButton finds the button by name among the dialog's footer buttons.
        QVERIFY(clickItem(footerButton(question, "clearCancelButton")));
        QTRY_VERIFY(!question->property("visible").toBool());
        QCOMPARE(frameCount(), 2);
        // After Cancel the history is still there.
        QVERIFY(menuItem(QStringLiteral("undoMenu"))->property("enabled").toBool());

        QTest::keyClick(mWindow, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(question->property("opened").toBool());
        QVERIFY(clickItem(footerButton(question, "clearConfirmButton")));
        QTRY_COMPARE(frameCount(), 0);
        QTRY_VERIFY(!question->property("visible").toBool());
        // After Clear is confirmed, Undo is disabled: the history went with the frames.
        QVERIFY(!menuItem(QStringLiteral("undoMenu"))->property("enabled").toBool());
        QVERIFY(!menuItem(QStringLiteral("clearMenu"))->property("enabled").toBool());
        // The preview tile is back on frame 0 and shows no image.
        QCOMPARE(object(QStringLiteral("rootView.sidebarPlayback.previewTile"))->property("currentFrame").toInt(), 0);
        QCOMPARE(object(QStringLiteral("rootView.sidebarPlayback.previewTile"))->property("imageSource").toString(),
                 QString());
    }

    // The zoom that shows the whole canvas in the canvas area less 50 pixels,
    // within the grid's limits.
    void zoomToFit_data()
    {
        // Each row names the picture's shape relative to the room and the zoom that Zoom to Fit
        // must reach.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<qreal>("zoom");
        QTest::newRow("fits exactly") << "exact" << 1.0;
        // Twice the room's width at half its height: the width decides, giving 0.5.
        QTest::newRow("twice as wide") << "wide" << 0.5;
        // Four times the room's height: the height decides, giving 0.25.
        QTest::newRow("four times as tall") << "tall" << 0.25;
        // A 4 x 4 picture would fit many times larger; the grid's limit stops the zoom at 10.
        QTest::newRow("tiny, clamped") << "tiny" << 10.0;
    }

    void zoomToFit()
    {
        QFETCH(QString, shape);
        QFETCH(qreal, zoom);
        clearDocument();
        QQuickItem* area = item("canvasArea");
        // The room is the canvas area less 50 pixels in each direction; a 768 pixel wide area
        // leaves 718.
        const int room = int(area->width()) - 50;
        const int roomDown = int(area->height()) - 50;
        // These two checks make sure the area's sides are whole numbers, so the int truncation
        // above lost nothing and the expected zooms are exact.
        QCOMPARE(qreal(room + 50), area->width());
        QCOMPARE(qreal(roomDown + 50), area->height());
        QSize size(room, roomDown);
        if (shape == QLatin1String("wide"))
            size = QSize(room * 2, roomDown / 2);
        else if (shape == QLatin1String("tall"))
            size = QSize(room, roomDown * 4);
        else if (shape == QLatin1String("tiny"))
            size = QSize(4, 4);
        // A single picture, so the canvas is exactly that picture's size.
        QVERIFY(importPictures({size}));
        QTRY_COMPARE(js(QStringLiteral("documentView.viewModel.canvasSize")).toSizeF(), QSizeF(size));

        // Ctrl+0 is Zoom to Fit.
        QTest::keyClick(mWindow, Qt::Key_0, Qt::ControlModifier);
        QTRY_COMPARE(js(QStringLiteral("documentView.scaleFactor")).toReal(), zoom);
        QQuickItem* grid = item("imageGridView");
        // The grid covers the zoomed canvas plus the 50 pixel margin. For the wide row that is
        // room x 2 x 0.5 + 50, the area's own width.
        QVERIFY(grid->width() >= size.width() * zoom + 50);
        QVERIFY(grid->height() >= size.height() * zoom + 50);
        // The grid is never narrower than the scroll area around it.
        QVERIFY(grid->width() >= item("canvasScrollArea")->width());
    }

    // A sheet far larger than the window, scrolled to its middle: every cell
    // in sight shows its own frame, also after a frame is deleted, a zoom and
    // a change of columns; only the cells in sight are made, and a drag whose
    // cell scrolls out of sight still ends as one undo step.
    void scrolledCanvasShowsItsOwnCells()
    {
        clearDocument();
        // 400 frames, laid out in the 20 columns checked below, make 20 rows.
        constexpr int frames = 400;
        // Red follows the column and green the row, so every frame has its own colour. Index 57 is
        // red 10 + 17 x 12 = 214, green 10 + 2 x 12 = 34, blue 128.
        const auto colourOf = [](int index) { return QColor(10 + index % 20 * 12, 10 + index / 20 * 12, 128); };
        QVariantList urls;
        for (int i = 0; i < frames; ++i)
            urls << writePicture(QSize(24, 24), colourOf(i));
        QVERIFY(importUrls(urls, frames));
        QCOMPARE(js(QStringLiteral("documentView.columns")).toInt(), 20);
        // Zoom 4 turns each 24 pixel frame into a 96 pixel cell, so 20 columns are 20 x 96 = 1920
        // wide.
        js(QStringLiteral("documentView.resetScroll(4)"));
        QQuickItem* scroll = item("canvasScrollArea");
        QQuickItem* cells = qobject_cast<QQuickItem*>(object(QStringLiteral("documentView.view")));
        QVERIFY(cells);
        QTRY_COMPARE(cells->width(), qreal(20 * 96));
        const auto scrollToMiddle = [&] {
            // Offsets that put the middle of the cells in the middle of the scroll area.
            scroll->setProperty("contentX", cells->width() / 2 - scroll->width() / 2);
            scroll->setProperty("contentY", cells->height() / 2 - scroll->height() / 2);
        };
        scrollToMiddle();

        const auto cellRect = [&](int index) {
            // Columns and cell side are read fresh on each call, since the delete, the zoom and
            // setColumns change them.
            const int columns = js(QStringLiteral("documentView.columns")).toInt();
            const int side = js(QStringLiteral("documentView.view.privateCellWidth")).toInt();
            // Cell `index` sits at column index % columns and row index / columns. Index 45 with
            // 20 columns and side 96 starts at (480, 192). It is mapped to scene coordinates for
            // the grab and the mouse.
            return cells->mapRectToScene(QRectF(index % columns * side, index / columns * side, side, side));
        };
        // The scroll area's visible rectangle, in the same scene coordinates as the cells.
        const auto sight = [&] { return scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height())); };
        // The cells wholly in sight whose middle does not show their frame's
        // colour, once the frame `deleted` (none: -1) is gone.
        const auto shownFrames = [&](int deleted) {
            const QImage grab = mWindow->grabWindow();
            QStringList wrong;
            int looked = 0;
            for (int index = 0; index < frameCount(); ++index) {
                const QRectF cell = cellRect(index);
                // Only cells wholly in sight are judged; cut cells at the edges are skipped.
                if (!sight().contains(cell))
                    continue;
                ++looked;
                const QColor seen = grab.pixelColor(cell.center().toPoint());
                // After frame d is deleted, cell i >= d shows frame i + 1: with d = 210, cell 215
                // must show colourOf(216).
                const QColor expected = colourOf(deleted >= 0 && index >= deleted ? index + 1 : index);
                // Each channel may differ by 2 from the expected colour, to allow for rounding
                // when the picture is drawn.
                if (std::abs(seen.red() - expected.red()) > 2 || std::abs(seen.green() - expected.green()) > 2 ||
                    std::abs(seen.blue() - expected.blue()) > 2)
                    wrong << QStringLiteral("%1 shows %2").arg(index).arg(seen.name());
            }
            // An empty list counts only if some cell was judged; otherwise a marker makes the
            // comparison fail.
            return looked > 0 ? wrong : QStringList{QStringLiteral("no cell in sight")};
        };
        // The first cell wholly in sight.
        const auto firstInSight = [&] {
            for (int index = 0; index < frameCount(); ++index) {
                if (sight().contains(cellRect(index)))
                    return index;
            }
            return -1;
        };
        // The zoom's note covers part of the canvas for a moment.
        const auto settled = [&] {
            // The canvas counts as settled once the zoom overlay is hidden and the helper reports
            // the tiles as showing their pictures.
            return !item("zoomOverlay")->isVisible() && Cellwright::Test::frameTilesShown(mWindow);
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(shownFrames(-1), QStringList(), 20000);
        Cellwright::Test::saveWindowGrabOnRequest(scroll, QStringLiteral("scrolled-canvas"));
        // The most cells that can be even partly in sight. A 700 x 500 scroll area gives (8 + 1) x
        // (6 + 1) = 63.
        const int inSight = int(std::ceil(scroll->width() / 96) + 1) * int(std::ceil(scroll->height() / 96) + 1);
        // The number of cells the view has actually made.
        const int made = js(QStringLiteral("documentView.view.cellView.count")).toInt();
        // At least one and at most what can be in sight, so the cells far outside are not made.
        QVERIFY2(made > 0 && made <= inSight, qPrintable(QStringLiteral("%1 cells made").arg(made)));
        // Frame 0, far above the sight, has no item in the grid.
        QVERIFY(!js(QStringLiteral("documentView.repeaterGrid.itemAt(0)")).value<QObject*>());

        // The first frame in sight clicked and deleted: its cell and every one
        // after it show the next frame.
        const int first = firstInSight();
        // Above 0, which shows the view really scrolled away from the top.
        QVERIFY(first > 0);
        QTest::mouseClick(mWindow, Qt::LeftButton, Qt::NoModifier, cellRect(first).center().toPoint());
        QTRY_COMPARE(js(QStringLiteral("documentView.selectedItemCount")).toInt(), 1);
        // Delete removes the selected frame.
        QTest::keyClick(mWindow, Qt::Key_Delete);
        // 399 frames remain.
        QTRY_COMPARE(frameCount(), frames - 1);
        QTRY_COMPARE_WITH_TIMEOUT(shownFrames(first), QStringList(), 20000);

        // Zoomed out with the tool bar: smaller cells, more of them in sight.
        QVERIFY(clickItem(item("zoomOutButton")));
        // One step of the tool bar's zoom out brings the cell side from 96 to 93.
        QTRY_COMPARE(js(QStringLiteral("documentView.view.privateCellWidth")).toInt(), 93);
        // Scrolled back to the middle, since the content size changed with the zoom.
        scrollToMiddle();
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(shownFrames(first), QStringList(), 20000);

        // Other columns, from the top left corner, where the same cells stay in
        // sight while every frame below the first row takes another one.
        scroll->setProperty("contentX", 0);
        scroll->setProperty("contentY", 0);
        // Judged once before the change of columns, from the top left.
        QTRY_COMPARE_WITH_TIMEOUT(shownFrames(first), QStringList(), 20000);
        // setColumns gives back a true value when it takes the number.
        QVERIFY(js(QStringLiteral("documentView.viewModel.setColumns(23)")).toBool());
        QTRY_COMPARE(js(QStringLiteral("documentView.columns")).toInt(), 23);
        // Cell positions are worked out again with the 23 columns now in force.
        QTRY_COMPARE_WITH_TIMEOUT(shownFrames(first), QStringList(), 20000);

        // Frame 0 dragged onto frame 1; then the view scrolls far away before
        // the button is let go.
        QPoint pointer = cellRect(0).center().toPoint();
        // One cell to the right plus the platform's drag distance, so the move surely goes past
        // the threshold and becomes a drag.
        const QPoint end = cellRect(1).center().toPoint() +
                           QPoint(QGuiApplication::styleHints()->startDragDistance(), 0);
        QTest::mousePress(mWindow, Qt::LeftButton, Qt::NoModifier, pointer);
        // Moves in 3 pixel steps with 5 millisecond pauses, so the view sees one continuous drag;
        // the last step is clamped to the end point.
        while (pointer.x() < end.x()) {
            pointer.rx() = qMin(end.x(), pointer.x() + 3);
            QTest::mouseMove(mWindow, pointer);
            QTest::qWait(5);
        }
        // The drag has opened an undo group.
        QTRY_VERIFY(js(QStringLiteral("documentView.undoMangerStack.isCreatingGroup")).toBool());
        // Scrolled to the bottom right corner, far from the dragged cell.
        scroll->setProperty("contentX", cells->width() - scroll->width());
        scroll->setProperty("contentY", cells->height() - scroll->height());
        // Cell 5's item is gone, so the cells near the top have been released.
        QTRY_VERIFY(!js(QStringLiteral("documentView.repeaterGrid.itemAt(5)")).value<QObject*>());
        // The drag goes on with its cell kept out of sight.
        QTest::qWait(100);
        // After the pause, the group is still open although its cell is out of sight.
        QVERIFY(js(QStringLiteral("documentView.undoMangerStack.isCreatingGroup")).toBool());
        QTest::mouseRelease(mWindow, Qt::LeftButton, Qt::NoModifier, pointer);
        QTRY_VERIFY(!js(QStringLiteral("documentView.undoMangerStack.isCreatingGroup")).toBool());
        // The release ends the group as one step, named Move.
        QCOMPARE(js(QStringLiteral("documentView.undoMangerStack.undoText")).toString(), QStringLiteral("Move"));
    }

    void zoomToFitIsDisabledWhenEmpty()
    {
        clearDocument();
        // Zoom 1, which the key below must leave as it is.
        js(QStringLiteral("documentView.resetScroll(1)"));
        // Zoom to Fit is disabled on an empty document.
        QVERIFY(!menuItem(QStringLiteral("zoomToFitMenu"))->property("enabled").toBool());
        // The key is sent anyway: the shortcut must do nothing.
        QTest::keyClick(mWindow, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(js(QStringLiteral("documentView.scaleFactor")).toReal(), 1.0);
    }

    // Four quick zooms show the overlay once; it goes a second after the last.
    void zoomOverlay()
    {
        clearDocument();
        // One frame, so the zoom commands are enabled.
        QVERIFY(importPictures({QSize(32, 32)}));
        // From zoom 1, four steps reach 1.4, so each step adds 0.1.
        js(QStringLiteral("documentView.resetScroll(1)"));
        QQuickItem* overlay = item("zoomOverlay");
        // Any overlay still showing must be gone first, so the spy counts only this test's showing
        // and hiding.
        QTRY_VERIFY(!overlay->isVisible());
        QSignalSpy shownOrHidden(overlay, &QQuickItem::visibleChanged);
        QObject* timer = findByName(mWindow, QStringLiteral("zoomOverlayTimer"));
        // The overlay stays for the timer's 1000 milliseconds after the last zoom.
        QCOMPARE(timer->property("interval").toInt(), 1000);

        // One click and three triggers: four zooms in quick succession.
        QVERIFY(clickItem(item("zoomInButton")));
        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(menuItem(QStringLiteral("zoomInMenu")), "triggered");
        // Visible right after the triggers, which run synchronously.
        QVERIFY(overlay->isVisible());
        QVERIFY(timer->property("running").toBool());
        QCOMPARE(js(QStringLiteral("documentView.scaleFactor")).toReal(), 1.4);
        QCOMPARE(item("zoomOverlayText")->property("text").toString(), QStringLiteral("Zoom: 140%"));
        // Hidden once the timer runs out after the last zoom.
        QTRY_VERIFY(!overlay->isVisible());
        // Two changes only, one shown and one hidden: each zoom restarts the timer without hiding
        // and showing the overlay again.
        QCOMPARE(shownOrHidden.count(), 2);
    }

    // View > Smooth Zoom off draws a zoomed tile pixel by pixel: a 2 x 2
    // checkerboard at ten times its size shows only its two colours, where
    // smoothing blends them along every edge. The choice is remembered.
    void smoothZoomFromTheViewMenu()
    {
        clearDocument();
        // Two black pixels on one diagonal and two white on the other, so every edge between
        // squares joins two different colours.
        QImage checker(2, 2, QImage::Format_ARGB32);
        checker.setPixel(0, 0, qRgb(0, 0, 0));
        checker.setPixel(1, 1, qRgb(0, 0, 0));
        checker.setPixel(1, 0, qRgb(255, 255, 255));
        checker.setPixel(0, 1, qRgb(255, 255, 255));
        const QString path = mPictures.filePath(QStringLiteral("checker.png"));
        QVERIFY(checker.save(path));
        QVERIFY(importUrls({QUrl::fromLocalFile(path)}, 1));
        // Zoom 10 makes the 2 x 2 picture a 20 x 20 tile.
        js(QStringLiteral("documentView.resetScroll(10)"));
        // The tile item inside the first cell's grid item.
        QQuickItem* tile = qobject_cast<QQuickItem*>(
            object(QStringLiteral("documentView.repeaterGrid.itemAt(0).tileItem")));
        QVERIFY(tile);
        // The colours along one row across the bottom half of the tile (the
        // top left holds the frame's number), where the light square meets the
        // dark one, beyond those two: what smoothing blends between them.
        const auto blends = [&] {
            // The tile's rectangle in the scene, aligned to whole pixels for the grab.
            const QRect box = tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height())).toAlignedRect();
            const QImage grab = mWindow->grabWindow();
            QSet<QRgb> colours;
            // Skips the first and last pixel of the row, where the tile meets its ground; the row
            // lies at four fifths of the height, e.g. 116 for a tile at 100 that is 20 high.
            for (int x = box.left() + 1; x < box.right(); ++x)
                colours.insert(grab.pixel(x, box.top() + box.height() * 4 / 5));
            // Two colours are expected without smoothing, so anything above 0 means blending.
            return colours.size() - 2;
        };
        // The zoom's note is drawn over the canvas for a second.
        QTRY_VERIFY(!item("zoomOverlay")->isVisible());
        // Smooth drawing is on as the window opens.
        QTRY_COMPARE(tile->property("smooth").toBool(), true);
        QTRY_VERIFY(blends() > 0);

        QObject* smoothZoom = menuItem(QStringLiteral("smoothZoomMenu"));
        QVERIFY(smoothZoom->property("checked").toBool());
        QObject* view = object(QStringLiteral("cwMenuBar.menuAt(2)"));
        QMetaObject::invokeMethod(view, "open");
        QTRY_VERIFY(view->property("opened").toBool());
        // Clicked inside the opened View menu, as a user would.
        QVERIFY(clickItem(qobject_cast<QQuickItem*>(smoothZoom)));
        QTRY_VERIFY(!view->property("visible").toBool());
        QVERIFY(!smoothZoom->property("checked").toBool());
        // The choice is kept in mainSettings.smoothZoom.
        QCOMPARE(js(QStringLiteral("mainSettings.smoothZoom")).toBool(), false);
        QTRY_COMPARE(blends(), 0);

        // Turned back on through the setting; the tile must follow it too.
        js(QStringLiteral("mainSettings.smoothZoom = true"));
        QTRY_VERIFY(blends() > 0);
        // Zoom 1 again for the tests that follow.
        js(QStringLiteral("documentView.resetScroll(1)"));
    }

    // The sidebar's cell size, typed once Custom Size is switched on in the
    // real window: a refused edit shows the model's value again.
    void cellSizeTypedInTheSidebar_data()
    {
        // Whether the width field is typed into rather than the height field.
        QTest::addColumn<bool>("left");
        // The text typed and the text the field must show once Return is pressed.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The model's cell size after the edit.
        QTest::addColumn<QSizeF>("cell");
        // What the panel says under its fields about the value typed.
        QTest::addColumn<QString>("note");
        // The largest of the two frames imported below is 48 x 32.
        const QString atLeast =
            QStringLiteral("A custom cell is at least as large as the largest frame, 48 x 32 pixels.");
        QTest::newRow("cell width 0") << true << "0" << "48" << QSizeF(48, 32) << atLeast;
        QTest::newRow("cell width below the largest frame") << true << "40" << "48" << QSizeF(48, 32) << atLeast;
        // Letters are refused with their own note, and the width falls back to 48.
        QTest::newRow("cell width not a number")
            << true << "abc" << "48" << QSizeF(48, 32) << "A cell's side is a whole number of pixels.";
        QTest::newRow("cell height 0") << false << "0" << "32" << QSizeF(48, 32) << atLeast;
        // Values at least as large as the frame are taken, and no note shows.
        QTest::newRow("accepted width") << true << "60" << "60" << QSizeF(60, 32) << QString();
        QTest::newRow("accepted height") << false << "40" << "40" << QSizeF(48, 40) << QString();
    }

    void cellSizeTypedInTheSidebar()
    {
        QFETCH(bool, left);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QSizeF, cell);
        QFETCH(QString, note);
        clearDocument();
        // Before any import the Custom Size box is disabled.
        QVERIFY(!Cellwright::Test::propertiesField(mWindow, 2, true, "checkBox")->isEnabled());
        // Frames of 48 x 32 and 20 x 20, making 48 x 32 the largest.
        QVERIFY(importPictures({QSize(48, 32), QSize(20, 20)}));
        QQuickItem* customSize = Cellwright::Test::propertiesField(mWindow, 2, true, "checkBox");
        QTRY_VERIFY(customSize->isEnabled());
        // Read-only until Custom Size is on.
        QVERIFY(!Cellwright::Test::propertiesField(mWindow, 3, left, "textField")->isVisible());
        // Clicking the box turns on the model's own override.
        QVERIFY(clickItem(customSize));
        QTRY_VERIFY(js(QStringLiteral("documentView.viewModel.overideLargestFrameSize")).toBool());
        QQuickItem* field = Cellwright::Test::propertiesField(mWindow, 3, left, "textField");
        QTRY_VERIFY(field->isVisible());
        // Below the panel's edge at this window size.
        QVERIFY(Cellwright::Test::wheelIntoView(item("propertyList"), field));
        // A pause first, so that QTest does not make this click the second
        // half of a double click with the last row's click on the same spot.
        QTest::mouseMove(mWindow, QPoint(600, 300), 600);
        // The click focuses the field and selects its whole text, which the next check confirms,
        // so typing replaces the old value.
        QVERIFY(clickItem(field));
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("selectedText"), field->property("text"));
        // Each character is sent as its Latin-1 key.
        for (const QChar character : typed)
            QTest::keyClick(mWindow, character.toLatin1());
        // Return commits the typed text.
        QTest::keyClick(mWindow, Qt::Key_Return);
        // A refused value shows the model's current side again: 48 for the width, 32 for the
        // height.
        QTRY_COMPARE(field->property("text").toString(), shown);
        QCOMPARE(QSizeF(js(QStringLiteral("documentView.viewModel.cellWidth")).toReal(),
                        js(QStringLiteral("documentView.viewModel.cellHeight")).toReal()),
                 cell);
        QQuickItem* noteLabel = item("propertiesNote");
        // Empty when the value is taken, and then the label is hidden as well.
        QTRY_COMPARE(noteLabel->property("text").toString(), note);
        QCOMPARE(noteLabel->isVisible(), !note.isEmpty());
        // The keys go back to the frames.
        QTRY_VERIFY(item("imageGridView")->hasActiveFocus());
    }

    // Columns typed while Keep Power of Two holds them: the panel says which
    // columns it allows instead of silently taking another number.
    void columnsRefusedByPowerOfTwoAreExplained()
    {
        clearDocument();
        QList<QSize> sizes;
        // Sixteen frames of 16 x 16.
        for (int i = 0; i < 16; ++i)
            sizes << QSize(16, 16);
        QVERIFY(importPictures(sizes));
        QQuickItem* box = Cellwright::Test::propertiesField(mWindow, 2, false, "checkBox");
        QTRY_VERIFY(box->isEnabled());
        QVERIFY(clickItem(box));
        // The model's powerOftwo follows the box.
        QTRY_VERIFY(js(QStringLiteral("documentView.viewModel.powerOftwo")).toBool());
        // The column counts the model allows while the box is on.
        const QVariantList valid = js(QStringLiteral("documentView.viewModel.validColumns")).toList();
        QVERIFY(valid.size() >= 2);
        // A number between two that the layout allows, or past the last.
        int typed = valid.last().toInt() + 1;
        for (int i = 1; i < valid.size(); ++i) {
            if (valid.at(i).toInt() - valid.at(i - 1).toInt() > 1)
                typed = valid.at(i - 1).toInt() + 1;
        }
        // The columns spin box; its contentItem is the text field that is clicked and typed into.
        QQuickItem* spin = Cellwright::Test::propertiesField(mWindow, 0, false, "spinBox");
        auto* text = spin->property("contentItem").value<QQuickItem*>();
        QVERIFY(Cellwright::Test::wheelIntoView(item("propertyList"), spin));
        // The pause keeps this click from pairing with an earlier click on the same spot as a
        // double click.
        QTest::mouseMove(mWindow, QPoint(600, 300), 600);
        QVERIFY(clickItem(text));
        QTRY_VERIFY(text->hasActiveFocus());
        // Ctrl+A selects the text, so the digits replace it.
        QTest::keyClick(mWindow, Qt::Key_A, Qt::ControlModifier);
        for (const QChar digit : QString::number(typed))
            QTest::keyClick(mWindow, digit.toLatin1());
        QTest::keyClick(mWindow, Qt::Key_Return);
        QStringList allowed;
        for (const QVariant& value : valid)
            allowed << value.toString();
        // All but the last joined with commas, then "or" and the last one: "1, 2, 4, 8 or 16".
        const QString listed = allowed.mid(0, allowed.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") +
                               allowed.last();
        QTRY_COMPARE(item("propertiesNote")->property("text").toString(),
                     QStringLiteral("Keep Power of Two allows %1 columns for these frames, so that both sides of the "
                                    "sheet are powers of two.")
                         .arg(listed));
        // The model kept an allowed column count instead of taking the typed one.
        QVERIFY(valid.contains(js(QStringLiteral("documentView.viewModel.columns"))));
        QVERIFY(item("propertiesNote")->isVisible());
        // The note takes room under the fields, which scroll above it.
        QVERIFY(Cellwright::Test::wheelIntoView(item("propertyList"), box));
        QTest::mouseMove(mWindow, QPoint(600, 300), 600);
        // The box is switched off so later tests start without it.
        QVERIFY(clickItem(box));
        QTRY_VERIFY(!js(QStringLiteral("documentView.viewModel.powerOftwo")).toBool());
    }

    // Keep Power of Two switched on in the sidebar changes the columns to the
    // ones a power-of-two sheet needs; switched off, by the user or by the
    // model, the user's columns come back.
    void powerOfTwoFromTheSidebarGivesBackTheColumns_data()
    {
        QTest::addColumn<bool>("byTheUser");
        QTest::newRow("by the user") << true;
        QTest::newRow("by the model") << false;
    }

    void powerOfTwoFromTheSidebarGivesBackTheColumns()
    {
        QFETCH(bool, byTheUser);
        clearDocument();
        // Six frames of 48 x 32.
        QVERIFY(importPictures({QSize(48, 32), QSize(48, 32), QSize(48, 32), QSize(48, 32), QSize(48, 32),
                                QSize(48, 32)}));
        QQuickItem* columns = Cellwright::Test::propertiesField(mWindow, 0, false, "spinBox");
        // Three columns chosen by the user, which must come back later.
        js(QStringLiteral("documentView.viewModel.setColumns(3)"));
        QTRY_COMPARE(columns->property("value").toInt(), 3);
        QQuickItem* box = Cellwright::Test::propertiesField(mWindow, 2, false, "checkBox");
        QTRY_VERIFY(box->isEnabled());
        QVERIFY(clickItem(box));
        QTRY_VERIFY(js(QStringLiteral("documentView.viewModel.powerOftwo")).toBool());
        // Four columns: 4 x 48 = 192 wide and 2 rows x 32 = 64 high, reported as a 256 x 64
        // canvas.
        QCOMPARE(js(QStringLiteral("documentView.viewModel.columns")).toInt(), 4);
        QCOMPARE(js(QStringLiteral("documentView.viewModel.canvasSize")).toSizeF(), QSizeF(256, 64));
        QTRY_COMPARE(columns->property("value").toInt(), 4);
        // Switched off with the box, or through the model's own property.
        if (byTheUser)
            QVERIFY(clickItem(box));
        else
            js(QStringLiteral("documentView.viewModel.powerOftwo = false"));
        // Either way the box shows unchecked.
        QTRY_VERIFY(!box->property("checked").toBool());
        // The user's three columns come back, in the model and in the spin box.
        QTRY_COMPARE(js(QStringLiteral("documentView.viewModel.columns")).toInt(), 3);
        QTRY_COMPARE(columns->property("value").toInt(), 3);
    }

    void sidebarShowsAndHides()
    {
        QObject* entry = menuItem(QStringLiteral("showHideSidebarMenu"));
        QQuickItem* sidebar = item("sidebar");
        QQuickItem* area = item("canvasArea");
        // The full width, read while the sidebar is still shown.
        const qreal full = item("rootView")->width();
        QCOMPARE(entry->property("text").toString(), QStringLiteral("Hide Sidebar"));

        // Emitting the entry's signal hides the sidebar at once and renames the entry.
        QMetaObject::invokeMethod(entry, "triggered");
        QVERIFY(!sidebar->isVisible());
        QCOMPARE(entry->property("text").toString(), QStringLiteral("Show Sidebar"));
        // The width is waited for, since the layout may follow a moment later.
        QTRY_COMPARE(area->width(), full);
        // The canvas area now starts at the window's left edge.
        QCOMPARE(area->x(), 0.0);

        QMetaObject::invokeMethod(entry, "triggered");
        QVERIFY(sidebar->isVisible());
        QCOMPARE(entry->property("text").toString(), QStringLiteral("Hide Sidebar"));
        // Shown again, the sidebar takes back its 256 pixels.
        QTRY_COMPARE(area->width(), full - 256);
    }

    // The preview window takes over the sidebar player and hands its state back on closing.
    void previewWindowTakesOverThePlayer_data()
    {
        // The player's state before the preview window opens: playing or paused, its frame rate
        // and its frame.
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("frame");
        QTest::newRow("playing at 12") << true << 12 << 0;
        QTest::newRow("paused on frame 2") << false << 20 << 2;
    }

    void previewWindowTakesOverThePlayer()
    {
        QFETCH(bool, playing);
        QFETCH(int, fps);
        QFETCH(int, frame);
        clearDocument();
        QVERIFY(importPictures({QSize(30, 30), QSize(30, 30), QSize(30, 30), QSize(30, 30)}));
        QObject* sidebar = sidebarPlayer();
        QObject* inWindow = windowPlayer();
        // Set on the sidebar player before the preview window takes over.
        sidebar->setProperty("fps", fps);
        js(QStringLiteral("rootView.sidebarPlayback.setFrame(%1)").arg(frame));
        if (playing)
            QMetaObject::invokeMethod(sidebar, "play");
        QCOMPARE(sidebar->property("isPlaying").toBool(), playing);

        // Ctrl+Shift+P opens the preview window.
        QTest::keyClick(mWindow, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QQuickWindow* preview = previewWindow();
        QTRY_VERIFY(preview->isVisible());
        // The sidebar's player hides while the window holds the preview.
        QVERIFY(!item("sidebarPlaybackView")->isVisible());
        QCOMPARE(inWindow->property("isPlaying").toBool(), playing);
        QCOMPARE(inWindow->property("fps").toInt(), fps);
        QVERIFY(!sidebar->property("isPlaying").toBool()); // the hidden player rests
        // rootView keeps the shared rate as previewFPS.
        QCOMPARE(js(QStringLiteral("rootView.previewFPS")).toInt(), fps);
        // The frame is checked only when paused, since a playing player moves on.
        if (!playing) {
            QCOMPARE(js(QStringLiteral("rootView.previewWindow.previewView.previewTile.currentFrame")).toInt(), frame);
            QCOMPARE(js(QStringLiteral("documentView.currentPreviewIndex")).toInt(), frame);
        }
        // The preview window takes the focus.
        QTRY_COMPARE(QGuiApplication::focusWindow(), preview);
        QTRY_VERIFY(menuItem(QStringLiteral("previewWindowMenu"))->property("checked").toBool());
        QVERIFY(!menuItem(QStringLiteral("appWindowMenu"))->property("checked").toBool());
        Cellwright::Test::saveWindowGrabOnRequest(preview->contentItem(), QStringLiteral("preview-window"));

        // Changed in the window, handed back on closing.
        inWindow->setProperty("fps", fps + 3);
        // Playing: waits until a frame other than 0 shows. Paused: moves to frame 3 by hand.
        if (playing)
            QTRY_VERIFY(js(QStringLiteral("rootView.previewWindow.previewView.previewTile.currentFrame")).toInt() != 0);
        else
            js(QStringLiteral("rootView.previewWindow.previewView.setFrame(3)"));
        // Ctrl+W, sent to the preview window, closes it.
        QTest::keyClick(preview, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!preview->isVisible());
        QVERIFY(item("sidebarPlaybackView")->isVisible());
        // The sidebar takes the changed rate and the playing state back, while the window's player
        // stops.
        QCOMPARE(sidebar->property("fps").toInt(), fps + 3);
        QCOMPARE(sidebar->property("isPlaying").toBool(), playing);
        QVERIFY(!inWindow->property("isPlaying").toBool());
        if (!playing)
            QCOMPARE(js(QStringLiteral("rootView.sidebarPlayback.previewTile.currentFrame")).toInt(), 3);
        QVERIFY(menuItem(QStringLiteral("appWindowMenu"))->property("checked").toBool());
        QVERIFY(!menuItem(QStringLiteral("previewWindowMenu"))->property("checked").toBool());
        if (playing)
            QMetaObject::invokeMethod(sidebar, "play");
    }

    // Bringing the main window back while the preview window stays open moves the check mark.
    void windowMenuFollowsTheActiveWindow()
    {
        // Emitting the entry's signal opens the preview window and gives it the focus.
        QMetaObject::invokeMethod(menuItem(QStringLiteral("previewWindowMenu")), "triggered");
        QQuickWindow* preview = previewWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), preview);
        QTRY_VERIFY(menuItem(QStringLiteral("previewWindowMenu"))->property("checked").toBool());

        QTest::keyClick(preview, Qt::Key_F, Qt::ControlModifier); // the main window's key, not the preview's
        QVERIFY(preview->isVisible());
        // The main window's entry brings it to the front while the preview stays open.
        QMetaObject::invokeMethod(menuItem(QStringLiteral("appWindowMenu")), "triggered");
        QTRY_COMPARE(QGuiApplication::focusWindow(), mWindow);
        QTRY_VERIFY(menuItem(QStringLiteral("appWindowMenu"))->property("checked").toBool());
        QVERIFY(!menuItem(QStringLiteral("previewWindowMenu"))->property("checked").toBool());
        // The preview window stays open; cleanup hides it afterwards.
        QVERIFY(preview->isVisible());
    }

    // Each export command opens its dialog on the whole frame range; Clear
    // waits while an export or the slice dialog holds the document.
    void dialogsOpenFromTheirCommands_data()
    {
        // Key and modifiers of the command's shortcut; 0 means it is reached through the File
        // menu.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The dialog's id, and the id of its form, whose frame range is checked; empty for dialogs
        // without a range.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("content");
        QTest::newRow("Export Frames") << int(Qt::Key_E) << int(Qt::ControlModifier) << "exportAsFileDialog"
                                       << "filesOut";
        QTest::newRow("Export as Sheet") << int(Qt::Key_E) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                         << "exportAsSheetDialog" << "sheetsOut";
        QTest::newRow("Export as Movie") << int(Qt::Key_M) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                         << "exportAsMovieDialog" << "movieOut";
        // Preferences has no key here, so it is opened through its menu entry.
        QTest::newRow("Preferences") << 0 << 0 << "preferenceDialog" << "";
        // Slice Frame needs exactly one selected frame, given below for rows without a form.
        QTest::newRow("Slice Frame") << int(Qt::Key_K) << int(Qt::ControlModifier) << "sliceDialog" << "";
    }

    void dialogsOpenFromTheirCommands()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, dialog);
        QFETCH(QString, content);
        // Movie export needs ffmpeg, so it is reported found for the whole test.
        const auto ffmpegFound = ffmpegFoundWhileHeld(true);
        clearDocument();
        QVERIFY(importPictures({QSize(20, 20), QSize(20, 20), QSize(20, 20)}));
        // Rate 15, so the movie dialog can be seen taking its rate from the sidebar player.
        js(QStringLiteral("rootView.sidebarPlayback.playbackControls.fps = 15"));
        if (content.isEmpty())
            js(QStringLiteral("documentView.selectItem(documentView.repeaterGrid.itemAt(1))"));

        // The dialog is found by its id through the window's context.
        QObject* popup = object(dialog);
        QVERIFY(popup);
        if (key == 0) // no key: through the File menu
            QMetaObject::invokeMethod(menuItem(QStringLiteral("settingsMenu")), "triggered");
        else
            QTest::keyClick(mWindow, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(popup->property("opened").toBool());
        // Every dialog here but Preferences holds the document, and Clear waits while it is open.
        const bool holdsDocument = dialog != QLatin1String("preferenceDialog");
        QCOMPARE(menuItem(QStringLiteral("clearMenu"))->property("enabled").toBool(), !holdsDocument);
        QCOMPARE(item("clearButton")->isEnabled(), !holdsDocument);
        if (!content.isEmpty()) {
            // Three frames, so the whole range is frames 0 to 2.
            QCOMPARE(js(content + QStringLiteral(".startFrame")).toInt(), 0);
            QCOMPARE(js(content + QStringLiteral(".endFrame")).toInt(), 2);
        }
        if (content == QLatin1String("movieOut"))
            QCOMPARE(js(QStringLiteral("movieOut.frameRate.value")).toInt(), 15);

        QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY(!popup->property("visible").toBool());
        // Clear is enabled again once the dialog is closed.
        QVERIFY(menuItem(QStringLiteral("clearMenu"))->property("enabled").toBool());
        // The selection from the slice and preferences rows is cleared.
        js(QStringLiteral("documentView.deselectAllItems()"));
    }

    // Every dialog, with all its sections open, fits the window at 1024 x 768
    // and in the room a window manager leaves of such a screen: its accept
    // button can be reached (scrolled to where the form is taller than the
    // room), and Return accepts it while Escape cancels.
    void dialogsFitTheWindow_data()
    {
        // The dialog's objectName and its accept button's objectName.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("accept");
        // JS run to open the dialog's sections or give it long text.
        QTest::addColumn<QString>("open");
        // The form and the last part of it, where the form scrolls.
        QTest::addColumn<QString>("formName");
        QTest::addColumn<QString>("last");
        // Window height for the row: 768, or 700 for the room a window manager leaves.
        QTest::addColumn<int>("windowHeight");
        // What the test leaves as it found it, once the dialog is closed.
        QTest::addColumn<QString>("after");
        // The questions say the project's name: a long one, so that they must wrap.
        const char* longProject = "projectKeeper.filePath = '/tmp/' + 'a-long-project-name-'.repeat(12) + '.cellwright'";
        // Each entry: dialog, accept button, opening expression, form, the form's last part, and
        // the expression that puts things back.
        const QList<std::array<const char*, 6>> dialogs{
            {"exportAsFileDialog", "exportButton", "", "filesOut", "browseButton", ""},
            {"exportAsSheetDialog", "sheetExportButton", "sheetsOut.paddingBox.visible = true", "sheetsOut",
             "finalHeight", ""},
            {"exportAsMovieDialog", "movieExportButton", "movieOut.paddingNote = 'a note of two lines\\nabout padding'",
             "movieOut", "paddingNote", ""},
            {"preferenceDialog", "preferenceDialogApply", "", "", "", ""},
            {"sliceDialog", "sliceDialogOKButton", "", "", "", ""},
            {"replaceFilesDialog", "replaceFilesButton",
             "replaceFilesDialog.ask({}, {count: 40, names: Array.from({length: 40},"
             " function (_, i) { return 'a-rather-long-frame-file-name-' + i + '.png' })})",
             "", "", ""},
            {"clearConfirmDialog", "clearConfirmButton", longProject, "", "", "projectKeeper.filePath = ''"},
            {"unsavedChangesDialog", "unsavedSaveButton", longProject, "", "", "projectKeeper.filePath = ''"},
            {"recoveryDialog", "recoveryRestoreButton",
             "projectKeeper.privateRecoveryOffer = {url: '', written: 'Thursday, 17 December 2026 13:58:01 '"
             " + 'Coordinated Universal Time, by a run of the program that ended without saving'}",
             "", "", "projectKeeper.privateRecoveryOffer = null"},
            {"progressDialog", "progressOKButton",
             "progressDialog.progressView.details = 'one line of progress\\n'.repeat(30);"
             " progressDialog.progressView.detailsShown = true", "", "", "progressDialog.progressView.detailsShown = false"},
            {"aboutDialog", "closeAbout", "", "", "", ""}};
        // Each of the eleven dialogs at both heights, 22 rows named like "sliceDialog, 700 high".
        for (const int height : {768, 700}) {
            for (const auto& dialog : dialogs)
                QTest::addRow("%s, %d high", dialog[0], height)
                    << dialog[0] << dialog[1] << dialog[2] << dialog[3] << dialog[4] << height << dialog[5];
        }
    }

    void dialogsFitTheWindow()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, accept);
        QFETCH(QString, open);
        QFETCH(QString, formName);
        QFETCH(QString, last);
        QFETCH(int, windowHeight);
        QFETCH(QString, after);
        // Kept so the window can get its size back at the end.
        const QSize before = mWindow->size();
        mWindow->resize(1024, windowHeight);
        // Waits for the window manager to take the new height.
        QTRY_COMPARE(mWindow->height(), windowHeight);
        clearDocument();
        // Two frames with the first selected, so that Slice Frame can open.
        QVERIFY(importPictures({QSize(21, 21), QSize(21, 21)}));
        js(QStringLiteral("documentView.selectItem(documentView.repeaterGrid.itemAt(0))"));
        // Looked up by objectName in the window's tree.
        QObject* popup = findByName(mWindow, dialog);
        QVERIFY(popup);
        // The expression may open the dialog itself (the replace question);
        // otherwise it runs again once the dialog is open, past what opening resets.
        if (!open.isEmpty())
            js(open);
        // Only dialogs the expression did not open are opened here.
        if (!popup->property("opened").toBool()) {
            // The slice dialog is opened through its key, the others with open().
            if (dialog == QLatin1String("sliceDialog"))
                QTest::keyClick(mWindow, Qt::Key_K, Qt::ControlModifier);
            else
                QMetaObject::invokeMethod(popup, "open");
            // Waits for opened, so the dialog's layout is complete before it is measured.
            QTRY_VERIFY(popup->property("opened").toBool());
            if (!open.isEmpty())
                js(open);
        }
        auto* button = qobject_cast<QQuickItem*>(findByName(popup, accept));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        const QRectF windowRect(0, 0, mWindow->width(), mWindow->height());
        // The parent of the popup's content item is its visual item, measured at the popup's width
        // and height in scene coordinates.
        const QRectF dialogRect = qobject_cast<QQuickItem*>(popup->property("contentItem").value<QObject*>())
                                      ->parentItem()
                                      ->mapRectToScene(QRectF(0, 0, popup->property("width").toReal(),
                                                              popup->property("height").toReal()));
        // On failure, prints the dialog's position and size.
        QVERIFY2(windowRect.contains(dialogRect), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                 .arg(dialogRect.x())
                                                                 .arg(dialogRect.y())
                                                                 .arg(dialogRect.width())
                                                                 .arg(dialogRect.height())));
        // The accept button lies wholly inside the window.
        QVERIFY(windowRect.contains(button->mapRectToScene(QRectF(0, 0, button->width(), button->height()))));
        // The form's last part ends inside the room the form asks for, which
        // is all the scrolling reaches.
        if (!last.isEmpty()) {
            auto* lastItem = qobject_cast<QQuickItem*>(findByName(popup, last));
            auto* form = qobject_cast<QQuickItem*>(object(formName));
            QVERIFY(lastItem && form);
            // The last part's rectangle in the form's coordinates; its bottom must not pass the
            // form's height.
            const QRectF box = lastItem->mapRectToItem(form, QRectF(0, 0, lastItem->width(), lastItem->height()));
            QVERIFY2(box.bottom() <= form->height(),
                     qPrintable(QStringLiteral("%1 of %2").arg(box.bottom()).arg(form->height())));
        }
        for (const bool dark : {false, true}) {
            js(QStringLiteral("mainSettings.isDarkMode = %1").arg(dark ? "true" : "false"));
            // Grabbed light and dark, named by dialog, height and mode, as in
            // dialog-sliceDialog-700-dark.
            Cellwright::Test::saveWindowGrabOnRequest(
                button, QStringLiteral("dialog-%1-%2-%3").arg(dialog).arg(windowHeight).arg(dark ? "dark" : "light"));
        }
        js(QStringLiteral("mainSettings.isDarkMode = false"));
        QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY(!popup->property("visible").toBool());
        // Puts back what the opening expression changed, such as the project's path.
        if (!after.isEmpty())
            js(after);
        // The window gets its earlier size back.
        mWindow->resize(before);
    }

    // Return pressed in a field of the sheet dialog exports, as the Export
    // button does; Escape closes the dialog and exports nothing.
    void returnAcceptsAndEscapeCancels()
    {
        clearDocument();
        QVERIFY(importPictures({QSize(16, 16), QSize(16, 16)}));
        QObject* dialog = object(QStringLiteral("exportAsSheetDialog"));
        // Connected with the string-based SIGNAL macro, since the dialog's accepted signal comes
        // from QML.
        QSignalSpy accepted(dialog, SIGNAL(accepted()));
        const QString sheet = mPictures.filePath(QStringLiteral("returned.png"));
        // Escape first, so the sheet does not exist until Return exports it.
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            // The sheet's path is given through testFileName in each round; the file's presence
            // then shows whether an export ran.
            dialog->setProperty("testFileName", sheet);
            QTest::keyClick(mWindow, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
            QTRY_VERIFY(dialog->property("opened").toBool());
            // The end frame field of the sheet dialog; the keys are pressed while it has the
            // focus.
            auto* field = qobject_cast<QQuickItem*>(findByName(dialog, QStringLiteral("SOendFrame")));
            QVERIFY(clickItem(field));
            QTRY_VERIFY(field->hasActiveFocus());
            QTest::keyClick(mWindow, key);
            QTRY_VERIFY2(!dialog->property("visible").toBool(), qPrintable(QTest::toString(key)));
            // Only Return emits accepted, once in all.
            QCOMPARE(accepted.count(), key == Qt::Key_Return ? 1 : 0);
            QCOMPARE(QFileInfo::exists(sheet), key == Qt::Key_Return);
        }
        // Set back to the string "null" once both rounds are done.
        dialog->setProperty("testFileName", QStringLiteral("null"));
    }

    void toolBar()
    {
        // Each button's objectName, its text and its tool tip, in their order on the bar.
        const QList<std::array<const char*, 3>> buttons{
            {"clearButton", "Clear", "Clears the canvas"},
            {"importButton", "Import Files", "Bring images into the canvas"},
            {"exportFramesButton", "Export Frames", "Saves the frames as individual files"},
            {"exportSheetButton", "Export As Sheet", "Saves frames as a sprite sheet"},
            {"exportMovieButton", "Export as Movie", "Saves the frames as a movie"},
            {"sliceButton", "Slice Frame", "Slice sprite sheet into individual frames"},
            {"trimButton", "Trim Extra Alpha", "Removes extra transparency from all frames"},
            {"undoButton", "Undo", "Undoes last action"},
            {"redoButton", "Redo", "Redoes last action"},
            {"zoomInButton", "Zoom In", "Zooms in on frames"},
            {"zoomOutButton", "Zoom Out", "Zooms out on frames"},
            {"helpButton", "Help", "Online help docs"}};
        // Below any x, so the first button passes the order check.
        qreal x = -1;
        for (const auto& [name, text, tip] : buttons) {
            QQuickItem* button = item(name);
            QVERIFY2(button, name);
            QCOMPARE(button->property("text").toString(), QString::fromLatin1(text));
            QCOMPARE(button->property("toolTipText").toString(), QString::fromLatin1(tip));
            // Every button is 64 x 64.
            QCOMPARE(button->size(), QSizeF(64, 64));
            QVERIFY(button->x() > x); // in this order, left to right
            x = button->x();
        }
    }

    // The window with a few frames, for a look by eye (CELLWRIGHT_TEST_GRABS).
    void grabWithFrames()
    {
        // Five frames of different sizes, so that the grab shows a varied document.
        clearDocument();
        QVERIFY(importPictures({QSize(64, 64), QSize(48, 64), QSize(64, 40), QSize(56, 56), QSize(64, 64)}));
        // The preview on the second frame and the third frame selected, so both states appear in
        // the grab.
        js(QStringLiteral("rootView.sidebarPlayback.setFrame(1)"));
        js(QStringLiteral("documentView.selectItem(documentView.repeaterGrid.itemAt(2))"));
        // The grab waits until the zoom overlay no longer covers the canvas.
        QTRY_VERIFY(!item("zoomOverlay")->isVisible());
        Cellwright::Test::saveWindowGrabOnRequest(mWindow->contentItem(), QStringLiteral("main-window"));
    }
};

int main(int argc, char** argv)
{
    // Built first; the test object holds a reference to it.
    Cellwright::CellwrightApplication application;
    // The application starts with the command-line arguments and loads its window before QTest
    // sees them.
    application.main(argc, argv, std::nullopt);
    // Without a loaded window no test can run, so the program stops with 2.
    if (!application.windowLoaded())
        return 2;
    TestWindow test(application);
    // The same arguments go to QTest, so its own options still work.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window.moc"
