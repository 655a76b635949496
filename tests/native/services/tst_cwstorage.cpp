// Paths, temporary storage, random names and writability probes of the service object.
#include "services/cw.h"
#include "shared/testutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Cellwright::V1::CW;

using Cellwright::Test::readFile;

namespace {
// Wraps the shared helper so a failed write is recorded through QVERIFY. QVERIFY returns only from
// this void helper, so the calling test keeps running after a failed write but is already marked
// as failed.
void writeFile(const QString& path, const QByteArray& content)
{
    QVERIFY(Cellwright::Test::writeFile(path, content));
}
} // namespace

// Every slot uses the one object from CW::getInstance(), so its main temporary folder and the
// copies made in it carry over from one test to the next. QtTest runs the slots in the order they
// are declared, and each name_data slot feeds rows to the slot of the same name.
class TestCWStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paths()
    {
        CW* cw = CW::getInstance();
        // The binary path is the application folder with a trailing slash, so a relative name such
        // as "help/index.html" joins onto it without a separator, as the resources URL check below
        // relies on.
        QCOMPARE(cw->getBinaryPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/"));
        QCOMPARE(cw->getResourcesPath(), cw->getBinaryPath());
        QVERIFY(cw->getUserHomePath().endsWith(QLatin1Char('/')));
        QCOMPARE(cw->getUserHomePath(), QDir::homePath() + QStringLiteral("/"));
        QCOMPARE(cw->getResourcesUrl(QStringLiteral("help/index.html")),
                 QUrl::fromLocalFile(cw->getBinaryPath() + QStringLiteral("help/index.html")));
        // A space and a '#' both mean something inside a URL, so the round trip gives back the
        // same native path only if they are encoded on the way in and decoded on the way out.
        const QString spaced = QStringLiteral("/tmp/a folder/b#c.png");
        QCOMPARE(cw->urlToNativePath(cw->nativePathToUrl(spaced)), spaced);
    }

    void randomString_data()
    {
        // max is the requested length and length the expected one: requests up to 62 are met,
        // while 100 and -1 both come back as 62, the size of the alphabet below.
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("length");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("16") << 16 << 16;
        QTest::newRow("62") << 62 << 62;
        QTest::newRow("100") << 100 << 62;
        QTest::newRow("-1") << -1 << 62;
    }

    void randomString()
    {
        QFETCH(int, max);
        QFETCH(int, length);
        const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        const QString result = CW::getInstance()->randomString(max);
        QCOMPARE(result.size(), length);
        QSet<QChar> distinct;
        for (QChar c : result) {
            // Each character must come from the 62 digits and letters, and the distinct count must
            // equal the length, so characters are drawn without repeats and no string can be
            // longer than 62.
            QVERIFY(alphabet.contains(c));
            distinct.insert(c);
        }
        QCOMPARE(distinct.size(), length); // never repeats a character
    }

    void randomStringDiffersBetweenCalls()
    {
        QSet<QString> seen;
        // Twenty strings of 16 characters must not all be equal; output that ignored randomness
        // would leave a single entry in the set.
        for (int i = 0; i < 20; ++i)
            seen.insert(CW::getInstance()->randomString(16));
        QVERIFY(seen.size() > 1);
    }

    void canWriteToFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("writable");
        // The test itself replaces "<temp>" with the path of a fresh temporary folder, and passes
        // the empty row on as an empty QUrl.
        QTest::newRow("temporary folder") << QStringLiteral("<temp>") << true;
        QTest::newRow("missing folder") << QStringLiteral("<temp>/does/not/exist") << false;
        // /proc refuses new files even to root, unlike a chmod'ed folder.
        QTest::newRow("read-only folder") << QStringLiteral("/proc") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void canWriteToFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, writable);
        // A fresh folder per row; it must still be empty after the probe, so canWriteToFolder
        // removes whatever it writes and, in the missing-folder row, creates none of the folders
        // on the way.
        QTemporaryDir temp;
        folder.replace(QStringLiteral("<temp>"), temp.path());
        QCOMPARE(CW::getInstance()->canWriteToFolder(folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder)),
                 writable);
        QVERIFY(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void canWriteToChmodReadOnlyFolder()
    {
        QTemporaryDir temp;
        // The owner may read and enter the folder but not write to it. Whether a new file can
        // still be made depends on the user running the test, so the expected answer comes from
        // trying to create one directly.
        QVERIFY(QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(temp.path() + QStringLiteral("/x"));
        const bool rootIgnoresPermissions = probe.open(QIODevice::WriteOnly);
        if (rootIgnoresPermissions)
            probe.remove();
        QCOMPARE(CW::getInstance()->canWriteToFolder(QUrl::fromLocalFile(temp.path())), rootIgnoresPermissions);
        // Write access is restored so that QTemporaryDir can delete the folder when it goes out of
        // scope.
        QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void isTempDirectory_data()
    {
        const QString temp = QStandardPaths::standardLocations(QStandardPaths::TempLocation).first();
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("inside");
        QTest::newRow("under temp") << QUrl::fromLocalFile(temp + QStringLiteral("/x/walk.gif")) << true;
        QTest::newRow("main temp folder")
            << QUrl::fromLocalFile(CW::getInstance()->getMainTempDirectory() + QStringLiteral("/f.png")) << true;
        QTest::newRow("sibling by prefix") << QUrl::fromLocalFile(temp + QStringLiteral("-other/f.png")) << true;
        // Built from the string form, so the URL holds a percent-encoded space; the check must
        // still find a path under the temporary folder.
        QTest::newRow("encoded space") << QUrl(QUrl::fromLocalFile(temp + QStringLiteral("/a b.png")).toString())
                                       << true;
        QTest::newRow("home") << QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/f.png")) << false;
    }

    void isTempDirectory()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, inside);
        QCOMPARE(CW::getInstance()->isTempDirectory(url), inside);
    }

    void replaceRewritesOnlyTemporaryFiles()
    {
        CW* cw = CW::getInstance();
        const QString main = cw->getMainTempDirectory();
        QVERIFY(!main.isEmpty());
        QTemporaryDir source; // under TMPDIR, a temporary location
        const QString tempFile = source.filePath(QStringLiteral("frame 1.png"));
        writeFile(tempFile, "first");
        const QString homeFile = QDir::homePath() + QStringLiteral("/kept.png");
        writeFile(homeFile, "home");

        // The URLs go in as strings inside QVariants and are rewritten in place; the second one
        // points into the home folder and must come back unchanged.
        QList<QVariant> urls{QUrl::fromLocalFile(tempFile).toString(), QUrl::fromLocalFile(homeFile).toString()};
        cw->replaceWithMainTempDirectory(urls);

        QCOMPARE(urls.at(1).toString(), QUrl::fromLocalFile(homeFile).toString());
        const QUrl rewritten(urls.at(0).toString());
        QCOMPARE(rewritten.scheme(), QStringLiteral("file"));
        // The copy sits directly in the main temporary folder and holds the imported bytes.
        QCOMPARE(QFileInfo(rewritten.toLocalFile()).absolutePath(), main);
        QCOMPARE(readFile(rewritten.toLocalFile()), QByteArray("first"));

        // Messages about the copy name the file the user imported.
        QCOMPARE(cw->fileNameForUser(rewritten), QDir::toNativeSeparators(tempFile));

        // The source folder may go away; the copy stays for the whole run.
        source.remove();
        QCOMPARE(readFile(rewritten.toLocalFile()), QByteArray("first"));
    }

    // A taken name never stands for other content: an edited file of the same
    // name gets its own copy, an identical one reuses the earlier copy.
    void replaceKeepsDifferentContentApart()
    {
        CW* cw = CW::getInstance();
        QTemporaryDir first, second, third;
        writeFile(first.filePath(QStringLiteral("walk.gif")), "version one");
        writeFile(second.filePath(QStringLiteral("walk.gif")), "version two");
        writeFile(third.filePath(QStringLiteral("walk.gif")), "version one");

        QList<QVariant> urls{QUrl::fromLocalFile(first.filePath(QStringLiteral("walk.gif"))).toString(),
                             QUrl::fromLocalFile(second.filePath(QStringLiteral("walk.gif"))).toString(),
                             QUrl::fromLocalFile(third.filePath(QStringLiteral("walk.gif"))).toString()};
        cw->replaceWithMainTempDirectory(urls);

        const QString one = QUrl(urls.at(0).toString()).toLocalFile();
        const QString two = QUrl(urls.at(1).toString()).toLocalFile();
        const QString three = QUrl(urls.at(2).toString()).toLocalFile();
        QVERIFY(one != two);
        QCOMPARE(readFile(one), QByteArray("version one"));
        QCOMPARE(readFile(two), QByteArray("version two"));
        QCOMPARE(three, one);
        // The second copy cannot take the first one's name, yet it still ends in ".gif", so the
        // renaming keeps the extension.
        QVERIFY(QFileInfo(two).fileName().endsWith(QStringLiteral(".gif")));
    }

    // A URL whose file does not exist is left exactly as given, neither replaced nor dropped.
    void replaceLeavesMissingFilesAlone()
    {
        QTemporaryDir source;
        const QString missing = QUrl::fromLocalFile(source.filePath(QStringLiteral("gone.png"))).toString();
        QList<QVariant> urls{missing};
        CW::getInstance()->replaceWithMainTempDirectory(urls);
        QCOMPARE(urls.first().toString(), missing);
    }
};

// The GUI-less main still creates a QCoreApplication, which applicationDirPath in the paths test
// needs.
QTEST_GUILESS_MAIN(TestCWStorage)
#include "tst_cwstorage.moc"
