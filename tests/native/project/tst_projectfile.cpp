#include "platform/ownedtemporaries.h"
#include "platform/temporaryorigins.h"
#include "project/projectarchive.h"
#include "project/projectfile.h"
#include "shared/faultydisk.h"
#include "shared/testutils.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <QSizeF>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Cellwright;

namespace {

QString makePicture(const QString& path, QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture.save(path) ? path : QString();
}

QVariantMap frame(const QString& path, QRectF frameRect, QRectF trim)
{
    return {{QStringLiteral("name"), QStringLiteral("Green")},
            {QStringLiteral("colorCode"), QStringLiteral("green")},
            {QStringLiteral("imageFrame"), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)},
            {QStringLiteral("objID"), 7},
            {QStringLiteral("frameRect"), frameRect},
            {QStringLiteral("imageSize"), frameRect.size()},
            {QStringLiteral("imageSheetClippingRect"), frameRect},
            {QStringLiteral("imageClippingRect"), QRectF(1, 2, 3, 4)},
            {QStringLiteral("imageTrimRect"), trim}};
}

QVariantMap document(const QVariantList& frames)
{
    return {{QStringLiteral("columns"), 3},
            {QStringLiteral("cellWidth"), 64.0},
            {QStringLiteral("cellHeight"), 40.0},
            {QStringLiteral("customCellSize"), true},
            {QStringLiteral("powerOfTwo"), true},
            {QStringLiteral("widthPadding"), 5.0},
            {QStringLiteral("heightPadding"), 6.0},
            {QStringLiteral("sheetPadding"), QSizeF(7, 8)},
            {QStringLiteral("frames"), frames}};
}

QString localOf(const QVariant& frame)
{
    return QUrl(frame.toMap().value(QStringLiteral("imageFrame")).toString()).toLocalFile();
}

// A project archive written by hand, for files this program would not write.
bool writeArchive(const QString& path, const QJsonObject& root, const QString& extraEntry = {})
{
    ProjectArchiveWriter writer(path);
    if (!writer.addBytes(QStringLiteral("project.json"), QJsonDocument(root).toJson()))
        return false;
    if (!extraEntry.isEmpty() && !writer.addBytes(extraEntry, QByteArray("not a picture")))
        return false;
    return writer.finish();
}

} // namespace

