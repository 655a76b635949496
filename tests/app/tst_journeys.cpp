// Whole journeys through the real main window, as a user makes them: files
// chosen in the real import dialog, keys, tool bar buttons, the sidebar's
// fields and the export dialogs, with what was written checked afterwards.
// With CELLWRIGHT_TEST_GRABS set, each journey's end is grabbed in the light
// and the dark theme beside the test binary.
#include "../native/export/savedialoganswer.h"
#include "app/cellwrightapplication.h"
#include "shared/testutils.h"

#include "services/cw.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QApplication>
#include <QItemSelectionModel>
#include <QStyleHints>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <QTimer>
#include <QWheelEvent>

using Cellwright::ExportTest::SaveDialogAnswer;
using Cellwright::Test::clickItem;
using Cellwright::Test::footerButton;
using Cellwright::Test::findByName;

namespace {

// Set in the environment of the second run that the restart journey starts.
const char* const restartedRun = "CELLWRIGHT_JOURNEY_RESTARTED";

QFileDialog* visibleFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

bool runFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-y"), QStringLiteral("-loglevel"),
                                                       QStringLiteral("error")} + arguments);
    ffmpeg.closeWriteChannel();
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// A disc of one colour on a transparent ground, with a margin of `margin` pixels.
bool writeDisc(const QString& path, QSize size, const QColor& colour, int margin)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRect(QPoint(0, 0), size).adjusted(margin, margin, -margin, -margin));
    painter.end();
    return picture.save(path);
}

} // namespace

class TestJourneys : public QObject
{
    Q_OBJECT

public:
    explicit TestJourneys(Cellwright::CellwrightApplication& application) : mApplication(application) {}

private:
    Cellwright::CellwrightApplication& mApplication;
    QQuickWindow* mWindow = nullptr;
    QTemporaryDir mFiles;
    // The name the save dialog of the last sheet export offered.
    QString mSuggestedSheetName;

    QVariant js(const QString& expression) { return Cellwright::Test::evaluateInWindow(mWindow, expression); }
    QObject* object(const QString& expression) { return js(expression).value<QObject*>(); }
    QQuickItem* item(const char* name) { return qobject_cast<QQuickItem*>(findByName(mWindow, QLatin1String(name))); }
    int frameCount() { return js(QStringLiteral("documentView.viewModel.count")).toInt(); }
    bool importRunning() { return js(QStringLiteral("documentView.privateImportObjct.running")).toBool(); }
    QString path(const QString& name) const { return mFiles.filePath(name); }


    QQuickItem* sidebarField(int row, bool left, const char* page)
    {
        return Cellwright::Test::propertiesField(mWindow, row, left, page);
    }

