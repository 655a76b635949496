// The names and command line of frame extraction: which files count as an
// animation's frames, how long their names may grow, and how ffmpeg is told
// where to read and write.
#include "services/frameextraction.h"
#include "shared/testutils.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Cellwright;

class TestFrameExtraction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framesAreMatchedByExactName()
    {
        QTemporaryDir folder;
        const QString stem = QStringLiteral("star[1]?.gif");
        const QStringList present{
            "star[1]?.gif-frame002.png", "star[1]?.gif-frame1000.png", "star[1]?.gif-frame001.png",
            // Names a wildcard reading of the stem would take, and near misses.
            "star1x.gif-frame003.png", "star[1]?.gif-frame01a.png", "star[1]?.gif-frame.png",
            "star[1]?.gif-frame004.jpg", "xstar[1]?.gif-frame005.png", "star[1]?.gif-frame006.png.part"};
        for (const QString& name : present)
            QVERIFY(Test::writeFile(folder.filePath(name), "frame"));
        QCOMPARE(FrameExtraction::framesIn(folder.path(), stem),
                 (QStringList{"star[1]?.gif-frame001.png", "star[1]?.gif-frame002.png", "star[1]?.gif-frame1000.png"}));
    }

    void stemsKeepFrameNamesWithinTheNameLimit_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("stem");
        QTest::newRow("short name unchanged") << "walk.gif" << "walk.gif";
        QTest::newRow("235 bytes unchanged") << QString(231, 'a') + ".gif" << QString(231, 'a') + ".gif";
        QTest::newRow("250 characters") << QString(246, 'a') + ".gif" << QString(235, 'a');
        // Two bytes each in UTF-8: cut between characters, within 235 bytes.
        QTest::newRow("accented") << QString(200, QChar(0xe9)) << QString(117, QChar(0xe9));
        // Four bytes each, two UTF-16 units: never half a character.
        QTest::newRow("emoji") << QString::fromUtf8("\xf0\x9f\x98\x80").repeated(70)
                               << QString::fromUtf8("\xf0\x9f\x98\x80").repeated(58);
    }

    void stemsKeepFrameNamesWithinTheNameLimit()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, stem);
        QCOMPARE(FrameExtraction::frameStem(fileName), stem);
        QVERIFY((stem + QStringLiteral("-frame1234567890.png")).toUtf8().size() <= 255);
    }

    void commandLine_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("inputArgument");
        QTest::addColumn<QString>("outputArgument");
        QTest::newRow("plain") << "/in/walk.gif" << "/tmp/f" << "walk.gif"
                               << "/in/walk.gif" << "/tmp/f/walk.gif-frame%03d.png";
        // A name that starts with "-" is never read as an option.
        QTest::newRow("leading dash") << "-walk.gif" << "/tmp/f" << "-walk.gif"
                                      << QDir::current().absoluteFilePath("-walk.gif")
                                      << "/tmp/f/-walk.gif-frame%03d.png";
        // Only the frame number is a pattern in the output.
        QTest::newRow("percent signs") << "/in/100%d.gif" << "/tmp/50%" << "100%d.gif"
                                       << "/in/100%d.gif" << "/tmp/50%%/100%%d.gif-frame%03d.png";
    }

    void commandLine()
    {
        QFETCH(QString, input);
        QFETCH(QString, folder);
        QFETCH(QString, stem);
        QFETCH(QString, inputArgument);
        QFETCH(QString, outputArgument);
        const QStringList arguments = FrameExtraction::arguments(input, QStringLiteral("gif"), folder, stem, 501);
        QCOMPARE(arguments,
                 (QStringList{"-hide_banner", "-loglevel", "level+info", "-nostdin", "-protocol_whitelist", "file",
                              "-f", "gif", "-i", inputArgument, "-fps_mode", "passthrough", "-frames:v", "501", "-f",
                              "image2", outputArgument,
                              // The packets' times, listed on the standard output.
                              "-frames:v", "533", "-an", "-sn", "-dn", "-c:v", "copy", "-f", "framecrc", "-"}));
    }

    // How long each frame shows, from ffmpeg's listing of the packets.
    void durations_data()
    {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QVector<int>>("durations");
        const QByteArray gif = "#software: Lavf59.27.100\n#tb 0: 1/100\n#media_type 0: video\n#codec_id 0: gif\n"
                               "#dimensions 0: 16x16\n#sar 0: 64/64\n"
                               "0,          0,          0,        8,      850, 0xd2c68f79\n"
                               "0,          8,          8,        8,       72, 0x274511c3, F=0x0\n"
                               "0,         16,         16,       20,       50, 0xfc9b0d2a, F=0x0\n";
        QTest::newRow("GIF") << gif << 3 << QVector<int>{80, 80, 200};
        QTest::newRow("first frames of more") << gif << 2 << QVector<int>{80, 80};
        QTest::newRow("more frames than listed") << gif << 4 << QVector<int>{80, 80, 200, 0};
        QTest::newRow("a lone frame") << gif << 1 << QVector<int>{0};
        QTest::newRow("no listing") << QByteArray() << 2 << QVector<int>{0, 0};
        QTest::newRow("no time base") << gif.mid(gif.indexOf("0, ")) << 3 << QVector<int>{0, 0, 0};
        QTest::newRow("cut short") << gif.left(gif.size() - 50) << 3 << QVector<int>{80, 80, 0};
        // Stored in another order than shown: each frame lasts until the next
        // one shown, and the starts are rounded, not the durations.
        QTest::newRow("24 a second, reordered")
            << QByteArray("#tb 0: 1/12288\n0, -1024, 0, 512, 1491, 0x1\n0, -512, 2048, 512, 63, 0x2\n"
                          "0, 0, 1024, 512, 14, 0x3\n0, 512, 512, 512, 14, 0x4\n0, 1024, 1536, 512, 14, 0x5\n")
            << 5 << QVector<int>{42, 41, 42, 42, 41};
        // Packets without a time count for their own durations, in the order stored.
        QTest::newRow("packets without times")
            << QByteArray("#tb 0: 1/90000\n0, -3600, 0, 3600, 1803, 0x1, S=1, 40\n"
                          "0, 0, -9223372036854775808, 3600, 918, 0x2, F=0x0\n0, 3600, 3600, 3600, 76, 0x3\n")
            << 3 << QVector<int>{40, 40, 40};
        QTest::newRow("longer than a movie keeps")
            << QByteArray("#tb 0: 1/1\n0, 0, 0, 100, 1, 0x1\n0, 100, 100, 1, 1, 0x2\n") << 2
            << QVector<int>{65535, 1000};
    }

    void durations()
    {
        QFETCH(QByteArray, listing);
        QFETCH(int, frames);
        QFETCH(QVector<int>, durations);
        const std::vector<int> found = FrameExtraction::durationsOf(listing, frames);
        QCOMPARE(QVector<int>(found.begin(), found.end()), durations);
    }
};

QTEST_GUILESS_MAIN(TestFrameExtraction)
#include "tst_frameextraction.moc"