class TestProjectFile : public QObject
{
    Q_OBJECT

private slots:
    // Saved, then opened after the program's temporary files are gone and the
    // project has moved with its pictures: the same document comes back.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("embedAll");
        QTest::newRow("user's pictures referenced") << false;
        QTest::newRow("with all frames inside") << true;
    }

    void roundTrip()
    {
        QFETCH(bool, embedAll);
        QTemporaryDir before;
        QTemporaryDir after;
        QTemporaryDir elsewhere;
        QDir(before.path()).mkpath(QStringLiteral("stills"));
        const QString besideStill = makePicture(before.filePath(QStringLiteral("stills/walk 1.png")), {20, 10}, Qt::red);
        const QString farStill = makePicture(elsewhere.filePath(QStringLiteral("far.png")), {8, 8}, Qt::blue);
        auto extracted = std::make_unique<QTemporaryDir>(OwnedTemporaries::locationTemplate());
        const QString frameOne = makePicture(extracted->filePath(QStringLiteral("frame-1.png")), {30, 30}, Qt::green);
        const QString frameTwo = makePicture(extracted->filePath(QStringLiteral("frame-2.png")), {30, 30}, Qt::yellow);
        const QByteArray frameOneBytes = Test::readFile(frameOne);
        QVERIFY(!besideStill.isEmpty() && !farStill.isEmpty() && !frameOne.isEmpty() && !frameTwo.isEmpty());

        // A sheet sliced in two, a trimmed still, and two extracted frames,
        // one of them twice.
        const QVariantList frames{frame(besideStill, {0, 0, 10, 10}, {0, 0, 10, 10}),
                                  frame(besideStill, {10, 0, 10, 10}, {2, 1, 6, 8}),
                                  frame(farStill, {0, 0, 8, 8}, {1, 1, 5, 5}),
                                  frame(frameOne, {0, 0, 30, 30}, {0, 0, 30, 30}),
                                  frame(frameTwo, {0, 0, 30, 30}, {3, 3, 20, 20}),
                                  frame(frameOne, {0, 0, 30, 30}, {0, 0, 30, 30})};
        const QString saved = before.filePath(QStringLiteral("walk.cellwright"));
        QCOMPARE(ProjectFile::save(saved, document(frames), embedAll), QString());
        QVERIFY(QDir(before.path()).entryList(QDir::Hidden | QDir::Files).size() == 1);

        // The run that made the frames is over; the project and its folder move.
        extracted.reset();
        QVERIFY(QDir().rename(before.filePath(QStringLiteral("stills")), after.filePath(QStringLiteral("stills"))));
        const QString moved = after.filePath(QStringLiteral("walk.cellwright"));
        QVERIFY(QFile::rename(saved, moved));

        QTemporaryDir framesFolder;
        const ProjectFile::Opened opened = ProjectFile::open(moved, framesFolder.path());
        QCOMPARE(opened.error, QString());
        QCOMPARE(opened.missing, QStringList());
        QVariantMap expected = document(frames);
        const QVariantList openedFrames = opened.document.value(QStringLiteral("frames")).toList();
        QCOMPARE(openedFrames.size(), frames.size());
        for (int k = 0; k < frames.size(); ++k) {
            QVariantMap left = openedFrames.at(k).toMap();
            QVariantMap right = frames.at(k).toMap();
            left.remove(QStringLiteral("imageFrame"));
            right.remove(QStringLiteral("imageFrame"));
            QCOMPARE(left, right);
        }
        expected.remove(QStringLiteral("frames"));
        QVariantMap layout = opened.document;
        layout.remove(QStringLiteral("frames"));
        QCOMPARE(layout, expected);

        // Slices of one picture still share it; pictures inside the project
        // come out whole into the folder given.
        QCOMPARE(localOf(openedFrames.at(0)), localOf(openedFrames.at(1)));
        QCOMPARE(localOf(openedFrames.at(3)), localOf(openedFrames.at(5)));
        QVERIFY(localOf(openedFrames.at(3)).startsWith(framesFolder.path() + QLatin1Char('/')));
        QCOMPARE(Test::readFile(localOf(openedFrames.at(3))), frameOneBytes);
        QCOMPARE(QImage(localOf(openedFrames.at(4))).pixelColor(0, 0), QColor(Qt::yellow));
        // They keep their own names, which atlas data and messages use.
        QCOMPARE(QFileInfo(localOf(openedFrames.at(3))).fileName(), QStringLiteral("frame-1.png"));
        QCOMPARE(QFileInfo(localOf(openedFrames.at(4))).fileName(), QStringLiteral("frame-2.png"));
        if (embedAll) {
            QVERIFY(localOf(openedFrames.at(0)).startsWith(framesFolder.path()));
            QVERIFY(localOf(openedFrames.at(2)).startsWith(framesFolder.path()));
        } else {
            QCOMPARE(localOf(openedFrames.at(0)), after.filePath(QStringLiteral("stills/walk 1.png")));
            QCOMPARE(localOf(openedFrames.at(2)), farStill);
        }
    }

    // A picture that is gone or is not a picture keeps its frame, where the
    // file was, and is named once among the missing.
    void missingPicturesAreListed()
    {
        QTemporaryDir folder;
        const QString gone = makePicture(folder.filePath(QStringLiteral("gone.png")), {4, 4}, Qt::red);
        const QString broken = makePicture(folder.filePath(QStringLiteral("broken.png")), {4, 4}, Qt::red);
        const QString kept = makePicture(folder.filePath(QStringLiteral("kept.png")), {4, 4}, Qt::red);
        const QVariantList frames{frame(gone, {0, 0, 4, 4}, {0, 0, 4, 4}), frame(broken, {0, 0, 4, 4}, {0, 0, 4, 4}),
                                  frame(kept, {0, 0, 4, 4}, {0, 0, 4, 4}), frame(gone, {0, 0, 2, 2}, {0, 0, 2, 2})};
        const QString project = folder.filePath(QStringLiteral("p.cellwright"));
        QCOMPARE(ProjectFile::save(project, document(frames), false), QString());
        QVERIFY(QFile::remove(gone));
        QVERIFY(Test::writeFile(broken, QByteArray("these bytes are no picture")));

        QTemporaryDir framesFolder;
        const ProjectFile::Opened opened = ProjectFile::open(project, framesFolder.path());
        QCOMPARE(opened.error, QString());
        QCOMPARE(opened.missing, (QStringList{gone, broken}));
        const QVariantList openedFrames = opened.document.value(QStringLiteral("frames")).toList();
        QCOMPARE(openedFrames.size(), 4);
        QCOMPARE(localOf(openedFrames.at(0)), gone);
        QCOMPARE(localOf(openedFrames.at(1)), broken);
    }

    // Files that are not projects this version can read are refused whole,
    // and nothing is written outside the folder given.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no file") << "none" << "There is no such file";
        QTest::newRow("not an archive") << "junk" << "It is damaged or it is not a Cellwright project";
        QTest::newRow("cut short") << "truncated" << "It is damaged or it is not a Cellwright project";
        QTest::newRow("another program's archive") << "foreign" << "It is damaged or it is not a Cellwright project";
        QTest::newRow("newer version")
            << "newer" << "It was saved by a newer version of Cellwright (project version 2; this version reads up to 1)";
        QTest::newRow("picture named outside the folder") << "escape" << "It is damaged or it is not a Cellwright project";
        QTest::newRow("rectangle not a number") << "nan" << "It is damaged or it is not a Cellwright project";
    }

    void refusedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString still = makePicture(folder.filePath(QStringLiteral("a.png")), {4, 4}, Qt::red);
        const QString good = folder.filePath(QStringLiteral("good.cellwright"));
        QCOMPARE(ProjectFile::save(good, document({frame(still, {0, 0, 4, 4}, {0, 0, 4, 4})}), true), QString());
        const QJsonObject goodRoot = [&] {
            ProjectArchiveReader reader(good);
            return QJsonDocument::fromJson(*reader.readBytes(QStringLiteral("project.json"), 1 << 20)).object();
        }();

        const QString path = folder.filePath(QStringLiteral("tried.cellwright"));
        if (kind == QLatin1String("junk")) {
            QVERIFY(Test::writeFile(path, QByteArray(4000, 'x')));
        } else if (kind == QLatin1String("truncated")) {
            const QByteArray whole = Test::readFile(good);
            QVERIFY(Test::writeFile(path, whole.left(whole.size() / 2)));
        } else if (kind == QLatin1String("foreign")) {
            QVERIFY(writeArchive(path, QJsonObject{{QStringLiteral("name"), QStringLiteral("a list")}}));
        } else if (kind == QLatin1String("newer")) {
            QJsonObject root = goodRoot;
            root.insert(QStringLiteral("version"), 2);
            QVERIFY(writeArchive(path, root));
        } else if (kind == QLatin1String("escape") || kind == QLatin1String("nan")) {
            QJsonObject root = goodRoot;
            QJsonArray frames = root.value(QStringLiteral("frames")).toArray();
            QJsonObject record = frames.at(0).toObject();
            if (kind == QLatin1String("escape")) {
                record.insert(QStringLiteral("file"), QJsonObject{{QStringLiteral("embedded"), QStringLiteral("../x.png")}});
            }
            if (kind == QLatin1String("nan")) {
                QJsonObject rect = record.value(QStringLiteral("frameRect")).toObject();
                rect.insert(QStringLiteral("width"), QStringLiteral("NaN"));
                record.insert(QStringLiteral("frameRect"), rect);
            }
            frames.replace(0, record);
            root.insert(QStringLiteral("frames"), frames);
            QVERIFY(writeArchive(path, root, kind == QLatin1String("escape") ? QStringLiteral("../x.png") : QString()));
        }

        QTemporaryDir framesFolder;
        const ProjectFile::Opened opened = ProjectFile::open(path, framesFolder.path());
        QVERIFY2(opened.error.startsWith(reason), qPrintable(opened.error));
        QVERIFY(opened.document.isEmpty());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                 kind == QLatin1String("none") ? 2 : 3);
    }

    // The name an embedded picture comes back under is only a file name: one
    // that would lead elsewhere gives the picture its entry's name instead.
    void embeddedNamesStayInside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("up") << "../../escaped.png";
        QTest::newRow("a folder") << "sub/escaped.png";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("empty") << "";
    }

    void embeddedNamesStayInside()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        auto extracted = std::make_unique<QTemporaryDir>(OwnedTemporaries::locationTemplate());
        const QString still = makePicture(extracted->filePath(QStringLiteral("a.png")), {4, 4}, Qt::red);
        const QString good = folder.filePath(QStringLiteral("good.cellwright"));
        QCOMPARE(ProjectFile::save(good, document({frame(still, {0, 0, 4, 4}, {0, 0, 4, 4})}), false), QString());
        QJsonObject root = [&] {
            ProjectArchiveReader reader(good);
            return QJsonDocument::fromJson(*reader.readBytes(QStringLiteral("project.json"), 1 << 20)).object();
        }();
        QJsonArray frames = root.value(QStringLiteral("frames")).toArray();
        QJsonObject record = frames.at(0).toObject();
        QJsonObject file = record.value(QStringLiteral("file")).toObject();
        QCOMPARE(file.value(QStringLiteral("name")).toString(), QStringLiteral("a.png"));
        file.insert(QStringLiteral("name"), name);
        record.insert(QStringLiteral("file"), file);
        frames.replace(0, record);
        root.insert(QStringLiteral("frames"), frames);
        const QString entry = file.value(QStringLiteral("embedded")).toString();
        const QString tried = folder.filePath(QStringLiteral("tried.cellwright"));
        {
            ProjectArchiveWriter writer(tried);
            QVERIFY(writer.addBytes(QStringLiteral("project.json"), QJsonDocument(root).toJson()));
            QVERIFY(writer.addFile(entry, still));
            QVERIFY(writer.finish());
        }

        QTemporaryDir outer;
        QVERIFY(QDir(outer.path()).mkpath(QStringLiteral("a/b")));
        const QString framesFolder = outer.filePath(QStringLiteral("a/b"));
        const ProjectFile::Opened opened = ProjectFile::open(tried, framesFolder);
        QCOMPARE(opened.error, QString());
        const QString local = localOf(opened.document.value(QStringLiteral("frames")).toList().at(0));
        QCOMPARE(QFileInfo(local).absolutePath(), framesFolder);
        QCOMPARE(QFileInfo(local).fileName(), QFileInfo(entry).fileName());
        QCOMPARE(QImage(local).pixelColor(0, 0), QColor(Qt::red));
        QVERIFY(!QFileInfo::exists(outer.filePath(QStringLiteral("escaped.png"))));
        QVERIFY(!QFileInfo::exists(outer.filePath(QStringLiteral("a/escaped.png"))));
    }

    // A save that cannot be finished leaves the old project as it was and no
    // temporary file beside it.
    void failedSaveKeepsTheOldProject()
    {
        Test::SmallDisk disk(64 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(QStringLiteral("no small file system to fill: ") + disk.whyNot()));
        QTemporaryDir source;
        const QString still = makePicture(source.filePath(QStringLiteral("a.png")), {4, 4}, Qt::red);
        const QString project = disk.filePath(QStringLiteral("p.cellwright"));
        QCOMPARE(ProjectFile::save(project, document({frame(still, {0, 0, 4, 4}, {0, 0, 4, 4})}), true), QString());
        const QByteArray old = Test::readFile(project);

        // Large enough not to fit beside the old project.
        QImage noise(400, 400, QImage::Format_ARGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgba(x * 7 ^ y * 13, x * y, y * 3, 255));
        const QString big = source.filePath(QStringLiteral("big.png"));
        QVERIFY(noise.save(big));
        const QString error = ProjectFile::save(project, document({frame(big, {0, 0, 400, 400}, {0, 0, 400, 400})}), true);
        QVERIFY(!error.isEmpty());
        QCOMPARE(Test::readFile(project), old);
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("p.cellwright")});
    }
};

QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