    // Keys go to the active window; a dialog of the desktop's (file choosers)
    // can leave none active where no window manager hands the focus back.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        if (QGuiApplication::focusWindow() != mWindow) {
            mWindow->requestActivate();
            if (!QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == mWindow; }))
                qWarning() << "the main window did not become active";
        }
        QTest::keyClick(mWindow, key, modifiers);
    }

    // A tool bar button clicked, a moment after any earlier click: the test's
    // clicks at one spot in quick succession would make a double-click.
    bool clickToolBarButton(const char* name)
    {
        QTest::mouseMove(mWindow, QPoint(600, 700), 600);
        return clickItem(item(name));
    }

    // Opens the import dialog with its key and answers it as a user does: the
    // folder, then the names typed into the name field, then Open.
    bool importThroughTheDialog(const QStringList& names, const QString& folder = {})
    {
        press(Qt::Key_I);
        QFileDialog* dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = visibleFileDialog()) != nullptr; })) {
            qWarning() << "no dialog" << QApplication::topLevelWidgets();
            return false;
        }
        dialog->setDirectory(folder.isEmpty() ? mFiles.path() : folder);
        QStringList quoted;
        for (const QString& name : names)
            quoted << QLatin1Char('"') + name + QLatin1Char('"');
        // The dialog is shown again each time and still marks the last files chosen.
        for (auto* view : dialog->findChildren<QAbstractItemView*>()) {
            if (view->selectionModel())
                view->selectionModel()->clearSelection();
        }
        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nameField)
            return false;
        nameField->setText(quoted.join(QLatin1Char(' ')));
        if (!QTest::qWaitFor([&] { return dialog->selectedFiles().size() == names.size(); })) {
            qWarning() << "selected" << dialog->selectedFiles();
            return false;
        }
        QMetaObject::invokeMethod(dialog, "accept");
        // The main window is active again once the dialog has gone, as a
        // window manager makes it; Xvfb alone has none.
        if (!QTest::qWaitFor([&] { return !dialog->isVisible(); }))
            return false;
        mWindow->requestActivate();
        return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == mWindow; });
    }

    bool waitForImport(int frames)
    {
        if (!QTest::qWaitFor([&] { return frameCount() == frames && !importRunning(); }, 60000)) {
            qWarning() << "import ended with" << frameCount() << "frames, not" << frames;
            return false;
        }
        js(QStringLiteral("progressDialog.close()"));
        return QTest::qWaitFor([&] { return Cellwright::Test::frameTilesShown(mWindow); });
    }

    QStringList frameSources()
    {
        return js(QStringLiteral("documentView.viewModel.json.map(function (f) { return f.source })")).toStringList();
    }

    // Exports the sheet through its dialog and the save dialog; the written
    // picture. `atlasData`: the entry of the dialog's atlas data list to pick
    // ("JSON Array"), or none.
    // `choose` sets the dialog's other fields once it is open.
    QImage exportSheet(const QString& name, const QString& atlasData = {},
                       const std::function<bool()>& choose = {})
    {
        QObject* dialog = object(QStringLiteral("exportAsSheetDialog"));
        press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        if (!QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }))
            return {};
        if (!atlasData.isEmpty() && !chooseInComboBox(item("sheetAtlasData"), atlasData))
            return {};
        if (choose && !choose())
            return {};
        SaveDialogAnswer answer(path(name));
        if (!clickItem(footerButton(dialog, "sheetExportButton")))
            return {};
        if (!QTest::qWaitFor([&] { return answer.answered() && QFileInfo::exists(path(name)); }, 20000))
            return {};
        mSuggestedSheetName = answer.suggestedName();
        if (!QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }))
            return {};
        mWindow->requestActivate();
        if (!QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == mWindow; }))
            return {};
        return QImage(path(name));
    }

    // Exports every frame through the frames dialog into `folder`, chosen in
    // its folder dialog. `numberWidth`: the entry of the dialog's Number Width
    // list to pick first ("3 digits"), or none; `fileNames` takes the names
    // the dialog shows just before Export is clicked.
    bool exportFramesInto(const QString& folder, const QString& numberWidth = {}, QString* fileNames = nullptr)
    {
        QObject* dialog = object(QStringLiteral("exportAsFileDialog"));
        if (!clickToolBarButton("exportFramesButton"))
            return false;
        if (!QTest::qWaitFor([&] { return dialog->property("opened").toBool(); })) {
            qWarning() << "no frames dialog";
            return false;
        }
        QObject* content = dialog->property("contentItem").value<QObject*>();
        if (!numberWidth.isEmpty() &&
            !chooseInComboBox(qobject_cast<QQuickItem*>(findByName(content, QStringLiteral("frameNumberWidth"))),
                              numberWidth)) {
            qWarning() << "could not choose" << numberWidth;
            return false;
        }
        if (!clickItem(qobject_cast<QQuickItem*>(findByName(content, QStringLiteral("browseButton")))))
            return false;
        QFileDialog* folders = nullptr;
        if (!QTest::qWaitFor([&] { return (folders = visibleFileDialog()) != nullptr; })) {
            qWarning() << "no folder dialog";
            return false;
        }
        folders->setDirectory(folder);
        QMetaObject::invokeMethod(folders, "accept");
        if (!QTest::qWaitFor([&] { return !folders->isVisible(); }))
            return false;
        if (fileNames)
            *fileNames = findByName(content, QStringLiteral("frameFileNames"))->property("text").toString();
        return clickItem(footerButton(dialog, "exportButton"));
    }

    // Clear, answering its question.
    void clearDocument()
    {
        if (frameCount() == 0)
            return;
        QObject* question = object(QStringLiteral("clearConfirmDialog"));
        QVERIFY(clickToolBarButton("clearButton"));
        QTRY_VERIFY(question->property("opened").toBool());
        QVERIFY(clickItem(footerButton(question, "clearConfirmButton")));
        QTRY_COMPARE(frameCount(), 0);
        // A modal dialog keeps the window's shortcuts until it has gone.
        QTRY_VERIFY(!question->property("visible").toBool());
    }

    // The window's end state in both themes, for a look by eye.
    void grabInBothThemes(const QString& name)
    {
        if (!qEnvironmentVariableIsSet("CELLWRIGHT_TEST_GRABS"))
            return;
        QObject* settings = object(QStringLiteral("settings"));
        const bool dark = settings->property("isDarkMode").toBool();
        for (const bool theme : {false, true}) {
            settings->setProperty("isDarkMode", theme);
            QTest::qWait(300);
            Cellwright::Test::saveWindowGrab(mWindow->contentItem(),
                                             name + (theme ? QStringLiteral("-dark") : QStringLiteral("-light")));
        }
        settings->setProperty("isDarkMode", dark);
    }

    QPoint cellCentre(int index)
    {
        QQuickItem* cell = qobject_cast<QQuickItem*>(object(QStringLiteral("documentView.repeaterGrid.itemAt(%1)").arg(index)));
        return cell ? cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint() : QPoint();
    }

    // Drags frame `from` with the mouse onto cell `to` of the same column. The
    // tile trails the pointer by the drag threshold, so the pointer ends that
    // far past the cell's centre, where the cell takes the drop.
    bool dragFrameDown(int from, int to)
    {
        QPoint pointer = cellCentre(from);
        const QPoint end = cellCentre(to) + QPoint(0, QGuiApplication::styleHints()->startDragDistance());
        QTest::mousePress(mWindow, Qt::LeftButton, Qt::NoModifier, pointer);
        while (pointer.y() < end.y()) {
            pointer.ry() = qMin(end.y(), pointer.y() + 3);
            QTest::mouseMove(mWindow, pointer);
            QTest::qWait(5);
        }
        QTest::qWait(50);
        QTest::mouseRelease(mWindow, Qt::LeftButton, Qt::NoModifier, pointer);
        return QTest::qWaitFor([&] { return !js(QStringLiteral("documentView.undoMangerStack.isCreatingGroup")).toBool(); });
    }

    // Types a number into a spin box as a user does: a click in its text,
    // everything selected, the digits, Return (Tab in a dialog, where Return
    // would accept it).
    bool typeIntoSpinBox(QQuickItem* spinBox, int value, Qt::Key done = Qt::Key_Return)
    {
        auto* text = spinBox ? spinBox->property("contentItem").value<QQuickItem*>() : nullptr;
        if (!clickItem(text) || !QTest::qWaitFor([&] { return text->hasActiveFocus(); }))
            return false;
        QTest::keyClick(mWindow, Qt::Key_A, Qt::ControlModifier);
        for (const QChar digit : QString::number(value))
            QTest::keyClick(mWindow, Qt::Key(Qt::Key_0 + digit.digitValue()));
        QTest::keyClick(mWindow, done);
        return QTest::qWaitFor([&] { return spinBox->property("value").toInt() == value; });
    }

    // Picks an entry of a combo box with the mouse, by the start of its text.
    bool chooseInComboBox(QQuickItem* comboBox, const QString& entry)
    {
        if (!clickItem(comboBox))
            return false;
        QObject* popup = comboBox->property("popup").value<QObject*>();
        if (!QTest::qWaitFor([&] { return popup->property("opened").toBool(); }))
            return false;
        // The entry whose text begins with `entry` ("gif" for "gif ( *.gif )").
        int found = -1;
        for (int i = 0; found < 0 && i < comboBox->property("count").toInt(); ++i) {
            QString text;
            QMetaObject::invokeMethod(comboBox, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, i));
            if (text.startsWith(entry, Qt::CaseInsensitive))
                found = i;
        }
        auto* list = popup->property("contentItem").value<QQuickItem*>();
        QQuickItem* row = nullptr;
        if (found < 0 || !QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, found)))
            return false;
        if (!clickItem(row))
            return false;
        // A list still fading out takes the next click, wherever it lands.
        return QTest::qWaitFor([&] {
            return comboBox->property("currentIndex").toInt() == found && !popup->property("visible").toBool();
        });
    }

    // ffprobe's width, height and frame count of a movie's first video stream.
    QString probe(const QString& movie)
    {
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"),
                      {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                       "stream=width,height,nb_read_frames", "-of", "csv=p=0", movie});
        ffprobe.waitForFinished(60000);
        return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
    }

    // The movie dialog opened with its key, a format chosen, exported through
    // the save dialog; true once the export has finished and written `name`.
    bool exportMovie(const QString& format, const QString& name, QString* paddingNote = nullptr)
    {
        QObject* dialog = object(QStringLiteral("exportAsMovieDialog"));
        press(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        if (!QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }))
            return false;
        QObject* content = dialog->property("contentItem").value<QObject*>();
        if (!chooseInComboBox(qobject_cast<QQuickItem*>(findByName(content, QStringLiteral("frameSaveFormat"))), format)) {
            qWarning() << "could not choose" << format;
            return false;
        }
        if (paddingNote) {
            auto* note = qobject_cast<QQuickItem*>(findByName(content, QStringLiteral("paddingNote")));
            *paddingNote = note && note->isVisible() ? note->property("text").toString() : QString();
            QTest::qWait(300);
            Cellwright::Test::saveWindowGrabOnRequest(mWindow->contentItem(), QStringLiteral("movie-dialog-padding"));
        }
        QSignalSpy finished(mWindow, SIGNAL(exportFinished(QVariant)));
        SaveDialogAnswer answer(path(name));
        if (!clickItem(footerButton(dialog, "movieExportButton")))
            return false;
        if (!QTest::qWaitFor([&] { return answer.answered() && !finished.isEmpty(); }, 60000)) {
            qWarning() << "the export did not finish:" << answer.answered() << finished.count();
            return false;
        }
        js(QStringLiteral("progressDialog.close()"));
        mWindow->requestActivate();
        return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == mWindow; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        mWindow = qobject_cast<QQuickWindow*>(mApplication.getEngine()->rootObjects().value(0));
        QVERIFY(mWindow);
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
        // A first start: the window's own size (a restarted run has the one it left).
        if (qEnvironmentVariableIsEmpty(restartedRun))
            QCOMPARE(mWindow->size(), QSize(1024, 768));
        QVERIFY(mFiles.isValid());
    }

    // Shortcuts go to the active window only.
    void init()
    {
        mWindow->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), mWindow);
    }

    void cleanup()
    {
        for (const char* dialog : {"progressDialog", "clearConfirmDialog", "errorDialog", "exportAsMovieDialog", "exportAsSheetDialog",
                                   "exportAsFileDialog", "sliceDialog", "replaceFilesDialog", "preferenceDialog"})
            js(QStringLiteral("%1.close()").arg(QLatin1String(dialog)));
        // The frames dialog keeps its choice for the session: the next
        // journey starts from unpadded numbers even when this one failed.
        js(QStringLiteral("filesOut.numberWidthBox.currentIndex = 0"));
    }

    // Stills, an animated GIF and a movie imported together; a frame dragged
    // to another place, undone and redone; trimmed; exported as a sheet whose
    // cells show the frames.
    void importEditTrimAndExportASheet()
    {
        if (qEnvironmentVariableIsSet(restartedRun))
            QSKIP("the restarted run checks what was remembered only");
        const QColor colours[] = {QColor("#e53935"), QColor("#43a047"), QColor("#1e88e5")};
        for (int i = 0; i < 3; ++i)
            QVERIFY(writeDisc(path(QStringLiteral("still%1.png").arg(i)), QSize(40, 40), colours[i], 6));
        // The animations' pictures lie on a white ground 10 pixels wide, which trimming takes away.
        const QStringList onWhite{"-f", "lavfi", "-i", "color=c=white:size=40x40:rate=4", "-f", "lavfi", "-i",
                                  "testsrc=size=20x20:rate=4", "-filter_complex", "[0][1]overlay=10:10:shortest=1"};
        QVERIFY(runFfmpeg(onWhite + QStringList{"-t", "0.75", path("walk.gif")}));
        QVERIFY(runFfmpeg(onWhite + QStringList{"-t", "1", "-pix_fmt", "yuv420p", path("run.mp4")}));

        QVERIFY(importThroughTheDialog({"still0.png", "still1.png", "still2.png", "walk.gif", "run.mp4"}));
        QVERIFY(waitForImport(3 + 3 + 4));
        const QStringList imported = frameSources();
        QVERIFY(imported.at(0).endsWith(QLatin1String("still0.png")));
        QVERIFY(imported.at(2).endsWith(QLatin1String("still2.png")));
        QCOMPARE(js(QStringLiteral("documentView.undoAction.text")).toString(), QStringLiteral("Undo Import Images"));

        // Ten frames of a first import lie in ceil(sqrt(10)) = 4 columns, as
        // the command line lays them out.
        QCOMPARE(js(QStringLiteral("documentView.viewModel.columns")).toInt(), 4);
        // Frame 0 dragged onto frame 4 below it; undo puts it back, redo moves it again.
        QVERIFY(dragFrameDown(0, 4));
        QStringList moved = imported;
        moved.move(0, 4);
        QCOMPARE(frameSources(), moved);
        press(Qt::Key_Z);
        QTRY_COMPARE(frameSources(), imported);
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(frameSources(), moved);

        // Trim: the stills' transparent margins go; the GIF and movie frames
        // fill their pictures, so the aligned box is the whole picture.
        QVERIFY(clickToolBarButton("trimButton"));
        QTRY_COMPARE(js(QStringLiteral("documentView.undoAction.text")).toString(), QStringLiteral("Undo Trim Frames"));
        const int cellWidth = js(QStringLiteral("documentView.viewModel.cellWidth")).toInt();
        const int cellHeight = js(QStringLiteral("documentView.viewModel.cellHeight")).toInt();
        // Compressed pictures blur their edges into the white: not all of it goes.
        QVERIFY2(cellWidth >= 28 && cellWidth < 40, qPrintable(QString::number(cellWidth)));
        QVERIFY2(cellHeight >= 28 && cellHeight < 40, qPrintable(QString::number(cellHeight)));

        const QImage sheet = exportSheet(QStringLiteral("journey-a.png"));
        QCOMPARE(sheet.size(), QSize(cellWidth * 4, cellHeight * 3));
        // Cell 0 holds the green still, cell 1 the blue one, cell 4 the red one (moved).
        for (const auto& [cell, colour] : {std::pair{0, colours[1]}, {1, colours[2]}, {4, colours[0]}})
            QCOMPARE(QColor(sheet.pixel((cell % 4) * cellWidth + cellWidth / 2,
                                        (cell / 4) * cellHeight + cellHeight / 2))
                         .name(),
                     colour.name());
        grabInBothThemes(QStringLiteral("journey-a"));
    }

    // Keep Power of Two and Custom Size switched on in the sidebar, the cell
    // width typed in, and a sheet of the size that asks for.
    void powerOfTwoAndCustomSizeFromTheSidebar()
    {
        if (qEnvironmentVariableIsSet(restartedRun))
            QSKIP("the restarted run checks what was remembered only");
        clearDocument();
        QStringList names;
        for (int i = 0; i < 5; ++i) {
            names << QStringLiteral("small%1.png").arg(i);
            QVERIFY(writeDisc(path(names.last()), QSize(30, 20), QColor("#fb8c00"), 2));
        }
        // Nothing to switch while the document is empty.
        QVERIFY(!sidebarField(2, true, "checkBox")->isEnabled());
        QVERIFY(importThroughTheDialog(names));
        QVERIFY(waitForImport(5));

        QQuickItem* customSize = sidebarField(2, true, "checkBox");
        QQuickItem* powerOfTwo = sidebarField(2, false, "checkBox");
        QVERIFY(clickItem(powerOfTwo));
        QTRY_VERIFY(js(QStringLiteral("documentView.viewModel.powerOftwo")).toBool());
        QTRY_COMPARE(js(QStringLiteral("documentView.viewModel.canvasSize")).toSizeF(), QSizeF(128, 64));
        QVERIFY(clickItem(customSize));
        QTRY_VERIFY(js(QStringLiteral("documentView.viewModel.overideLargestFrameSize")).toBool());

        // The cell width field can be typed into now.
        QQuickItem* widthField = sidebarField(3, true, "textField");
        QTRY_VERIFY(widthField->isVisible());
        // Below the panel's edge at this window size: the wheel brings it up.
        QVERIFY(Cellwright::Test::wheelIntoView(item("propertyList"), widthField));
        QVERIFY(clickItem(widthField));
        QTRY_VERIFY(widthField->hasActiveFocus());
        QTest::keyClick(mWindow, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(mWindow, Qt::Key_4);
        QTest::keyClick(mWindow, Qt::Key_0);
        QTest::keyClick(mWindow, Qt::Key_Return);
        // Four columns of 40 make 160; the next power of two is 256, 64 a cell.
        QTRY_COMPARE(js(QStringLiteral("documentView.viewModel.cellWidth")).toInt(), 64);
        QTRY_COMPARE(js(QStringLiteral("documentView.viewModel.canvasSize")).toSizeF(), QSizeF(256, 64));

        QCOMPARE(exportSheet(QStringLiteral("journey-b.png")).size(), QSize(256, 64));
        grabInBothThemes(QStringLiteral("journey-b"));
    }

    // A sheet sliced into frames, trimmed to an odd size, played and its
    // rate changed, then exported as a GIF of that exact size and as an MP4
    // padded to even sides, both checked with ffprobe.
    void sliceTrimPlayAndExportMovies()
    {
        if (qEnvironmentVariableIsSet(restartedRun))
            QSKIP("the restarted run checks what was remembered only");
        clearDocument();
        // Four cells of 40 x 40, each a 33 x 25 block at (3, 7) on transparency.
        QImage sheet(160, 40, QImage::Format_ARGB32);
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        const QColor colours[] = {QColor("#e53935"), QColor("#43a047"), QColor("#1e88e5"), QColor("#fdd835")};
        for (int cell = 0; cell < 4; ++cell)
            painter.fillRect(QRect(cell * 40 + 3, 7, 33, 25), colours[cell]);
        painter.end();
        QVERIFY(sheet.save(path("sheet.png")));
        QVERIFY(importThroughTheDialog({"sheet.png"}));
        QVERIFY(waitForImport(1));

        // Slice: select the sheet, Ctrl+K, four columns, OK.
        QTest::mouseClick(mWindow, Qt::LeftButton, Qt::NoModifier, cellCentre(0));
        QTRY_COMPARE(js(QStringLiteral("documentView.selectedItemCount")).toInt(), 1);
        QObject* slice = object(QStringLiteral("sliceDialog"));
        press(Qt::Key_K);
        QTRY_VERIFY(slice->property("opened").toBool());
        auto* columns = qobject_cast<QQuickItem*>(findByName(
            findByName(slice->property("contentItem").value<QObject*>(), QStringLiteral("slicePairField"))
                ->property("rightField").value<QObject*>(),
            QStringLiteral("spinBox")));
        QVERIFY(typeIntoSpinBox(columns, 4));
        QVERIFY(clickItem(footerButton(slice, "sliceDialogOKButton")));
        QTRY_COMPARE(frameCount(), 4);
        QTRY_VERIFY(!slice->property("visible").toBool());
        QCOMPARE(js(QStringLiteral("documentView.undoAction.text")).toString(), QStringLiteral("Undo Slice"));

        QVERIFY(clickToolBarButton("trimButton"));
        QTRY_COMPARE(js(QStringLiteral("documentView.viewModel.cellWidth")).toInt(), 33);
        QCOMPARE(js(QStringLiteral("documentView.viewModel.cellHeight")).toInt(), 25);

        // Play with the sidebar's button, then 12 frames a second typed in.
        QObject* player = object(QStringLiteral("rootView.sidebarPlayback.playbackControls"));
        QVERIFY(clickItem(qobject_cast<QQuickItem*>(findByName(player, QStringLiteral("playMouseArea")))));
        QTRY_VERIFY(player->property("isPlaying").toBool());
        QObject* shown = object(QStringLiteral("rootView.sidebarPlayback.previewTile"));
        const int firstShown = shown->property("currentFrame").toInt();
        QTRY_VERIFY(shown->property("currentFrame").toInt() != firstShown);
        QVERIFY(typeIntoSpinBox(qobject_cast<QQuickItem*>(findByName(player, QStringLiteral("fpsSpinBox"))), 12));
        QTRY_COMPARE(object(QStringLiteral("settings"))->property("previewFps").toInt(), 12);
        QVERIFY(clickItem(qobject_cast<QQuickItem*>(findByName(player, QStringLiteral("playMouseArea")))));
        QTRY_VERIFY(!player->property("isPlaying").toBool());

        // A GIF keeps the exact size; an MP4 is padded to even sides, and its dialog says so.
        QVERIFY(exportMovie(QStringLiteral("GIF"), QStringLiteral("journey-c.gif")));
        QCOMPARE(probe(path("journey-c.gif")), QStringLiteral("33,25,4"));
        QString note;
        QVERIFY(exportMovie(QStringLiteral("MP4"), QStringLiteral("journey-c.mp4"), &note));
        QVERIFY2(note.contains(QLatin1String("33 x 25")) && note.contains(QLatin1String("34 x 26")), qPrintable(note));
        QCOMPARE(probe(path("journey-c.mp4")), QStringLiteral("34,26,4"));
        grabInBothThemes(QStringLiteral("journey-c"));
    }

    // The frames of a document exported into a folder chosen in the folder
    // dialog, then again into the same folder: the second time the window asks
    // before replacing; Cancel keeps the files, Replace writes them again.
    void exportFramesTwiceAsksBeforeReplacing()
    {
        if (qEnvironmentVariableIsSet(restartedRun))
            QSKIP("the restarted run checks what was remembered only");
        clearDocument();
        QVERIFY(writeDisc(path("again0.png"), QSize(24, 24), QColor("#8e24aa"), 3));
        QVERIFY(writeDisc(path("again1.png"), QSize(24, 24), QColor("#00897b"), 3));
        QVERIFY(importThroughTheDialog({"again0.png", "again1.png"}));
        QVERIFY(waitForImport(2));
        const QString folder = path(QStringLiteral("frames-out"));
        QVERIFY(QDir().mkpath(folder));
        QObject* question = object(QStringLiteral("replaceFilesDialog"));
        QObject* toast = object(QStringLiteral("exportToast"));
        const auto exportFrames = [&] { return exportFramesInto(folder); };
        const int frames = frameCount();
        QVERIFY(exportFrames());
        QTRY_COMPARE(QDir(folder).entryList(QDir::Files).size(), frames);
        QTRY_VERIFY(toast->property("visible").toBool());
        QVERIFY(toast->property("text").toString().startsWith(QStringLiteral("Saved %1 frames in ").arg(frames)));

        // A stand-in for an edited frame, to see which answer replaced it.
        const QString first = QDir(folder).filePath(QDir(folder).entryList(QDir::Files).first());
        QVERIFY(Cellwright::Test::writeFile(first, "edited by hand"));
        QVERIFY(exportFrames());
        QTRY_VERIFY(question->property("opened").toBool());
        QVERIFY(findByName(question, QStringLiteral("replaceFilesText"))
                    ->property("text")
                    .toString()
                    .startsWith(QStringLiteral("Replace %1 existing files?").arg(frames)));
        QVERIFY(clickItem(footerButton(question, "keepFilesButton")));
        QTRY_VERIFY(!question->property("visible").toBool());
        QCOMPARE(Cellwright::Test::readFile(first), QByteArray("edited by hand"));

        QVERIFY(exportFrames());
        QTRY_VERIFY(question->property("opened").toBool());
        QVERIFY(clickItem(footerButton(question, "replaceFilesButton")));
        QTRY_VERIFY(!QImage(first).isNull());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), frames);
    }

    // The Number Width picked in the frames dialog: the dialog shows the
    // names it will write, the files are padded with zeros, and files of an
    // unpadded export in the folder are neither asked about nor touched. The
    // dialog keeps the choice, and the question before the next export into
    // the folder counts the padded names.
    void exportFramesWithPaddedNumbers()
    {
        if (qEnvironmentVariableIsSet(restartedRun))
            QSKIP("the restarted run checks what was remembered only");
        clearDocument();
        const QList<QColor> colours{QColor("#e53935"), QColor("#43a047"), QColor("#1e88e5")};
        for (int i = 0; i < colours.size(); ++i)
            QVERIFY(writeDisc(path(QStringLiteral("pad%1.png").arg(i)), QSize(20, 20), colours.at(i), 2));
        QVERIFY(importThroughTheDialog({"pad0.png", "pad1.png", "pad2.png"}));
        QVERIFY(waitForImport(3));
        const QString folder = path(QStringLiteral("padded-out"));
        QVERIFY(QDir().mkpath(folder));
        for (const char* earlier : {"Frame0.png", "Frame1.png"})
            QVERIFY(Cellwright::Test::writeFile(QDir(folder).filePath(QLatin1String(earlier)), "an unpadded export"));
        QObject* question = object(QStringLiteral("replaceFilesDialog"));
        QObject* toast = object(QStringLiteral("exportToast"));

        QString shown;
        QVERIFY(exportFramesInto(folder, QStringLiteral("3 digits"), &shown));
        // The format the dialog opened on.
        const QString ext =
            js(QStringLiteral("exportAsFileDialog.saveExt[filesOut.formatBox.currentIndex]")).toString();
        QCOMPARE(shown, QStringLiteral("Files: Frame000.%1 … Frame002.%1").arg(ext));
        const QStringList padded{"Frame000." + ext, "Frame001." + ext, "Frame002." + ext};
        QTRY_COMPARE(
            QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            QStringList({"Frame0.png", "Frame000." + ext, "Frame001." + ext, "Frame002." + ext, "Frame1.png"}));
        QTRY_VERIFY(toast->property("visible").toBool());
        QVERIFY(!question->property("visible").toBool());
        for (int i = 0; i < padded.size(); ++i)
            QCOMPARE(QImage(QDir(folder).filePath(padded.at(i))).pixelColor(10, 10), colours.at(i));
        QCOMPARE(Cellwright::Test::readFile(QDir(folder).filePath("Frame0.png")), QByteArray("an unpadded export"));

        QVERIFY(Cellwright::Test::writeFile(QDir(folder).filePath(padded.first()), "edited by hand"));
        QVERIFY(exportFramesInto(folder));
        QTRY_VERIFY(question->property("opened").toBool());
        QCOMPARE(findByName(question, QStringLiteral("replaceFilesText"))->property("text").toString(),
                 QStringLiteral("Replace 3 existing files?\n") + padded.join(QStringLiteral(", ")));
        QVERIFY(clickItem(footerButton(question, "replaceFilesButton")));
        QTRY_VERIFY(!QImage(QDir(folder).filePath(padded.first())).isNull());
        QCOMPARE(QImage(QDir(folder).filePath(padded.first())).pixelColor(10, 10), colours.first());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 5);
    }

    // The save dialog's answer names a picture the document is made of, and
    // the user confirms replacing it: the sheet is refused with a message
    // naming the frame, and the picture stays as it was.
    void aSheetNeverReplacesItsOwnFrames()
    {
        if (qEnvironmentVariableIsSet(restartedRun))
            QSKIP("the restarted run checks what was remembered only");
        clearDocument();
        // The user's own pictures, which the program uses where they are.
        QTemporaryDir home(QDir::home().filePath(QStringLiteral("own-XXXXXX")));
        const auto own = [&](const QString& name) { return home.filePath(name); };
        QVERIFY(writeDisc(own("own0.png"), QSize(24, 24), QColor("#3949ab"), 3));
        QVERIFY(writeDisc(own("own1.png"), QSize(24, 24), QColor("#c0ca33"), 3));
        QVERIFY(importThroughTheDialog({"own0.png", "own1.png"}, home.path()));
        QVERIFY(waitForImport(2));
        const QByteArray before = Cellwright::Test::readFile(own("own1.png"));
        QSignalSpy errors(Cellwright::V1::CW::getInstance(), &Cellwright::V1::CW::postError);

        QObject* dialog = object(QStringLiteral("exportAsSheetDialog"));
        press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(dialog->property("opened").toBool());
        SaveDialogAnswer answer(own("own1.png"));
        QVERIFY(clickItem(footerButton(dialog, "sheetExportButton")));
        QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), 20000);
        QTRY_COMPARE(errors.count(), 1);
        const QString description = errors.at(0).at(0).toMap().value(QStringLiteral("description")).toString();
        QVERIFY2(description.contains(QStringLiteral("it is the picture of frame 1, which the sheet is made of")),
                 qPrintable(description));
        QObject* errorDialog = object(QStringLiteral("errorDialog"));
        QTRY_VERIFY(errorDialog->property("visible").toBool());
        QVERIFY(errorDialog->property("errorText").toString().contains(own("own1.png")));
        QCOMPARE(Cellwright::Test::readFile(own("own1.png")), before);
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral(".cellwright-*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // A document made in the window, trimmed and exported as a sheet with
    // JSON array data and as frame files, and the same files given to the
    // command-line program with the same layout: the same bytes come out.
    void theCommandLineWritesWhatTheWindowWrites()
    {
        if (qEnvironmentVariableIsSet(restartedRun))
            QSKIP("the restarted run checks what was remembered only");
        clearDocument();
        QVERIFY(writeDisc(path("cli0.png"), QSize(30, 20), QColor("#f4511e"), 4));
        QVERIFY(writeDisc(path("cli1.png"), QSize(18, 26), QColor("#3949ab"), 2));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=24x24:rate=4", "-t", "0.75", path("cli.gif")}));
        const QStringList inputs{"cli0.png", "cli.gif", "cli1.png"};
        QVERIFY(importThroughTheDialog(inputs));
        QVERIFY(waitForImport(2 + 3));
        QVERIFY(clickToolBarButton("trimButton"));
        QTRY_COMPARE(js(QStringLiteral("documentView.undoAction.text")).toString(), QStringLiteral("Undo Trim Frames"));

        // The stills show at the rate the command line starts with; the
        // animation's frames keep their own durations in both programs (the
        // command line's --fps would put every frame at its rate).
        QObject* player = object(QStringLiteral("rootView.sidebarPlayback.playbackControls"));
        QVERIFY(typeIntoSpinBox(qobject_cast<QQuickItem*>(findByName(player, QStringLiteral("fpsSpinBox"))), 32));
        QTRY_COMPARE(js(QStringLiteral("rootView.previewFPS")).toInt(), 32);

        // The sheet dialog opens on the first still format.
        const QString sheetExt = js(QStringLiteral("CW.getSaveFileName()[saveFileDialogFormatsExt][0]")).toString();
        QVERIFY(QDir().mkpath(path("window/frames")) && QDir().mkpath(path("cli")));
        QVERIFY(!exportSheet("window/sheet." + sheetExt, QStringLiteral("JSON Array")).isNull());
        QTRY_VERIFY(QFileInfo::exists(path("window/sheet.json")));
        // A packed sheet with the dialog's layout fields, as --layout packed --extrude 1 --dedupe makes it.
        QVERIFY(!exportSheet("window/packed." + sheetExt, QStringLiteral("JSON Hash"), [&] {
                     return chooseInComboBox(item("sheetLayout"), QStringLiteral("Packed")) &&
                            typeIntoSpinBox(item("sheetExtrude"), 1, Qt::Key_Tab) && clickItem(item("sheetDedupe"));
                 }).isNull());
        QTRY_VERIFY(QFileInfo::exists(path("window/packed.json")));
        QVERIFY(exportFramesInto(path("window/frames")));
        const int frames = frameCount();
        QTRY_COMPARE(QDir(path("window/frames")).entryList(QDir::Files).size(), frames);

        // The layout and the frames dialog's choices, as the command line spells them.
        QStringList arguments{"--quiet", "--trim", "all", "--columns",
                              js(QStringLiteral("documentView.viewModel.columns")).toString(), "--sheet",
                              path("cli/sheet." + sheetExt), "--data-format", "array", "--frames", path("cli/frames"),
                              "--prefix", js(QStringLiteral("filesOut.framePrefix")).toString(), "--format",
                              js(QStringLiteral("exportAsFileDialog.saveExt[filesOut.formatBox.currentIndex]")).toString(),
                              "--bit-depth", js(QStringLiteral("filesOut.bitdeptBox.currentText")).toString()};
        for (const QString& input : inputs)
            arguments << path(input);
        QProcess cli;
        cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cellwright-cli"), arguments);
        cli.closeWriteChannel();
        QVERIFY(cli.waitForFinished(120000));
        QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0,
                 cli.readAllStandardError().constData());

        QProcess packed;
        // The same document, its sheet packed.
        QStringList packedArguments = arguments.mid(0, 5);
        packedArguments << "--sheet" << path("cli/packed." + sheetExt) << "--data-format" << "hash" << "--layout"
                        << "packed" << "--extrude" << "1" << "--dedupe";
        for (const QString& input : inputs)
            packedArguments << path(input);
        packed.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cellwright-cli"), packedArguments);
        packed.closeWriteChannel();
        QVERIFY(packed.waitForFinished(120000));
        QVERIFY2(packed.exitStatus() == QProcess::NormalExit && packed.exitCode() == 0,
                 packed.readAllStandardError().constData());

        QStringList names{"sheet." + sheetExt, "sheet.json", "packed." + sheetExt, "packed.json"};
        for (const QString& frame : QDir(path("window/frames")).entryList(QDir::Files, QDir::Name))
            names << "frames/" + frame;
        QCOMPARE(QDir(path("cli/frames")).entryList(QDir::Files, QDir::Name).size(), frames);
        for (const QString& name : names) {
            const QByteArray written = Cellwright::Test::readFile(path("window/" + name));
            QVERIFY2(!written.isEmpty(), qPrintable(name));
            QVERIFY2(Cellwright::Test::readFile(path("cli/" + name)) == written, qPrintable(name + " differs"));
        }
    }

    // The document without its pictures' places: what must survive a trip
    // through a project file wherever the pictures have gone.
    QString documentWithoutSources()
    {
        return js(QStringLiteral("(function () { const record = createJSONExportData();"
                                 " record.Model = record.Model.map(function (f) {"
                                 "  const c = Object.assign({}, f); delete c.source; delete c.id; return c });"
                                 " record.sheetPadding = Qt.size(sheetsOut.paddingBox.paddingWidth,"
                                 "                               sheetsOut.paddingBox.paddingHeight);"
                                 " return JSON.stringify(record) })()"))
            .toString();
    }

    static QString beta() { return QCoreApplication::applicationName() + QStringLiteral(" Beta"); }

    // A project opened or saved through its command and the file dialog.
    bool projectCommand(Qt::KeyboardModifiers modifiers, Qt::Key key, const QString& file)
    {
        SaveDialogAnswer answer(file);
        press(key, modifiers);
        return QTest::qWaitFor([&] { return answer.answered(); }, 10000)
               && QTest::qWaitFor([&] { return !js(QStringLiteral("projectKeeper.busy")).toBool(); }, 20000);
    }

    // Stills, GIF and movie frames, pasted slices of a sheet, trimmed, both
    // layout switches and the sheet's padding: saved as a project, cleared,
    // the program's temporary files gone and the project moved with its
    // stills, opened again: the same document and the same sheet, byte for
    // byte. Then a missing picture, a damaged project and the questions
    // asked before unsaved changes would be lost.
    void projectKeepsTheWork()
    {
        if (qEnvironmentVariableIsSet(restartedRun))
            QSKIP("the restarted run checks what was remembered only");
        clearDocument();
        // The user's own pictures, outside any temporary folder: the program
        // uses them where they are.
        QTemporaryDir home(QDir::home().filePath(QStringLiteral("journey-XXXXXX")));
        const auto own = [&](const QString& name) { return home.filePath(name); };
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("project/stills")));
        QVERIFY(writeDisc(own("project/stills/a.png"), QSize(40, 30), QColor("#8e24aa"), 5));
        QVERIFY(writeDisc(own("project/stills/b.png"), QSize(30, 30), QColor("#00897b"), 3));
        QVERIFY(writeDisc(own("project/stills/sheet.png"), QSize(60, 30), QColor("#f4511e"), 0));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=24x24:rate=4", "-t", "0.75", path("hop.gif")}));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=24x24:rate=4", "-t", "0.5", "-pix_fmt", "yuv420p",
                           path("hop.mp4")}));
        QVERIFY(importThroughTheDialog({"hop.gif", "hop.mp4"}));
        QVERIFY(waitForImport(3 + 2));
        QVERIFY(importThroughTheDialog({"a.png", "b.png"}, own("project/stills")));
        QVERIFY(waitForImport(3 + 2 + 2));

        // Two halves of the sheet, pasted as Copy writes them.
        const QString sheetUrl = QUrl::fromLocalFile(own("project/stills/sheet.png")).toString(QUrl::FullyEncoded);
        QString slices = QStringLiteral("[");
        for (int half = 0; half < 2; ++half) {
            const QString rect = QStringLiteral("{\"x\":%1,\"y\":0,\"width\":30,\"height\":30}").arg(half * 30);
            slices += QStringLiteral("%1{\"name\":\"Green\",\"colorCode\":\"green\",\"imageFrame\":\"%2\","
                                     "\"objID\":%3,\"frameRect\":%4,\"imageSheetClippingRect\":%4,"
                                     "\"imageClippingRect\":{\"x\":0,\"y\":0,\"width\":0,\"height\":0},"
                                     "\"imageTrimRect\":{\"x\":0,\"y\":0,\"width\":30,\"height\":30},"
                                     "\"imageSize\":{\"width\":60,\"height\":30}}")
                          .arg(half == 0 ? QString() : QStringLiteral(","), sheetUrl)
                          .arg(900 + half)
                          .arg(rect);
        }
        // Paste is offered once something was copied in this run.
        press(Qt::Key_A);
        press(Qt::Key_C);
        QTRY_VERIFY(js(QStringLiteral("documentView.pasteAction.enabled")).toBool());
        QGuiApplication::clipboard()->setText(slices + QStringLiteral("]"));
        press(Qt::Key_V);
        QTRY_COMPARE(frameCount(), 9);
        QVERIFY(clickToolBarButton("trimButton"));
        QTRY_COMPARE(js(QStringLiteral("documentView.undoAction.text")).toString(), QStringLiteral("Undo Trim Frames"));
        QVERIFY(clickItem(sidebarField(2, false, "checkBox")));
        QTRY_VERIFY(js(QStringLiteral("documentView.viewModel.powerOftwo")).toBool());
        QVERIFY(clickItem(sidebarField(2, true, "checkBox")));
        QTRY_VERIFY(js(QStringLiteral("documentView.viewModel.overideLargestFrameSize")).toBool());
        js(QStringLiteral("sheetsOut.paddingBox.setPadding(3, 5)"));
        QTRY_VERIFY(mWindow->title().startsWith(QLatin1String("Untitled * - ")));

        const QImage before = exportSheet(QStringLiteral("project-before.png"));
        QVERIFY(!before.isNull());
        QCOMPARE(mSuggestedSheetName, QStringLiteral("UntitledAnimation"));
        const QString document = documentWithoutSources();

        const QString project = own("project/walk.cellwright");
        QVERIFY(projectCommand(Qt::ControlModifier, Qt::Key_S, project));
        QTRY_COMPARE(mWindow->title(), QStringLiteral("walk.cellwright - ") + beta());
        QVERIFY(QFileInfo::exists(project));
        clearDocument();

        // This run's extracted frames go, and the project moves with its stills.
        const QString ours = QStringLiteral("cellwright-%1-").arg(QCoreApplication::applicationPid());
        for (const QString& name : QDir(QDir::tempPath()).entryList({ours + QLatin1Char('*')}, QDir::Dirs))
            QVERIFY(QDir(QDir::temp().filePath(name)).removeRecursively());
        QVERIFY(QDir().rename(own("project"), own("moved")));

        QVERIFY(projectCommand(Qt::ControlModifier, Qt::Key_O, own("moved/walk.cellwright")));
        QTRY_COMPARE(frameCount(), 9);
        QVERIFY(waitForImport(9));
        QCOMPARE(documentWithoutSources(), document);
        QCOMPARE(mWindow->title(), QStringLiteral("walk.cellwright - ") + beta());
        QVERIFY(!js(QStringLiteral("documentView.undoAction.enabled")).toBool());
        // The newest of the recent projects, and the one saved before it.
        QCOMPARE(js(QStringLiteral("projectKeeper.recentProjects")).toStringList().mid(0, 2),
                 (QStringList{own("moved/walk.cellwright"), project}));
        const QStringList sources = frameSources();
        QCOMPARE(sources.filter(QStringLiteral("/moved/stills/a.png")).size(), 1);
        QCOMPARE(sources.filter(QStringLiteral("/moved/stills/sheet.png")).size(), 2);
        exportSheet(QStringLiteral("project-after.png"));
        // A named project suggests its own name for the sheet.
        QCOMPARE(mSuggestedSheetName, QStringLiteral("walk"));
        QCOMPARE(Cellwright::Test::readFile(path("project-after.png")),
                 Cellwright::Test::readFile(path("project-before.png")));

        // A picture gone: its frames stay, and one record names it.
        QSignalSpy errors(Cellwright::V1::CW::getInstance(), &Cellwright::V1::CW::postError);
        QVERIFY(QFile::remove(own("moved/stills/b.png")));
        QVERIFY(projectCommand(Qt::ControlModifier, Qt::Key_O, own("moved/walk.cellwright")));
        QTRY_COMPARE(errors.count(), 1);
        const QVariantMap missing = errors.at(0).at(0).toMap();
        QCOMPARE(missing.value(QStringLiteral("title")).toString(), QStringLiteral("Open Project"));
        QVERIFY(missing.value(QStringLiteral("description")).toString().endsWith(own("moved/stills/b.png")));
        QCOMPARE(frameCount(), 9);
        // Its frame shows the placeholder; the others do not.
        const auto placeholdersShown = [&] {
            return js(QStringLiteral("(function () { let shown = 0; const cells = documentView.repeaterGrid;"
                                     " const count = function (item) {"
                                     "  for (let j = 0; j < item.children.length; ++j) {"
                                     "   const child = item.children[j];"
                                     "   if (child.objectName === 'missingPicturePlaceholder' && child.visible) ++shown;"
                                     "   count(child) } };"
                                     " for (let i = 0; i < cells.count; ++i) {"
                                     "  const cell = cells.itemAt(i);"
                                     "  if (cell) count(cell) }"
                                     " return shown })()"))
                .toInt();
        };
        QTRY_COMPARE(placeholdersShown(), 1);
        // The frame keeps the size the project gave it.
        QTest::qWait(300);
        QCOMPARE(mWindow->title(), QStringLiteral("walk.cellwright - ") + beta());
        QTest::qWait(500);
        QCOMPARE(errors.count(), 1);
        js(QStringLiteral("errorDialog.close()"));

        // Unsaved changes: Open asks, and Cancel keeps everything.
        const QString beforeDelete = documentWithoutSources();
        QTest::mouseMove(mWindow, cellCentre(0), 600);
        QTest::mouseClick(mWindow, Qt::LeftButton, Qt::NoModifier, cellCentre(0));
        press(Qt::Key_Delete, Qt::NoModifier);
        QTRY_COMPARE(frameCount(), 8);
        QTRY_COMPARE(mWindow->title(), QStringLiteral("walk.cellwright * - ") + beta());
        QObject* question = findByName(mWindow, QStringLiteral("unsavedChangesDialog"));
        QVERIFY(question);
        press(Qt::Key_O);
        QTRY_VERIFY(question->property("opened").toBool());
        QVERIFY(clickItem(footerButton(question, "unsavedCancelButton")));
        QTRY_VERIFY(!question->property("visible").toBool());
        QCOMPARE(frameCount(), 8);

        // Discarded for a damaged project: refused, and the document stays.
        QVERIFY(Cellwright::Test::writeFile(own("moved/bad.cellwright"), QByteArray(3000, 'x')));
        SaveDialogAnswer answer(own("moved/bad.cellwright"));
        press(Qt::Key_O);
        QTRY_VERIFY(question->property("opened").toBool());
        QVERIFY(clickItem(footerButton(question, "unsavedDiscardButton")));
        QTRY_VERIFY(answer.answered());
        QTRY_COMPARE(errors.count(), 2);
        QVERIFY(errors.at(1).at(0).toMap().value(QStringLiteral("description")).toString().startsWith(
            QStringLiteral("Could not open ") + own("moved/bad.cellwright") +
            QStringLiteral(": It is damaged or it is not a Cellwright project")));
        js(QStringLiteral("errorDialog.close()"));
        QCOMPARE(mWindow->title(), QStringLiteral("walk.cellwright * - ") + beta());

        // Quitting asks too; Cancel keeps the window.
        press(Qt::Key_Q);
        QTRY_VERIFY(question->property("opened").toBool());
        QVERIFY(clickItem(footerButton(question, "unsavedCancelButton")));
        QTRY_VERIFY(!question->property("visible").toBool());
        QVERIFY(mWindow->isVisible());

        // Undone back to what the project holds: nothing is unsaved.
        press(Qt::Key_Z);
        QTRY_COMPARE(frameCount(), 9);
        QCOMPARE(documentWithoutSources(), beforeDelete);
        QTRY_COMPARE(mWindow->title(), QStringLiteral("walk.cellwright - ") + beta());
        QVERIFY(clickItem(sidebarField(2, false, "checkBox")));
        QTRY_COMPARE(mWindow->title(), QStringLiteral("walk.cellwright * - ") + beta());

        // Clear offers to save first.
        QObject* clearQuestion = object(QStringLiteral("clearConfirmDialog"));
        QVERIFY(clickToolBarButton("clearButton"));
        QTRY_VERIFY(clearQuestion->property("opened").toBool());
        QVERIFY(findByName(clearQuestion->property("footer").value<QObject*>(), QStringLiteral("clearSaveButton"))
                    ->property("visible")
                    .toBool());
        QVERIFY(clickItem(footerButton(clearQuestion, "clearConfirmButton")));
        QTRY_COMPARE(frameCount(), 0);
        QCOMPARE(mWindow->title(), beta());
        QTRY_VERIFY(!clearQuestion->property("visible").toBool());
    }

    // File > "Save with all frames inside..." on a document one of whose
    // pictures has since been replaced by a secret text: the project holds
    // the other picture and no byte of the text, and one record says which
    // picture stayed outside.
    void withAllFramesInsideOnlyPictures()
    {
        if (qEnvironmentVariableIsSet(restartedRun))
            QSKIP("the restarted run checks what was remembered only");
        clearDocument();
        // The user's own pictures, which the program uses where they are.
        QTemporaryDir home(QDir::home().filePath(QStringLiteral("journey-XXXXXX")));
        const auto path = [&](const QString& name) { return home.filePath(name); };
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("inside")));
        QVERIFY(writeDisc(path("inside/a.png"), QSize(20, 20), QColor("#3949ab"), 2));
        QVERIFY(writeDisc(path("inside/b.png"), QSize(20, 20), QColor("#c0ca33"), 2));
        QVERIFY(importThroughTheDialog({"a.png", "b.png"}, path("inside")));
        QVERIFY(waitForImport(2));
        const QByteArray secret("-----BEGIN PRIVATE KEY----- not for sending 51f0c2");
        QVERIFY(Cellwright::Test::writeFile(path("inside/b.png"), secret));

        QSignalSpy errors(Cellwright::V1::CW::getInstance(), &Cellwright::V1::CW::postError);
        QObject* fileMenu = object(QStringLiteral("cwMenuBar.menuAt(0)"));
        QVERIFY(clickItem(qobject_cast<QQuickItem*>(object(QStringLiteral("cwMenuBar.itemAt(0)")))));
        QTRY_VERIFY(fileMenu->property("opened").toBool());
        SaveDialogAnswer answer(path("inside/all.cellwright"));
        QVERIFY(clickItem(item("saveProjectInsideMenu")));
        QTRY_VERIFY(answer.answered());
        QTRY_VERIFY(!js(QStringLiteral("projectKeeper.busy")).toBool());
        QTRY_COMPARE(errors.count(), 1);
        QTest::qWait(300);
        QCOMPARE(errors.count(), 1);
        const QVariantMap record = errors.at(0).at(0).toMap();
        QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("Save Project"));
        QCOMPARE(record.value(QStringLiteral("description")).toString(),
                 QStringLiteral("1 picture could not be put inside the project %1: %2 (not a picture). Its frame "
                                "names the file where it is.")
                     .arg(path("inside/all.cellwright"), path("inside/b.png")));
        js(QStringLiteral("errorDialog.close()"));
        const QByteArray project = Cellwright::Test::readFile(path("inside/all.cellwright"));
        QVERIFY(!project.isEmpty());
        QVERIFY(!project.contains(secret.right(16)));
        QTRY_COMPARE(mWindow->title(), QStringLiteral("all.cellwright - ") + beta());
    }

    // A long import cancelled while its frames are being added keeps what was
    // added as one step; Clear asks first; after a restart the import dialog
    // opens in the folder last imported from and the chosen theme is back.
    // A project saved with a custom cell, opened by File > Open Project and
    // by the recent list: the cell size, the switch and the grid come back as
    // saved, and nothing reads as changed.
    void customSizeSurvivesEveryRoadIn_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("Open Project") << "dialog";
        QTest::newRow("Open Recent") << "recent";
        QTest::newRow("dropped on the grid") << "drop";
    }

    void customSizeSurvivesEveryRoadIn()
    {
        QFETCH(QString, road);
        if (qEnvironmentVariableIsSet(restartedRun))
            QSKIP("the restarted run checks what was remembered only");
        clearDocument();
        QTemporaryDir home(QDir::home().filePath(QStringLiteral("custom-XXXXXX")));
        const QString project = home.filePath(QStringLiteral("c200.cellwright"));
        QVERIFY(writeDisc(home.filePath(QStringLiteral("a.png")), QSize(40, 30), QColor("#8e24aa"), 5));
        QVERIFY(writeDisc(home.filePath(QStringLiteral("b.png")), QSize(30, 30), QColor("#00897b"), 3));
        QProcess cli;
        cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cellwright-cli"),
                  {"--quiet", "--cell", "100x80", "--columns", "2", "--project", project, home.filePath("a.png"),
                   home.filePath("b.png")});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);

        if (road == QLatin1String("dialog")) {
            SaveDialogAnswer answer(project);
            press(Qt::Key_O);
            QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), 20000);
        } else if (road == QLatin1String("drop")) {
            // As a file manager drops it: enter, move and drop over the grid.
            QMimeData dragged;
            dragged.setUrls({QUrl::fromLocalFile(project)});
            auto* grid = qobject_cast<QQuickItem*>(object(QStringLiteral("documentView")));
            QVERIFY(grid);
            const QPoint at = grid->mapToScene(QPointF(grid->width() / 2, grid->height() / 2)).toPoint();
            QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(mWindow, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &dragged, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(mWindow, &move);
            QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(mWindow, &drop);
            QVERIFY(drop.isAccepted());
        } else {
            // As an earlier opening leaves it in the list.
            js(QStringLiteral("mainSettings.recentProjects = ['%1']").arg(project));
            QObject* entry = object(QStringLiteral("(function () { const menu = cwMenuBar.recentProjectsMenu;"
                                                   " for (let i = 0; i < menu.count; ++i)"
                                                   "  if (menu.itemAt(i).text.indexOf('%1') >= 0) return menu.itemAt(i);"
                                                   " return null })()")
                                        .arg(QFileInfo(project).fileName()));
            QVERIFY(entry);
            QMetaObject::invokeMethod(entry, "triggered");
        }
        QTRY_COMPARE(frameCount(), 2);
        QTRY_VERIFY(Cellwright::Test::frameTilesShown(mWindow));
        QTest::qWait(300);
        QCOMPARE(js(QStringLiteral("documentView.viewModel.overideLargestFrameSize")).toBool(), true);
        QCOMPARE(js(QStringLiteral("documentView.viewModel.cellWidth")).toInt(), 100);
        QCOMPARE(js(QStringLiteral("documentView.viewModel.cellHeight")).toInt(), 80);
        QCOMPARE(js(QStringLiteral("documentView.viewModel.columns")).toInt(), 2);
        QCOMPARE(mWindow->title(), QStringLiteral("c200.cellwright - ") + beta());
    }

    // A project of a movie's frames with a custom cell, opened twice: every
    // tile draws its picture (read from a grab of the window), not only the
    // checkerboard under it.
    void everyTileOfAnOpenedProjectIsDrawn()
    {
        if (qEnvironmentVariableIsSet(restartedRun))
            QSKIP("the restarted run checks what was remembered only");
        clearDocument();
        QTemporaryDir home(QDir::home().filePath(QStringLiteral("clip-XXXXXX")));
        const QString clip = home.filePath(QStringLiteral("clip.mp4"));
        const QString project = home.filePath(QStringLiteral("c200.cellwright"));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=96x72:rate=20", "-t", "1", "-pix_fmt", "yuv420p", clip}));
        QProcess cli;
        cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cellwright-cli"),
                  {"--quiet", "--cell", "200x150", "--project", project, clip});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);

        for (int opening = 0; opening < 2; ++opening) {
            SaveDialogAnswer answer(project);
            press(Qt::Key_O);
            QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), 20000);
            QTRY_COMPARE(frameCount(), 20);
            QTRY_COMPARE(js(QStringLiteral("documentView.viewModel.cellWidth")).toInt(), 200);
            press(Qt::Key_0);
            QTRY_VERIFY(Cellwright::Test::frameTilesShown(mWindow));
            const auto blankTiles = [&] {
                const QImage grab = mWindow->grabWindow();
                QStringList blank;
                for (int i = 0; i < 20; ++i) {
                    auto* tile = qobject_cast<QQuickItem*>(
                        object(QStringLiteral("documentView.repeaterGrid.itemAt(%1).tileItem").arg(i)));
                    if (!tile)
                        return QStringList{QStringLiteral("no tile %1").arg(i)};
                    const QRect box = tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height())).toRect();
                    int drawn = 0;
                    int seen = 0;
                    for (int y = box.top() + 2; y < box.bottom() - 2; y += 2)
                        for (int x = box.left() + 2; x < box.right() - 2; x += 2) {
                            const QRgb pixel = grab.pixel(x, y) & 0xffffff;
                            ++seen;
                            drawn += pixel != 0xdcdcdc && pixel != 0xffffff;
                        }
                    if (seen == 0 || drawn * 2 < seen)
                        blank << QString::number(i);
                }
                return blank;
            };
            QTRY_COMPARE_WITH_TIMEOUT(blankTiles(), QStringList(), 10000);
        }
    }

    void cancelClearAndRestart()
    {
        if (qEnvironmentVariableIsSet(restartedRun))
            QSKIP("the restarted run checks what was remembered only");
        clearDocument();
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=16x16:rate=50", "-frames:v", "1500", "-pix_fmt",
                           "yuv420p", path("long.mp4")}));
        // Cancel as soon as the first frames are in, as a user watching would.
        QObject* progress = object(QStringLiteral("progressDialog"));
        bool cancelled = false;
        int framesWhenCancelled = -1;
        QTimer poll;
        poll.setInterval(1);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (cancelled || frameCount() == 0)
                return;
            cancelled = true;
            framesWhenCancelled = frameCount();
            clickItem(footerButton(progress, "progressCancelButton"));
        });
        QVERIFY(importThroughTheDialog({"long.mp4"}));
        poll.start();
        QTRY_VERIFY_WITH_TIMEOUT(cancelled, 60000);
        poll.stop();
        QTRY_VERIFY(!importRunning());
        QTRY_VERIFY(!progress->property("visible").toBool());
        const int kept = frameCount();
        QVERIFY2(kept >= framesWhenCancelled && kept < 1500, qPrintable(QString::number(kept)));
        QTest::qWait(300);
        QCOMPARE(frameCount(), kept);
        QCOMPARE(js(QStringLiteral("documentView.undoAction.text")).toString(), QStringLiteral("Undo Import Images"));
        QVERIFY(clickToolBarButton("undoButton"));
        QTRY_COMPARE(frameCount(), 0);
        QVERIFY(clickToolBarButton("redoButton"));
        QTRY_COMPARE(frameCount(), kept);

        // Clear asks; Cancel keeps the frames, Clear takes them and the history.
        QObject* question = object(QStringLiteral("clearConfirmDialog"));
        QVERIFY(clickToolBarButton("clearButton"));
        QTRY_VERIFY(question->property("opened").toBool());
        QVERIFY(clickItem(footerButton(question, "clearCancelButton")));
        QTRY_VERIFY(!question->property("visible").toBool());
        QCOMPARE(frameCount(), kept);
        QVERIFY(clickToolBarButton("clearButton"));
        QTRY_VERIFY(question->property("opened").toBool());
        QVERIFY(clickItem(footerButton(question, "clearConfirmButton")));
        QTRY_COMPARE(frameCount(), 0);
        QVERIFY(!js(QStringLiteral("documentView.undoAction.enabled")).toBool());

        // The dark theme, chosen in the preferences.
        QObject* preferences = object(QStringLiteral("preferenceDialog"));
        js(QStringLiteral("settingsAction.trigger()"));
        QTRY_VERIFY(preferences->property("opened").toBool());
        QQuickItem* page = nullptr;
        QTRY_VERIFY((page = qobject_cast<QQuickItem*>(findByName(preferences->property("contentItem").value<QObject*>(),
                                                                  QStringLiteral("themeChoice_0")))) != nullptr);
        QVERIFY(clickItem(page));
        QVERIFY(clickItem(footerButton(preferences, "preferenceDialogApply")));
        QTRY_VERIFY(mWindow->property("isdarkMode").toBool());
        grabInBothThemes(QStringLiteral("journey-d"));

        // Moved, then maximised: the next run comes back maximised over the same place.
        // The settings element stores changes a moment after they are made; the
        // store then goes to disk for the program's next run.
        QSettings store;
        const QRect moved(40, 30, 900, 640);
        mWindow->setGeometry(moved);
        QTRY_COMPARE(store.value(QStringLiteral("MainWindow/geometry")).toRect(), moved);
        mWindow->showMaximized();
        QTRY_VERIFY(store.value(QStringLiteral("MainWindow/maximized")).toBool());
        QCOMPARE(store.value(QStringLiteral("MainWindow/geometry")).toRect(), moved);
        QTRY_VERIFY(store.value(QStringLiteral("BaseApplication/isDarkMode")).toBool());
        QTRY_COMPARE(QFileInfo(store.value(QStringLiteral("BaseApplication/lastImportFilePath")).toString()),
                     QFileInfo(mFiles.path()));
        store.sync();
        QCOMPARE(store.status(), QSettings::NoError);

        // The program again, in a process of its own, over the same settings store.
        QProcess restarted;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(restartedRun), mFiles.path());
        restarted.setProcessEnvironment(environment);
        restarted.setProcessChannelMode(QProcess::ForwardedChannels);
        restarted.start(QCoreApplication::applicationFilePath(), {QStringLiteral("rememberedAfterRestart")});
        QVERIFY(restarted.waitForFinished(120000));
        QCOMPARE(restarted.exitCode(), 0);
    }

    // Runs only in the restarted process.
    void rememberedAfterRestart()
    {
        const QString folder = qEnvironmentVariable(restartedRun);
        if (folder.isEmpty())
            QSKIP("runs in the process the restart journey starts");
        QVERIFY(mWindow->property("isdarkMode").toBool());
        QVERIFY(mWindow->windowStates() & Qt::WindowMaximized);
        mWindow->showNormal();
        QTRY_COMPARE(mWindow->geometry(), QRect(40, 30, 900, 640));
        press(Qt::Key_I);
        QFileDialog* dialog = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (dialog = visibleFileDialog()) != nullptr; }));
        QTRY_COMPARE(QFileInfo(dialog->directory().absolutePath()), QFileInfo(folder));
        dialog->reject();
    }
};

int main(int argc, char** argv)
{
    Cellwright::CellwrightApplication application;
    application.main(argc, argv, std::nullopt);
    if (!application.windowLoaded())
        return 2;
    TestJourneys test(application);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journeys.moc"
