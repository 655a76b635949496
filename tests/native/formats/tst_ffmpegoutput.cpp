// What the program makes of ffmpeg's level-tagged output: the progress text
// a person reads, and the reason for a failure in ffmpeg's own words.
#include "formats/ffmpegoutput.h"

#include <QTest>

using namespace Cellwright;

class TestFfmpegOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs raw ffmpeg output with the reason expected from it. As the rows show, only
    // lines tagged [error] or [fatal] count, and the level tag and any "[component @ address]"
    // prefix in front of it are dropped from the text.
    void reason_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("reason");
        QTest::newRow("damaged input") << "[info] Input #0, mov, from 'a.mp4':\n"
                                          "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x56127b63e8c0] [error] moov atom not found\n"
                                          "[error] /in/a.mp4: Invalid data found when processing input\n"
                                       << "moov atom not found\n/in/a.mp4: Invalid data found when processing input";
        // The progress line ends in a carriage return rather than a newline, yet the error line
        // after it must still be found as a line of its own.
        QTest::newRow("encoder refuses, progress between")
            << "[info] frame=    1 fps=0.0 q=0.0 size=       0kB\r"
               "[libx264 @ 0x5583254f7b80] [error] width not divisible by 2 (15x15)\n"
               "[info] Conversion failed!\n"
            << "width not divisible by 2 (15x15)";
        // Wherever the hidden temporary path (the second argument of reason) appears, it is
        // swapped for the user's path (the third argument).
        QTest::newRow("the hidden output named as the user's file")
            << "[error] Error writing trailer of /out/.cellwright-42-0123456789abcdef.mp4: No space left on device\n"
               "[fatal] Error closing file /out/.cellwright-42-0123456789abcdef.mp4: No space left on device\n"
            << "Error writing trailer of /out/clip.mp4: No space left on device\n"
               "Error closing file /out/clip.mp4: No space left on device";
        // Identical lines collapse into one, so three reports of the same error read as a single
        // reason.
        QTest::newRow("each line once") << "[error] Broken pipe\n[error] Broken pipe\n[error] Broken pipe\n"
                                        << "Broken pipe";
        // Warnings and info lines alone give an empty reason.
        QTest::newRow("warnings and chatter are no reason") << "[warning] deprecated pixel format used\n"
                                                               "[info] Stream mapping:\n"
                                                            << "";
        // Two hundred repetitions of "word " make 1000 characters. The expected reason keeps 120
        // whole words (599 characters once trimmed) and then appends " …", so the cut never splits
        // a word.
        QTest::newRow("a long reason is cut between words")
            << "[error] " + QStringLiteral("word ").repeated(200) << QStringLiteral("word ").repeated(120).trimmed() + " …";
    }

    void reason()
    {
        QFETCH(QString, output);
        QFETCH(QString, reason);
        // Every row uses the same temporary and final paths, so only the row that names the hidden
        // output exercises the substitution.
        QCOMPARE(FfmpegOutput::reason(output, QStringLiteral("/out/.cellwright-42-0123456789abcdef.mp4"),
                                      QStringLiteral("/out/clip.mp4")),
                 reason);
    }

    void failureWithoutWords()
    {
        // With no error line in the output, the text falls back to the exit code when the second
        // argument is false, and to "stopped unexpectedly" when it is true.
        QCOMPARE(FfmpegOutput::failure(QString(), false, 187), QStringLiteral("ffmpeg stopped with exit code 187"));
        QCOMPARE(FfmpegOutput::failure(QStringLiteral("[info] frame=1\r"), true, 0),
                 QStringLiteral("ffmpeg stopped unexpectedly"));
        // An error line in the output gives its own words even when the second argument is true.
        QCOMPARE(FfmpegOutput::failure(QStringLiteral("[error] Broken pipe\n"), true, 0), QStringLiteral("Broken pipe"));
    }

    void readableOutputHasNoTags()
    {
        // A level tag is removed both at a line start and after a component prefix. The prefix
        // itself and the \r and \n line ends stay as they were.
        QCOMPARE(FfmpegOutput::readable(QStringLiteral("[info] frame=    3 fps=0.0\r[libx264 @ 0x1] [error] bad\n")),
                 QStringLiteral("frame=    3 fps=0.0\r[libx264 @ 0x1] bad\n"));
    }
};

QTEST_GUILESS_MAIN(TestFfmpegOutput)
#include "tst_ffmpegoutput.moc"
