/*
 * Checks ProgressLog, a list model fed text in pieces: each row is one line read through LineRole,
 * text() returns all the text kept, and a maximum line count drops the oldest rows. Each case
 * feeds the pieces through append and the joined text through setText, and both must give the same
 * rows. textChanged is counted once for each non-empty piece.
 */
#include "services/progresslog.h"

#include <QSignalSpy>
#include <QTest>

using Cellwright::ProgressLog;

namespace {

// Reads every row's LineRole value in row order, so the comparisons see each line without its
// newline.
QStringList rows(const ProgressLog& log)
{
    QStringList lines;
    for (int row = 0; row < log.rowCount(); ++row)
        lines << log.data(log.index(row), ProgressLog::LineRole).toString();
    return lines;
}

} // namespace

class TestProgressLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Text added in pieces gives the lines and the text of it added at once.
    void piecesMakeTheLines_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("whole lines") << QStringList{"one\n", "two\n"} << QStringList{"one", "two"};
        QTest::newRow("a line in two pieces") << QStringList{"on", "e\ntwo\n"} << QStringList{"one", "two"};
        // A line left open at the end still counts as a row: "one\ntw" then "o" gives the rows one
        // and two.
        QTest::newRow("an open line at the end") << QStringList{"one\ntw", "o"} << QStringList{"one", "two"};
        QTest::newRow("a piece that only ends a line") << QStringList{"one", "\n", "two"}
                                                        << QStringList{"one", "two"};
        // Each newline closes a line, so two leading newlines give two empty rows before x.
        QTest::newRow("empty lines") << QStringList{"\n\n", "x\n"} << QStringList{"", "", "x"};
        QTest::newRow("empty pieces") << QStringList{"", "a", "", "\n"} << QStringList{"a"};
    }
    void piecesMakeTheLines()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, lines);
        ProgressLog log;
        // The spy watches only the piecewise log; the setText call on atOnce further down is on
        // another object and is not counted.
        QSignalSpy changes(&log, &ProgressLog::textChanged);
        for (const QString& piece : pieces)
            log.append(piece);
        QCOMPARE(rows(log), lines);
        QCOMPARE(log.count(), lines.size());
        QCOMPARE(log.text(), pieces.join(QString()));

        ProgressLog atOnce;
        atOnce.setText(pieces.join(QString()));
        QCOMPARE(rows(atOnce), lines);
        // Only non-empty pieces emit textChanged: in the "empty pieces" row, four appends give two
        // signals.
        QCOMPARE(changes.count(), int(std::count_if(pieces.begin(), pieces.end(),
                                                    [](const QString& piece) { return !piece.isEmpty(); })));
    }

    // Assigning replaces what the log held, open line included.
    void assigningReplaces()
    {
        ProgressLog log;
        log.append(QStringLiteral("old\nopen"));
        // The open line "open" goes too, so "next" below starts a fresh row instead of joining it.
        log.setText(QStringLiteral("new\n"));
        QCOMPARE(rows(log), QStringList{"new"});
        log.append(QStringLiteral("next"));
        QCOMPARE(rows(log), (QStringList{"new", "next"}));
        // text() keeps the newline after "new" but adds none after the still-open "next".
        QCOMPARE(log.text(), QStringLiteral("new\nnext"));
        log.setText(QString());
        QCOMPARE(log.rowCount(), 0);
        QCOMPARE(log.text(), QString());
    }

    // Past the most lines, the oldest go, whether added or already there.
    void theOldestGiveWay()
    {
        ProgressLog log;
        log.setMaximumLines(3);
        for (int line = 0; line < 5; ++line)
            log.append(QStringLiteral("line %1\n").arg(line));
        QCOMPARE(rows(log), (QStringList{"line 2", "line 3", "line 4"}));
        QCOMPARE(log.text(), QStringLiteral("line 2\nline 3\nline 4\n"));
        // Lowering the limit trims the rows already held straight away, not only on the next
        // append.
        log.setMaximumLines(1);
        QCOMPARE(rows(log), QStringList{"line 4"});
        log.append(QStringLiteral("a\nb\nc"));
        // A single append can overflow by itself: a, b and c arrive together and only c stays,
        // even though it is still open.
        QCOMPARE(rows(log), QStringList{"c"});
    }
};

QTEST_GUILESS_MAIN(TestProgressLog)
#include "tst_progresslog.moc"
