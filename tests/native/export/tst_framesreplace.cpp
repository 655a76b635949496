// A frames export into a folder that has files of its files' names already:
// the question the window asks first, and what the export then replaces.
#include "core/keys.h"
#include "export/imageutil.h"
#include "exportfixtures.h"
#include "services/cw.h"
#include "shared/testutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace Cellwright;
using namespace Cellwright::ExportTest;
using Cellwright::V1::CW;

// Tests for a frames export into a folder that already holds files under the names the export
// writes, checked both through the export itself and through the CW query the window asks first;
// mScratch is shared by every test, and initTestCase fills it with ten solid frame sources.
class TestFramesReplace : public QObject
{
    Q_OBJECT

    ExportScratch mScratch;

    // Each call hands out its own folder from the scratch area, and the tests rely on it starting
    // empty: written(folder) is compared against exact name lists.
    QString freshFolder() { return mScratch.freshFolder(); }
    // Frames drawn from the sources initTestCase wrote, so count should stay at or below the ten
    // written there.
    QVariantList solidFrames(int count) const { return ExportTest::solidFrames(mScratch, count); }
    static QStringList written(const QString& folder) { return filesIn(folder); }

    // Three frames into `folder`, with the window's answer to "Replace existing files?".
    QVariantMap threeFramesAnswering(const QString& folder, const QVariant& answer) const
    {
        // Three 8x8 frames over the range 0 to 2, so the names at stake are Frame0.png, Frame1.png
        // and Frame2.png.
        QVariantMap record = framesRecord(solidFrames(3), QSizeF(8, 8), 0, 2, folder);
        // The answer goes in unchanged, so rows can pass a bool, the text "true" or an empty
        // string and see how each is read.
        record.insert(replaceExistingFilesKey, answer);
        return record;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mScratch.isValid());
        // Ten sources cover the largest request in this class, solidFrames(10) in
        // existingFrameFilesNamesWhatIsInTheWay.
        QVERIFY(writeSolidFrameSources(mScratch, 10));
    }

    // With no replace answer in the record at all, one clash must stop the whole export and leave
    // the clashing file as it was.
    void existingFilesAreNeverReplaced()
    {
        const QString folder = freshFolder();
        const QString kept = folder + QStringLiteral("/Frame1.png");
        QVERIFY(Test::writeFile(kept, "the user's own file"));
        // Errors are posted through the CW singleton rather than the exporter, so the spy watches
        // CW.
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        // The checks run right after this call, so the test relies on processAsFiles doing its
        // work and posting its error before it returns.
        exporter.processAsFiles(framesRecord(solidFrames(3), QSizeF(8, 8), 0, 2, folder));

        const QList<QVariantMap> records = errorRecords(errors);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().value(QStringLiteral("title")).toString(), QStringLiteral("Export Frames"));
        QVERIFY(records.first().value(QStringLiteral("description")).toString().contains(QStringLiteral("Frame1.png")));
        // Frame0.png and Frame2.png are absent too: the refusal comes before any frame is written,
        // not only at the frame that clashes.
        QCOMPARE(written(folder), QStringList{QStringLiteral("Frame1.png")});
        QCOMPARE(Test::readFile(kept), QByteArray("the user's own file"));
    }

    // Both the bool and its text form must count as a yes.
    void confirmedExportReplacesExistingFiles_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("true as text") << QVariant(QStringLiteral("true"));
    }

    void confirmedExportReplacesExistingFiles()
    {
        // The same export a second time, after the user agreed to replace.
        QFETCH(QVariant, answer);
        const QString folder = freshFolder();
        QVERIFY(Test::writeFile(folder + QStringLiteral("/Frame0.png"), "an earlier export"));
        QVERIFY(Test::writeFile(folder + QStringLiteral("/Frame2.png"), "an earlier export"));
        // Frame3.png lies outside the range 0 to 2, so replacing is allowed but this file must not
        // be touched.
        QVERIFY(Test::writeFile(folder + QStringLiteral("/Frame3.png"), "not in the range"));
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        QSignalSpy finished(&exporter, &ImageUtil::exportFinished);
        exporter.processAsFiles(threeFramesAnswering(folder, answer));

        QCOMPARE(errors.count(), 0);
        // Exactly one finish announcement, giving the folder and 3 files, and no error.
        QCOMPARE(announcements(finished), QList<QVariantMap>{summary(QStringLiteral("frames"), folder, 3)});
        QCOMPARE(written(folder), (QStringList{QStringLiteral("Frame0.png"), QStringLiteral("Frame1.png"),
                                               QStringLiteral("Frame2.png"), QStringLiteral("Frame3.png")}));
        // Each frame is solid, so the centre pixel (4, 4) of an 8x8 picture shows whether frame n
        // was written from its own source.
        for (int n = 0; n < 3; ++n)
            QCOMPARE(decodeWritten(folder + QStringLiteral("/Frame%1.png").arg(n)).pixelColor(4, 4), frameColour(n));
        QCOMPARE(Test::readFile(folder + QStringLiteral("/Frame3.png")), QByteArray("not in the range"));
    }

    // False and an empty string must both be read as a no, leaving the same refusal as having no
    // answer.
    void answerNoKeepsTheRefusal_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("empty text") << QVariant(QString());
    }

    void answerNoKeepsTheRefusal()
    {
        QFETCH(QVariant, answer);
        const QString folder = freshFolder();
        QVERIFY(Test::writeFile(folder + QStringLiteral("/Frame1.png"), "the user's own file"));
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        exporter.processAsFiles(threeFramesAnswering(folder, answer));

        // The one error is the refusal, and the folder still holds only the user's file.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(written(folder), QStringList{QStringLiteral("Frame1.png")});
        QCOMPARE(Test::readFile(folder + QStringLiteral("/Frame1.png")), QByteArray("the user's own file"));
    }

    // Frames exported into the folder their own pictures lie in, under the
    // names the export writes, in reverse order: every frame is written from
    // its picture as it was, not from a file an earlier frame replaced.
    void framesWrittenOverTheirOwnPictures()
    {
        // The hue i * 7 % 360 differs for every i below 360, so no two of the 200 colours match;
        // for example i = 0 gives (0, 100, 100) and i = 199 gives (313, 149, 199).
        constexpr int count = 200;
        const auto colour = [](int i) { return QColor::fromHsv(i * 7 % 360, 100 + i % 150, 100 + i / 2); };
        const QString folder = freshFolder();
        QVariantList frames;
        for (int i = 0; i < count; ++i) {
            const QString picture = folder + QStringLiteral("/Frame%1.png").arg(i);
            QVERIFY(writeSolidPng(picture, QSize(4, 4), colour(i)));
            // Prepending reverses the list, so frame k comes from picture Frame(199 - k); writing
            // Frame0.png from Frame199.png would spoil Frame0.png, the source of the last frame,
            // unless every picture is read as it was before anything is replaced.
            frames.prepend(wholeFrame(picture, QSize(4, 4)));
        }
        // The range 0 to count - 1 takes all 200 frames.
        QVariantMap record = framesRecord(frames, QSizeF(4, 4), 0, count - 1, folder);
        record.insert(replaceExistingFilesKey, true);
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        exporter.processAsFiles(record);

        // Comparing against an empty list prints any error records that appear, where a count
        // check would not.
        QCOMPARE(errorRecords(errors), QList<QVariantMap>());
        QCOMPARE(written(folder).size(), count);
        // Output i must carry the colour of picture count - 1 - i: Frame0.png gets colour(199),
        // and Frame199.png gets colour(0).
        for (int i = 0; i < count; ++i)
            QCOMPARE(QColor(decodeWritten(folder + QStringLiteral("/Frame%1.png").arg(i)).pixel(1, 1)).name(),
                     colour(count - 1 - i).name());
    }

    // A folder is refused whether or not the user agreed to replace, and the three link kinds are
    // refused even with agreement.
    void foldersAndLinksAreNeverReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("replace");
        QTest::newRow("folder, replacing") << "folder" << true;
        QTest::newRow("folder, not replacing") << "folder" << false;
        QTest::newRow("link to a file elsewhere") << "link to file" << true;
        QTest::newRow("link to a folder") << "link to folder" << true;
        QTest::newRow("link that leads nowhere") << "dangling link" << true;
    }

    void foldersAndLinksAreNeverReplaced()
    {
        QFETCH(QString, kind);
        QFETCH(bool, replace);
        const QString folder = freshFolder();
        const QString elsewhere = freshFolder();
        const QString target = elsewhere + QStringLiteral("/precious.png");
        QVERIFY(Test::writeFile(target, "the user's own file"));
        // The obstacle sits at Frame1.png, in the middle of the range, so Frame0.png comes before
        // it in writing order.
        const QString inTheWay = folder + QStringLiteral("/Frame1.png");
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(inTheWay + QStringLiteral("/inside")));
        else if (kind == QLatin1String("link to file"))
            QVERIFY(QFile::link(target, inTheWay));
        else if (kind == QLatin1String("link to folder"))
            QVERIFY(QFile::link(elsewhere, inTheWay));
        else
            QVERIFY(QFile::link(elsewhere + QStringLiteral("/absent.png"), inTheWay));
        // An ordinary earlier file at Frame0.png shows whether frames before the obstacle get
        // written anyway.
        QVERIFY(Test::writeFile(folder + QStringLiteral("/Frame0.png"), "an earlier export"));
        QSignalSpy errors(CW::getInstance(), &CW::postError);

        ImageUtil exporter;
        exporter.processAsFiles(threeFramesAnswering(folder, replace));

        const QList<QVariantMap> records = errorRecords(errors);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().value(QStringLiteral("title")).toString(), QStringLiteral("Export Frames"));
        const QString description = records.first().value(QStringLiteral("description")).toString();
        QVERIFY2(description.contains(QStringLiteral("folders or links")), qPrintable(description));
        // The description ends with the names that are in the way, after a colon.
        QVERIFY2(description.endsWith(QStringLiteral(": Frame1.png")), qPrintable(description));
        // Nothing was written, not even the frames before the one in the way.
        QCOMPARE(Test::readFile(folder + QStringLiteral("/Frame0.png")), QByteArray("an earlier export"));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Frame2.png")));
        // The obstacle is left as a link or folder, not swapped for a regular file.
        QVERIFY(QFileInfo(inTheWay).isSymLink() || QFileInfo(inTheWay).isDir());
        QCOMPARE(Test::readFile(target), QByteArray("the user's own file"));
        // Nothing was written through the link to the folder, and the dangling link's target
        // absent.png was not created.
        QCOMPARE(written(elsewhere), QStringList{QStringLiteral("precious.png")});
    }

    // Rows check what existingFrameFiles reports for a folder: which export names already exist,
    // and which of those can't be replaced.
    void existingFrameFilesNamesWhatIsInTheWay_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<long long>("start");
        QTest::addColumn<long long>("end");
        // The record's number width; none when invalid.
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("notReplaceable");
        const QStringList none;
        const QVariant noWidth;
        QTest::newRow("empty folder") << none << none << 0LL << 2LL << noWidth << none << none;
        // The two files are made in the order 2, 0, but the answer lists Frame0.png first.
        QTest::newRow("two of three") << QStringList{"Frame2.png", "Frame0.png"} << none << 0LL << 2LL << noWidth
                                      << QStringList{"Frame0.png", "Frame2.png"} << none;
        QTest::newRow("a folder among them")
            << QStringList{"Frame0.png"} << QStringList{"Frame1.png"} << 0LL << 2LL << noWidth
            << QStringList{"Frame0.png", "Frame1.png"} << QStringList{"Frame1.png"};
        // Only exact names count: Frame3.png is past the end, and Other0.png, Frame0.jpeg and the
        // lower-case frame0.png are different names.
        QTest::newRow("outside the range, other names")
            << QStringList{"Frame3.png", "Other0.png", "Frame0.jpeg", "frame0.png"} << none << 0LL << 2LL << noWidth
            << none << none;
        // The range 5 to 7 still writes Frame0.png to Frame2.png, so only Frame0.png clashes and
        // Frame5.png does not.
        QTest::newRow("numbered from the range's start") << QStringList{"Frame0.png", "Frame5.png"} << none << 5LL
                                                         << 7LL << noWidth << QStringList{"Frame0.png"} << none;
        // With ten frames, the range 8 to 20 shrinks to frames 8 and 9, which are written as
        // Frame0.png and Frame1.png.
        QTest::newRow("range cut to the document")
            << QStringList{"Frame0.png", "Frame1.png", "Frame2.png", "Frame3.png"} << none << 8LL << 20LL << noWidth
            << QStringList{"Frame0.png", "Frame1.png"} << none;
        // Ends before start export nothing, so nothing is in the way.
        QTest::newRow("start after end") << QStringList{"Frame0.png"} << none << 2LL << 1LL << noWidth << none << none;
        // Padded names are the ones counted, and only at their width.
        QTest::newRow("padded to 3") << QStringList{"Frame000.png", "Frame002.png", "Frame0.png", "Frame01.png"}
                                     << QStringList{"Frame001.png"} << 0LL << 2LL << QVariant(3)
                                     << QStringList{"Frame000.png", "Frame001.png", "Frame002.png"}
                                     << QStringList{"Frame001.png"};
        // With no width, Frame0.png is the name, so Frame00.png and Frame000.png are not counted.
        QTest::newRow("padded names, no width")
            << QStringList{"Frame00.png", "Frame000.png"} << none << 0LL << 2LL << noWidth << none << none;
        // A width of 0 means no padding: Frame1.png counts, Frame01.png does not.
        QTest::newRow("no padding asked") << QStringList{"Frame1.png", "Frame01.png"} << none << 0LL << 2LL
                                          << QVariant(0) << QStringList{"Frame1.png"} << none;
        // With a width of 9, even Frame0.png goes uncounted.
        QTest::newRow("a width of no export")
            << QStringList{"Frame0.png"} << none << 0LL << 2LL << QVariant(9) << none << none;
    }

    void existingFrameFilesNamesWhatIsInTheWay()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(long long, start);
        QFETCH(long long, end);
        QFETCH(QVariant, width);
        QFETCH(QStringList, names);
        QFETCH(QStringList, notReplaceable);
        const QString folder = freshFolder();
        for (const QString& name : files)
            QVERIFY(Test::writeFile(folder + QStringLiteral("/") + name, "there already"));
        for (const QString& name : folders)
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/") + name));
        QVariantMap record = framesRecord(solidFrames(10), QSizeF(8, 8), start, end, folder);
        // Rows without a width leave the key out of the record instead of storing an invalid
        // value.
        if (width.isValid())
            record.insert(numberWidthKey, width);

        // Only the question is asked here; no export runs, and the folder's contents stay as they
        // are.
        const QVariantMap answer = CW::getInstance()->existingFrameFiles(record);

        QCOMPARE(answer.value(QStringLiteral("count")).toInt(), names.size());
        QCOMPARE(answer.value(QStringLiteral("names")).toStringList(), names);
        QCOMPARE(answer.value(QStringLiteral("notReplaceable")).toStringList(), notReplaceable);
    }

    void existingFrameFilesOfNoFolderOrNoRecord_data()
    {
        QTest::addColumn<QVariant>("record");
        // The key is set to an empty path explicitly, so it is present and empty whatever
        // framesRecord does with an empty folder.
        QVariantMap noFolder = framesRecord(solidFrames(3), QSizeF(8, 8), 0, 2, QString());
        noFolder.insert(saveFolderPathKey, QString());
        QTest::newRow("no folder") << QVariant(noFolder);
        QTest::newRow("missing folder") << QVariant(
            framesRecord(solidFrames(3), QSizeF(8, 8), 0, 2, mScratch.path(QStringLiteral("nowhere"))));
        // A plain number instead of a map.
        QTest::newRow("not a record") << QVariant(42);
    }

    void existingFrameFilesOfNoFolderOrNoRecord()
    {
        QFETCH(QVariant, record);
        // Each of these inputs gives an empty answer with a count of zero, not an error.
        const QVariantMap answer = CW::getInstance()->existingFrameFiles(record);
        QCOMPARE(answer.value(QStringLiteral("count")).toInt(), 0);
        QCOMPARE(answer.value(QStringLiteral("names")).toStringList(), QStringList{});
        QCOMPARE(answer.value(QStringLiteral("notReplaceable")).toStringList(), QStringList{});
    }
};

// The class has Q_OBJECT in a .cpp file, so the generated moc output is included below to build
// it.
QTEST_MAIN(TestFramesReplace)
#include "tst_framesreplace.moc"
