// The document in native code: the power-of-two arithmetic, the layout rules,
// the undo history with its groups and switches, and every edit as a command
// that undo takes back exactly and redo makes again.
#include "document/imagetilemodel.h"
#include "document/poweroftwo.h"
#include "document/undohistory.h"
#include "document/undostack.h"
#include "platform/temporaryorigins.h"
#include "project/framepaste.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

using namespace Cellwright;

namespace {

// A command that writes what it does into a log.
class LoggedCommand : public UndoCommand
{
public:
    // Keeps a reference to the caller's log, so the log must outlive every command built on it;
    // the name passed in becomes the command's text, which the history then reports through
    // undoString and redoString.
    LoggedCommand(const QString& name, QStringList& log) : UndoCommand(name), mLog(log) {}
    // Redo and undo each append one entry such as "redo A" or "undo A", so the log records exactly
    // which commands the history ran and in what order; each history row compares that list as a
    // whole.
    void redo() override { mLog << QStringLiteral("redo ") + text(); }
    void undo() override { mLog << QStringLiteral("undo ") + text(); }

private:
    // A reference, not a copy: all commands of one row write into the same list.
    QStringList& mLog;
};

// Every field of each frame that a user could tell apart, a line each.
QStringList framesText(const std::vector<FrameRecord>& frames)
{
    // Formats a rectangle as "x,y,w,h" with QString::arg's default number form; for example,
    // QRectF(5, 5, 20, 20) gives "5,5,20,20".
    const auto rect = [](const QRectF& r) {
        return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QStringList lines;
    // The five-argument arg call fills %1 to %5 at once (source and the four rects), which leaves
    // %6, %7 and %8 for the image width, height and duration that the chained calls after it
    // supply.
    for (const FrameRecord& frame : frames)
        lines << QStringLiteral("%1 [%2] [%3] [%4] [%5] %6x%7 %8 ms")
                     .arg(frame.source, rect(frame.frameRect), rect(frame.sheetRect), rect(frame.clipRect),
                          rect(frame.trimRect))
                     .arg(frame.imageSize.width())
                     .arg(frame.imageSize.height())
                     .arg(frame.durationMs);
    return lines;
}

// Everything of the document a user could tell apart.
QString snapshot(const ImageTileModel& model)
{
    // The document-wide settings go on one header line: columns, rows, cell, canvas, the
    // power-of-two switch and the custom-cell switch, so that a single string comparison catches
    // any visible difference in layout.
    QStringList parts{QStringLiteral("columns %1 rows %2 cell %3x%4 canvas %5x%6 p2 %7 custom %8")
                          .arg(model.columns())
                          .arg(model.rows())
                          .arg(model.cellWidth())
                          .arg(model.cellHeight())
                          .arg(model.canvasSize().width())
                          .arg(model.canvasSize().height())
                          .arg(model.powerOftwo())
                          .arg(model.overideLargestFrameSize())};
    // The header comes first, then one line per frame, so two snapshots compare equal only when
    // the settings and every frame field match, in the same order.
    return (parts + framesText(model.frames())).join(QLatin1Char('\n'));
}

QStringList sources(int count, const QString& prefix = QStringLiteral("f"))
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("file:///frames/%1%2.png").arg(prefix).arg(i);
    return list;
}

// The prefix carries the model's current count, so repeated calls never reuse names: an empty
// model gets s0_0, s0_1, and after 8 frames the next call makes s8_0, s8_1 and so on.
void addSized(ImageTileModel& model, int count, double width, double height)
{
    model.addMeasured(sources(count, QStringLiteral("s%1_").arg(model.count())),
                      std::vector<QSizeF>(size_t(count), QSizeF(width, height)));
}

} // namespace

// Registers both vector types as metatypes so QTest::addColumn and QFETCH can carry them through
// data rows.
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(QVector<int>)

class TestDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a value with what PowerOfTwo::isPowerOfTwo and nextPowerOfTwo must answer for
    // it.
    void powerOfTwoValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("isPowerOfTwo");
        QTest::addColumn<double>("next");
        // Zero is not a power of two, and its next value stays 0 rather than becoming 1.
        QTest::newRow("0") << 0.0 << false << 0.0;
        QTest::newRow("1") << 1.0 << true << 1.0;
        QTest::newRow("3") << 3.0 << false << 4.0;
        QTest::newRow("1000") << 1000.0 << false << 1024.0;
        // Judged by the integer part, as the interface's scripts judge it.
        QTest::newRow("0.5") << 0.5 << true << 0.5;
        // The integer part 64 is a power of two, so 64.5 counts, and nextPowerOfTwo returns an
        // accepted value unchanged, as the 1 and 0.5 rows also show.
        QTest::newRow("64.5") << 64.5 << true << 64.5;
        // Just above 128, the next power is 256.
        QTest::newRow("129") << 129.0 << false << 256.0;
    }

    void powerOfTwoValues()
    {
        QFETCH(double, value);
        QFETCH(bool, isPowerOfTwo);
        QFETCH(double, next);
        QCOMPARE(PowerOfTwo::isPowerOfTwo(value), isPowerOfTwo);
        QCOMPARE(PowerOfTwo::nextPowerOfTwo(value), next);
    }

    // Each row gives a frame count and frame size, then planFor's verdict, its chosen columns, the
    // rounded cell and every column count that keeps the canvas a power of two in both directions.
    void powerOfTwoPlans_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QSizeF>("frameSize");
        QTest::addColumn<bool>("canDo");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QSizeF>("cell");
        QTest::addColumn<std::vector<int>>("valid");
        // The 30x20 frames round up to a 32x32 cell; of 1, 2, 4 and 5 columns only 4 works, with 2
        // rows giving a 128x64 canvas, whereas 2 columns need 3 rows, or 96 pixels.
        QTest::newRow("5 of 30x20") << 5 << QSizeF(30, 20) << true << 4 << QSizeF(32, 32) << std::vector<int>{4};
        // The 100x50 frames round up to a 128x64 cell, and 1, 2, 4 and 8 columns all give
        // power-of-two canvases: 128x512, 256x256, 512x128 and 1024x64.
        QTest::newRow("8 of 100x50") << 8 << QSizeF(100, 50) << true << 1 << QSizeF(128, 64)
                                     << std::vector<int>{1, 2, 4, 8};
        QTest::newRow("3 of 30x20") << 3 << QSizeF(30, 20) << true << 2 << QSizeF(32, 32) << std::vector<int>{2};
        // With no frames the plan refuses, reports 0 columns and leaves the cell at the frame size
        // unrounded.
        QTest::newRow("no frames") << 0 << QSizeF(30, 20) << false << 0 << QSizeF(30, 20) << std::vector<int>{};
        // The plan refuses yet still lists valid columns, so canDo and validColumns are separate
        // answers and neither implies the other.
        QTest::newRow("fractional frames") << 2 << QSizeF(0.5, 64.5) << false << 0 << QSizeF(0.5, 64.5)
                                           << std::vector<int>{1, 2};
    }

    void powerOfTwoPlans()
    {
        QFETCH(int, frames);
        QFETCH(QSizeF, frameSize);
        QFETCH(bool, canDo);
        QFETCH(int, columns);
        QFETCH(QSizeF, cell);
        QFETCH(std::vector<int>, valid);
        const PowerOfTwo::Plan plan = PowerOfTwo::planFor(frames, frameSize.width(), frameSize.height());
        QCOMPARE(plan.canDo, canDo);
        QCOMPARE(plan.columns, columns);
        QCOMPARE(QSizeF(plan.cellWidth, plan.cellHeight), cell);
        QCOMPARE(plan.validColumns, valid);
    }

    // Operations, one letter each: "A"/"B"/... push that command, "u" undo,
    // "r" redo, "g" begin a group "G", "e" end it, "d"/"D" recording off/on,
    // "a"/"A!" (written "n"/"N") autoCallRedo off/on, "p"/"P" autoCallRedoGroup on/off,
    // "c" clear.
    void history_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("performed");
        QTest::addColumn<QString>("undoText");
        QTest::addColumn<QString>("redoText");
        // Recording runs the command's redo at once, and its text becomes the undo text.
        QTest::newRow("push performs") << "A" << QStringList{"redo A"} << "A" << "";
        QTest::newRow("undo and redo") << "Aur" << QStringList{"redo A", "undo A", "redo A"} << "A" << "";
        // Recording C after B was undone discards B, so nothing is left to redo.
        QTest::newRow("push after undo drops the redo history")
            << "ABuC" << QStringList{"redo A", "redo B", "undo B", "redo C"} << "C" << "";
        // Undo and redo at the ends of the history are ignored: the first u and the two r steps
        // log nothing.
        QTest::newRow("ends do nothing") << "uArru" << QStringList{"redo A", "undo A"} << "" << "A";
        // A and B are held while the group is open and run in order at its end; the group then
        // undoes as one command named G, B before A.
        QTest::newRow("a group performs at its end, undoes last first")
            << "gABeu" << QStringList{"redo A", "redo B", "undo B", "undo A"} << "" << "G";
        // With autoCallRedoGroup on, A and B run as they are recorded, so closing the group must
        // not run them a second time.
        QTest::newRow("a group performing at once does not again at its end")
            << "pgABePu" << QStringList{"redo A", "redo B", "undo B", "undo A"} << "" << "G";
        // A group with no commands is still recorded as the single command G.
        QTest::newRow("an empty group is one command") << "ge" << QStringList{} << "G" << "";
        QTest::newRow("recording off performs without recording")
            << "AdBD" << QStringList{"redo A", "redo B"} << "A" << "";
        // Recording off combined with autoCallRedo off means A is neither run nor kept.
        QTest::newRow("recording off without performing does nothing") << "dnAND" << QStringList{} << "" << "";
        // A, recorded while recording is off, runs at once and is not kept; B joins the group and
        // runs when it closes, so G is still recorded.
        QTest::newRow("recording off inside a group performs at once")
            << "gdADBe" << QStringList{"redo A", "redo B"} << "G" << "";
        // With autoCallRedo off, A is kept without running, so the first log entry is its undo.
        QTest::newRow("without performing, kept for undo")
            << "nANur" << QStringList{"undo A", "redo A"} << "A" << "";
        // Beginning a group while one is open throws away A unrun; the single e closes the group
        // that holds B.
        QTest::newRow("a second group drops the first one's commands")
            << "gAgBeu" << QStringList{"redo B", "undo B"} << "" << "G";
        // clear empties the history of A but leaves the open group, which still runs B and records
        // G at its end.
        QTest::newRow("clear keeps an open group") << "AgBce" << QStringList{"redo A", "redo B"} << "G" << "";
    }

    void history()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, performed);
        QFETCH(QString, undoText);
        QFETCH(QString, redoText);
        UndoHistory history;
        QStringList log;
        // Each character drives one call, and any character that is not a listed operation records
        // a command named after itself, which is why the control letters cannot be used as command
        // names.
        for (const QChar step : steps) {
            switch (step.toLatin1()) {
            case 'u': history.undo(); break;
            case 'r': history.redo(); break;
            case 'g': history.beginGroup(QStringLiteral("G")); break;
            // Every row closes only a group it has opened, so each e must succeed.
            case 'e': QVERIFY(history.closeGroup()); break;
            case 'd': history.setEnabled(false); break;
            case 'D': history.setEnabled(true); break;
            case 'n': history.setAutoCallRedo(false); break;
            case 'N': history.setAutoCallRedo(true); break;
            case 'p': history.setAutoCallRedoGroup(true); break;
            case 'P': history.setAutoCallRedoGroup(false); break;
            case 'c': history.clear(); break;
            default: history.record(std::make_unique<LoggedCommand>(QString(step), log));
            }
        }
        QCOMPARE(log, performed);
        QCOMPARE(history.undoString(), undoText);
        QCOMPARE(history.redoString(), redoText);
        // canUndo must agree with the undo text, which is empty exactly when nothing is left to
        // undo.
        QCOMPARE(history.canUndo(), !undoText.isEmpty());
        QVERIFY(!history.isCreatingGroup());
        QVERIFY(!history.closeGroup()); // no group open: nothing to close
    }

    void historyTellsItsReaders()
    {
        UndoHistory history;
        QStringList log;
        QSignalSpy changed(&history, &UndoHistory::historyChanged);
        // Empties the spy, runs the step and reports whether at least one historyChanged arrived
        // during it.
        const auto toldAfter = [&](const std::function<void()>& step) {
            changed.clear();
            step();
            return changed.count() > 0;
        };
        QVERIFY(toldAfter([&] { history.record(std::make_unique<LoggedCommand>(QStringLiteral("A"), log)); }));
        QVERIFY(toldAfter([&] { history.undo(); }));
        QVERIFY(toldAfter([&] { history.redo(); }));
        QVERIFY(toldAfter([&] { history.clear(); }));
        QVERIFY(!history.canUndo() && !history.canRedo());
        // After the undo, B is held only in the redo list, so the clear below must announce the
        // removal of redo history alone.
        history.record(std::make_unique<LoggedCommand>(QStringLiteral("B"), log));
        history.undo();
        QVERIFY(toldAfter([&] { history.clear(); })); // nothing left to redo either
        QVERIFY(!history.canRedo());
    }

    // Every edit is one command: undo gives back the document as it was,
    // redo the document as the edit made it, whatever the switches.
    void editsUndoAndRedo_data()
    {
        // Each row names an edit and the undo text that the history must show once the edit is
        // done.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("undoText");
        QTest::newRow("add one") << "add" << "Add";
        QTest::newRow("add measured") << "addMeasured" << "Add";
        QTest::newRow("insert in the middle") << "insert" << "Insert Model";
        QTest::newRow("remove scattered") << "removeScattered" << "Remove";
        QTest::newRow("remove all") << "removeAll" << "Remove";
        QTest::newRow("remove more runs than are told one by one") << "removeEveryOther" << "Remove";
        QTest::newRow("columns") << "columns" << "Set Columns To 3";
        QTest::newRow("trim some") << "trim" << "FrameSet";
        QTest::newRow("columns with power of two") << "powerOfTwoColumns" << "Set Columns To 2";
    }

    void editsUndoAndRedo()
    {
        QFETCH(QString, edit);
        QFETCH(QString, undoText);
        UndoHistory history;
        ImageTileModel model;
        // The tester checks every insert, remove, move and reset notification the model sends
        // during the edits, undos and redos against its contents, and reports any mismatch as a
        // test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setUndoStack(&history);
        // Eight 40x30 frames, with frame 1 trimmed, so that a trim is part of the starting state
        // the undo must restore.
        addSized(model, 8, 40, 30);
        model.setRects({1}, {QRectF(5, 5, 20, 20)}, QStringLiteral("imageTrimRect"));
        if (edit == QLatin1String("powerOfTwoColumns"))
            QVERIFY(model.setPowerOfTwo(true));
        const QString before = snapshot(model);
        // What a project writer on another thread holds stays as it was taken.
        const std::shared_ptr<const std::vector<FrameRecord>> held = model.framesSnapshot();
        // Taken now and compared again after the edit, to show that editing the model does not
        // reach into a snapshot already handed out.
        const QStringList heldText = framesText(*held);

        if (edit == QLatin1String("add"))
            model.addImagesWithRect({QStringLiteral("file:///sheet.png")}, -1, {QRectF(64, 0, 32, 32)});
        else if (edit == QLatin1String("addMeasured"))
            addSized(model, 3, 100, 10);
        else if (edit == QLatin1String("insert"))
            model.insertRecords({model.frameAt(0), model.frameAt(1)}, 2);
        else if (edit == QLatin1String("removeScattered"))
            model.removeFrames({5, 0, 2, 2, 3});
        else if (edit == QLatin1String("removeEveryOther")) {
            // 80 more frames make 88; removing every even index afterwards leaves 44 separate
            // one-frame gaps rather than a single run.
            addSized(model, 80, 10, 10);
            const QString withMore = snapshot(model);
            // The addition itself is checked too: undo must restore the 8-frame state and redo the
            // 88-frame one.
            history.undo();
            QCOMPARE(snapshot(model), before);
            history.redo();
            QCOMPARE(snapshot(model), withMore);
            std::vector<int> everyOther;
            for (int i = 0; i < model.count(); i += 2)
                everyOther.push_back(i);
            model.removeFrames(everyOther);
            const QString after = snapshot(model);
            history.undo();
            QCOMPARE(snapshot(model), withMore);
            history.redo();
            QCOMPARE(snapshot(model), after);
            // This row has made its own undo and redo checks, so the shared ones below are
            // skipped.
            return;
        } else if (edit == QLatin1String("removeAll"))
            model.removeFrames({0, 1, 2, 3, 4, 5, 6, 7});
        else if (edit == QLatin1String("columns"))
            QVERIFY(model.setColumns(3));
        else if (edit == QLatin1String("trim"))
            model.setRects({0, 4}, {QRectF(-1, -1, 10, 12), QRectF(2, 3, 4, 5)}, QStringLiteral("imageTrimRect"));
        else if (edit == QLatin1String("powerOfTwoColumns"))
            QVERIFY(model.setColumns(2));
        const QString after = snapshot(model);
        // The edit must change something visible, or the undo and redo comparisons below would
        // pass without testing anything.
        QVERIFY(after != before);
        QCOMPARE(framesText(*held), heldText);
        QCOMPARE(history.undoString(), undoText);

        history.undo();
        QCOMPARE(snapshot(model), before);
        history.redo();
        QCOMPARE(snapshot(model), after);
        // A second undo after the redo shows the command can be run back and forth more than once.
        history.undo();
        QCOMPARE(snapshot(model), before);
    }

    // Every frame keeps its duration through the edits, their undo and redo;
    // frames extracted from an animation come with theirs, and values handed
    // over by scripts are cut to what a movie can keep.
    void durationsKeptByEdits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QVector<int>>("durations");
        // Moving frame 0 to index 2 turns 80, 0, 200, 40 into 0, 200, 80, 40.
        QTest::newRow("move") << "move" << QVector<int>{0, 200, 80, 40};
        QTest::newRow("delete") << "delete" << QVector<int>{80, 200, 40};
        QTest::newRow("cut and paste") << "cut and paste" << QVector<int>{0, 200, 80, 40};
        // The text of frames 2 and 3 (200 and 40 ms) pasted at index 0 comes back with both
        // durations.
        QTest::newRow("copy and paste as text") << "paste text" << QVector<int>{200, 40, 80, 0, 200, 40};
        // Frame 2 (200 ms) is cut into two halves appended at the end with its duration passed
        // along, and then the whole frame is removed.
        QTest::newRow("slice") << "slice" << QVector<int>{80, 0, 40, 200, 200};
        QTest::newRow("trim") << "trim" << QVector<int>{80, 0, 200, 40};
        // The extracted frame takes the 120 ms remembered for it, while the still picture gets 0.
        QTest::newRow("import of extracted frames") << "import" << QVector<int>{80, 0, 200, 40, 120, 0};
        // Script values are clamped and rounded: -5 becomes 0, 1e12 becomes 65535, the text "soon"
        // becomes 0 and 80.6 becomes 81.
        QTest::newRow("script values") << "script" << QVector<int>{80, 0, 200, 40, 0, 65535, 0, 81};
    }

    void durationsKeptByEdits()
    {
        QFETCH(QString, edit);
        QFETCH(QVector<int>, durations);
        UndoHistory history;
        ImageTileModel model;
        model.setUndoStack(&history);
        addSized(model, 4, 40, 30);
        // Durations are set on copies of the records and put back through insertRecords, replacing
        // the frames addMeasured created.
        std::vector<FrameRecord> timed = model.frames();
        const QVector<int> original{80, 0, 200, 40};
        for (size_t i = 0; i < timed.size(); ++i)
            timed[i].durationMs = original.at(int(i));
        model.removeFrames({0, 1, 2, 3});
        model.insertRecords(timed, 0);
        const auto durationsNow = [&model] {
            QVector<int> now;
            for (int i = 0; i < model.count(); ++i) {
                now << model.frameAt(i).durationMs;
                // Scripts see the same, and no key for the document's rate.
                const QVariant seen = model.get(i).value(QStringLiteral("duration"));
                // A script map that has a duration must match the record; one without the key is
                // allowed only when the record holds 0. Any mismatch returns {-1} so the
                // comparison fails visibly.
                if (seen.isValid() ? seen.toInt() != now.last() : now.last() != 0)
                    return QVector<int>{-1};
            }
            return now;
        };
        QCOMPARE(durationsNow(), original);
        // Cleared so that the undo loop below counts only the commands of the edit under test.
        history.clear();

        if (edit == QLatin1String("move")) {
            model.move(0, 2);
        } else if (edit == QLatin1String("delete")) {
            model.deleteImages({1});
        } else if (edit == QLatin1String("cut and paste")) {
            const QVariantMap cut = model.get(0);
            model.deleteImages({0});
            model.insertModelObjects({model.copyModelObject(cut)}, 2);
        } else if (edit == QLatin1String("paste text")) {
            const QString text = FramePaste::textFromFrames({model.get(2), model.get(3)});
            model.insertModelObjects(FramePaste::framesFromText(text).value(QStringLiteral("frames")).toList(), 0);
        } else if (edit == QLatin1String("slice")) {
            const QVariantMap sliced = model.get(2);
            model.addImagesWithRect(
                {sliced.value(QStringLiteral("imageFrame")), sliced.value(QStringLiteral("imageFrame"))}, -1,
                {QRectF(0, 0, 20, 30), QRectF(20, 0, 20, 30)}, sliced.value(QStringLiteral("duration")));
            model.removeFrames({2});
        } else if (edit == QLatin1String("trim")) {
            model.setRects({0, 2}, {QRectF(2, 2, 10, 12), QRectF(1, 3, 4, 5)}, QStringLiteral("imageTrimRect"));
        } else if (edit == QLatin1String("import")) {
            // The file sits under the temporary directory; rememberFrame ties it to its animation
            // and to 120 ms, which addMeasured then picks up for this frame.
            const QString extracted = QDir::tempPath() + QStringLiteral("/durations/walk.gif-frame001.png");
            TemporaryOrigins::rememberFrame(extracted, QStringLiteral("/home/ann/walk.gif"), 1, 120);
            model.addMeasured({QUrl::fromLocalFile(extracted).toString(), QStringLiteral("file:///frames/still.png")},
                              {QSizeF(10, 10), QSizeF(10, 10)});
        } else if (edit == QLatin1String("script")) {
            QVariantList handed;
            for (const QVariant& duration :
                 {QVariant(-5), QVariant(1e12), QVariant(QStringLiteral("soon")), QVariant(80.6)}) {
                QVariantMap element = model.get(0);
                element.insert(QStringLiteral("duration"), duration);
                handed << element;
            }
            model.insertModelObjects(handed, 4);
        }
        QCOMPARE(durationsNow(), durations);
        if (edit == QLatin1String("move"))
            return; // the grid's scripts undo a move by moving back
        // An edit may leave several commands (a slice adds and then removes), so every command is
        // undone and counted, and the same number is redone.
        int steps = 0;
        for (; history.canUndo(); ++steps)
            history.undo();
        QVERIFY(steps > 0);
        QCOMPARE(durationsNow(), original);
        for (int i = 0; i < steps; ++i)
            history.redo();
        QCOMPARE(durationsNow(), durations);
    }

    // A removal of every frame takes the columns along, and its undo gives them back.
    void removingEverythingTakesTheColumns()
    {
        UndoHistory history;
        ImageTileModel model;
        model.setUndoStack(&history);
        // Four 10x10 frames in 2 columns give 2 rows and a 20x20 canvas, which the undo must
        // restore.
        addSized(model, 4, 10, 10);
        QVERIFY(model.setColumns(2));
        model.removeFrames({0, 1, 2, 3});
        QCOMPARE(model.columns(), 0);
        QCOMPARE(model.rows(), 0);
        QCOMPARE(model.canvasSize(), QSizeF(0, 0));
        history.undo();
        QCOMPARE(model.columns(), 2);
        QCOMPARE(model.canvasSize(), QSizeF(20, 20));
    }

    void insertedRecordsTakeFreshIds()
    {
        UndoHistory history;
        ImageTileModel model;
        model.setUndoStack(&history);
        addSized(model, 2, 10, 10);
        // The first frame of a fresh model is expected to get the id -1999999999.
        QCOMPARE(model.frameAt(0).id, -1999999999);
        // The inserted copy of frame 0 must get its own id rather than repeating the original's.
        model.insertRecords({model.frameAt(0)}, 1);
        const int inserted = model.frameAt(1).id;
        QVERIFY(inserted != model.frameAt(0).id);
        history.undo();
        history.redo();
        // Redo hands out yet another id instead of reusing the one the undo dropped.
        QVERIFY(model.frameAt(1).id != inserted);
        // The frame that was at index 1 now sits at index 2 and is found there by its id; an id
        // that no frame holds gives -1.
        QCOMPARE(model.indexOfId(model.frameAt(2).id), 2);
        QCOMPARE(model.indexOfId(12345), -1);
    }

    // The layout rules, from a document of `frames` frames of `frameSize`:
    // columns asked for, power of two, a custom cell.
    void layout_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QSizeF>("frameSize");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("powerOfTwo");
        QTest::addColumn<QSizeF>("customCell");
        QTest::addColumn<int>("wantColumns");
        QTest::addColumn<QSizeF>("wantCell");
        QTest::addColumn<QSizeF>("wantCanvas");
        QTest::addColumn<QVariantList>("wantValid");
        QTest::newRow("one column by default")
            << 3 << QSizeF(40, 30) << 0 << false << QSizeF() << 1 << QSizeF(40, 30) << QSizeF(40, 90) << QVariantList{};
        // 5 frames in 2 columns need 3 rows, so the canvas is 20x30.
        QTest::newRow("columns") << 5 << QSizeF(10, 10) << 2 << false << QSizeF() << 2 << QSizeF(10, 10)
                                 << QSizeF(20, 30) << QVariantList{};
        QTest::newRow("power of two") << 5 << QSizeF(30, 20) << 0 << true << QSizeF() << 4 << QSizeF(32, 32)
                                      << QSizeF(128, 64) << QVariantList{4};
        // The 4 columns asked for are among the valid counts, so they are kept: 4 x 128 by 2 x 64
        // gives 512x128.
        QTest::newRow("power of two keeps valid columns")
            << 8 << QSizeF(100, 50) << 4 << true << QSizeF() << 4 << QSizeF(128, 64) << QSizeF(512, 128)
            << QVariantList{1, 2, 4, 8};
        // The custom 64x50 cell replaces the 40x30 frame size: 3 columns in a single row make
        // 192x50.
        QTest::newRow("custom cell") << 3 << QSizeF(40, 30) << 3 << false << QSizeF(64, 50) << 3 << QSizeF(64, 50)
                                     << QSizeF(192, 50) << QVariantList{};
        // Under power of two the custom 40x40 cell rounds up to 64x64; 5 frames in 4 columns need
        // 2 rows, so the canvas is 256x128.
        QTest::newRow("custom cell and power of two")
            << 5 << QSizeF(30, 20) << 0 << true << QSizeF(40, 40) << 4 << QSizeF(64, 64) << QSizeF(256, 128)
            << QVariantList{4};
    }

    void layout()
    {
        QFETCH(int, frames);
        QFETCH(QSizeF, frameSize);
        QFETCH(int, columns);
        QFETCH(bool, powerOfTwo);
        QFETCH(QSizeF, customCell);
        QFETCH(int, wantColumns);
        QFETCH(QSizeF, wantCell);
        QFETCH(QSizeF, wantCanvas);
        QFETCH(QVariantList, wantValid);
        ImageTileModel model;
        addSized(model, frames, frameSize.width(), frameSize.height());
        if (columns > 0)
            QVERIFY(model.setColumns(columns));
        if (customCell.isValid()) {
            model.setOverideLargestFrameSize(true);
            QVERIFY(model.updateCellWidth(customCell.width()));
            QVERIFY(model.updateCellHeight(customCell.height()));
        }
        if (powerOfTwo)
            QVERIFY(model.setPowerOfTwo(true));
        QCOMPARE(model.columns(), wantColumns);
        QCOMPARE(QSizeF(model.cellWidth(), model.cellHeight()), wantCell);
        QCOMPARE(model.canvasSize(), wantCanvas);
        QCOMPARE(model.validColumns(), wantValid);
        // The JSON form holds one entry per frame, whatever the layout.
        QCOMPARE(model.json().size(), frames);
    }

    // What the layout refuses, each with its reason.
    void refusals_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("errorTitle");
        QTest::newRow("no columns") << "columns 0" << false << "";
        // setColumns takes a double, so a fractional request reaches the model and is refused
        // there.
        QTest::newRow("a fraction of a column") << "columns 1.5" << false << "";
        // For 5 frames of 30x20 under power of two only 4 columns are valid, so 3 is refused, and
        // this is the only refusal in the table that reports an error.
        QTest::newRow("a column power of two cannot keep") << "p2 columns 3" << false
                                                           << "Invaild Column From Keep Power";
        // A custom cell of 29 is narrower than the 30-wide frames and is refused quietly, while 31
        // in the last row is accepted.
        QTest::newRow("a cell below the largest frame") << "custom 29" << false << "";
        QTest::newRow("no cell at all") << "custom 0" << false << "";
        QTest::newRow("a custom cell") << "custom 31" << true << "";
    }

    void refusals()
    {
        QFETCH(QString, request);
        QFETCH(bool, accepted);
        QFETCH(QString, errorTitle);
        ImageTileModel model;
        QSignalSpy errors(&model, &ImageTileModel::errorReported);
        addSized(model, 5, 30, 20);
        const QStringList words = request.split(QLatin1Char(' '));
        bool answer = false;
        if (words.first() == QLatin1String("columns")) {
            answer = model.setColumns(words.at(1).toDouble());
        } else if (words.first() == QLatin1String("p2")) {
            QVERIFY(model.setPowerOfTwo(true));
            answer = model.setColumns(words.at(2).toInt());
        } else {
            model.setOverideLargestFrameSize(true);
            answer = model.updateCellWidth(words.at(1).toDouble());
        }
        QCOMPARE(answer, accepted);
        QCOMPARE(errors.count(), errorTitle.isEmpty() ? 0 : 1);
        if (!errorTitle.isEmpty())
            QCOMPARE(errors.first().first().toMap().value(QStringLiteral("title")).toString(), errorTitle);
    }

    // Moves and raw removals keep the views' picture of the list right.
    void movesKeepTheViewsRight()
    {
        ImageTileModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        addSized(model, 5, 10, 10);
        const int first = model.frameAt(0).id;
        const std::shared_ptr<const std::vector<FrameRecord>> held = model.framesSnapshot();
        // Moves one frame from index 0 to 3; the snapshot taken beforehand must still show that
        // frame first.
        model.move(0, 3, 1);
        QCOMPARE(model.frameAt(3).id, first);
        QCOMPARE(held->front().id, first);
        model.move(3, 0, 1);
        QCOMPARE(model.frameAt(0).id, first);
        model.move(1, 3, 2);
        // Removes 2 frames starting at index 0, leaving 3 of the 5.
        model.remove(0, 2);
        QCOMPARE(model.count(), 3);
        model.move(0, 9, 1); // out of range: nothing moves
        QCOMPARE(model.count(), 3);
    }

    void clearingEmptiesAndKeepsIds()
    {
        ImageTileModel model;
        addSized(model, 4, 30, 20);
        QVERIFY(model.setColumns(2));
        model.setOverideLargestFrameSize(true);
        // The last id handed out; resetting the document must not rewind the counter, so the next
        // frame gets last + 1.
        const int last = model.iDNum();
        model.resetToDefaults();
        QCOMPARE(model.count(), 0);
        QCOMPARE(model.canvasSize(), QSizeF(0, 0));
        // After a reset, (-1, -1) is the size reported when no frame has been measured yet.
        QCOMPARE(model.largestFrameSize(), QSizeF(-1, -1));
        QVERIFY(!model.overideLargestFrameSize());
        addSized(model, 1, 30, 20);
        QCOMPARE(model.frameAt(0).id, last + 1);
    }

    // A project's form read back gives the same document, fingerprint and all.
    void documentFormRoundTrip()
    {
        ImageTileModel model;
        addSized(model, 6, 30, 20);
        QVERIFY(model.setColumns(3));
        model.setRects({2}, {QRectF(1, 2, 10, 12)}, QStringLiteral("imageTrimRect"));
        model.setOverideLargestFrameSize(true);
        QVERIFY(model.updateCellWidth(50));
        ImageTileModel copy;
        // Builds a second model from the first one's saved form; the snapshots must match,
        // including the trim, the 3 columns and the custom cell width.
        copy.loadDocumentForm(model.documentFormMap());
        QCOMPARE(snapshot(copy), snapshot(model));
        QCOMPARE(copy.fingerprint(), model.fingerprint());
        copy.setRects({0}, {QRectF(0, 0, 5, 5)}, QStringLiteral("imageTrimRect"));
        // Changing only a trim must change the fingerprint, so trim rects are part of what it
        // covers.
        QVERIFY(copy.fingerprint() != model.fingerprint());
    }
};

// Runs every private slot as a test, each *_data slot feeding rows to the slot of the same name,
// under a QCoreApplication so no display is needed.
QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
