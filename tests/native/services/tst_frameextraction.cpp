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
        QCOMPARE(arguments, (QStringList{"-hide_banner", "-loglevel", "level+info", "-nostdin", "-protocol_whitelist",
                                         "file", "-f", "gif", "-i", inputArgument, "-fps_mode", "passthrough",
                                         "-frames:v", "501", "-f", "image2", outputArgument}));
    }
};

QTEST_GUILESS_MAIN(TestFrameExtraction)
#include "tst_frameextraction.moc"
