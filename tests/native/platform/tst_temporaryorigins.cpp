// How messages name the program's temporary copies of frames and files: as
// what the user imported, never by the program's temporary folder.
#include "platform/ownedtemporaries.h"
#include "platform/temporaryorigins.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Cellwright;

class TestTemporaryOrigins : public QObject
{
    Q_OBJECT

    // One of the program's temporary folders, as an import makes them.
    QTemporaryDir mProgramFolder{OwnedTemporaries::locationTemplate()};
    // A folder of the user's, outside the program's.
    QTemporaryDir mUserFolder{QDir::tempPath() + QStringLiteral("/users-XXXXXX")};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mProgramFolder.isValid());
        QVERIFY(mUserFolder.isValid());
    }

    void nameForUser_data()
    {
        QTest::addColumn<QString>("path"); // "program/" and "user/" stand for the two folders
        QTest::addColumn<QString>("rememberedFrameOf");
        QTest::addColumn<QString>("rememberedCopyOf");
        QTest::addColumn<QString>("expected");
        const QString none;
        QTest::newRow("the user's own file") << "user/still.png" << none << none << "user/still.png";
        QTest::newRow("extracted frame") << "program/walk.gif-frame003.png"
                                         << "/home/ann/walk.gif" << none << "frame 3 of /home/ann/walk.gif";
        QTest::newRow("copy of a user's still") << "program/still.png" << none << "user/still.png"
                                                << "user/still.png";
        QTest::newRow("copy of an extracted frame")
            << "program/copy/walk.gif-frame007.png" << none << "program/walk.gif-frame007.png"
            << "frame 7 of /home/ann/walk.gif";
        QTest::newRow("frame of another run")
            << "program/run.webm-frame012.png" << none << none << "frame 12 of run.webm";
        QTest::newRow("other file of another run") << "program/fake.png" << none << none << "fake.png";
        QTest::newRow("copied onto itself") << "program/self.png" << none << "program/self.png"
                                            << "self.png";
        QTest::newRow("path spelled another way")
            << "program/./x/../walk.gif-frame007.png" << none << none << "frame 7 of /home/ann/walk.gif";
    }

    void nameForUser()
    {
        QFETCH(QString, path);
        QFETCH(QString, rememberedFrameOf);
        QFETCH(QString, rememberedCopyOf);
        QFETCH(QString, expected);
        const auto place = [this](QString text) {
            return text.replace(QStringLiteral("program/"), mProgramFolder.path() + QStringLiteral("/"))
                .replace(QStringLiteral("user/"), mUserFolder.path() + QStringLiteral("/"));
        };
        // The copy chain starts at an extracted frame the import remembered.
        TemporaryOrigins::rememberFrame(place(QStringLiteral("program/walk.gif-frame007.png")),
                                        QStringLiteral("/home/ann/walk.gif"), 7);
        if (!rememberedFrameOf.isEmpty())
            TemporaryOrigins::rememberFrame(place(path), rememberedFrameOf, 3);
        if (!rememberedCopyOf.isEmpty())
            TemporaryOrigins::rememberCopy(place(path), place(rememberedCopyOf));

        QCOMPARE(TemporaryOrigins::nameForUser(place(path)), QDir::toNativeSeparators(place(expected)));
    }

    void temporaryCopies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("temporary");
        QTest::newRow("in the program's folder") << mProgramFolder.filePath(QStringLiteral("a/b.png")) << true;
        QTest::newRow("the program's folder itself") << mProgramFolder.path() << false;
        QTest::newRow("in the user's folder") << mUserFolder.filePath(QStringLiteral("b.png")) << false;
        QTest::newRow("beside the temporary folder") << QDir::tempPath() + QStringLiteral("/b.png") << false;
        QTest::newRow("elsewhere") << QStringLiteral("/home/ann/b.png") << false;
    }

    void temporaryCopies()
    {
        QFETCH(QString, path);
        QFETCH(bool, temporary);
        QCOMPARE(TemporaryOrigins::isTemporaryCopy(path), temporary);
    }
};

QTEST_GUILESS_MAIN(TestTemporaryOrigins)
#include "tst_temporaryorigins.moc"
