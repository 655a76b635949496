#include "formats/inputfile.h"
#include "fuzz/openedprojectcheck.h"
#include "platform/ownedtemporaries.h"
#include "platform/temporaryorigins.h"
#include "project/projectarchive.h"
#include "project/projectfile.h"
#include "project/recovery.h"
#include "shared/faultydisk.h"
#include "shared/testutils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRectF>
#include <QSizeF>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>
#include <QUrl>

#include <sys/stat.h>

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

FileIdentity identityOf(const QString& path)
{
    const InputFile file(path);
    return FileIdentity::of(file, path).value_or(FileIdentity{});
}

// The document text of a project this program wrote, for files it would not write.
QJsonObject documentOf(const QString& project)
{
    ProjectArchiveReader reader(project);
    return QJsonDocument::fromJson(reader.readBytes(QStringLiteral("project.json"), 1 << 20).value_or(QByteArray()))
        .object();
}

// A project archive of the given entries, each compressed.
bool writeEntries(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    ProjectArchiveWriter writer(path);
    for (const auto& entry : entries) {
        if (!writer.addBytes(entry.first, entry.second))
            return false;
    }
    return writer.finish();
}

quint32 readLittle32(const char* at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(at[i]);
    return value;
}

void writeLittle32(char* at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((value >> (8 * i)) & 0xff);
}

// Makes the archive's directory, and the entry's own header, give `size` as
// the entry's length, whatever it holds: a lying archive.
bool setDeclaredSize(const QString& archive, const QString& entry, quint32 size)
{
    QByteArray bytes = Test::readFile(archive);
    const QByteArray name = entry.toUtf8();
    for (int at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
        const int nameLength = int(quint8(bytes[at + 28]) | quint8(bytes[at + 29]) << 8);
        if (bytes.mid(at + 46, nameLength) != name)
            continue;
        writeLittle32(bytes.data() + at + 24, size);
        const int local = int(readLittle32(bytes.constData() + at + 42));
        writeLittle32(bytes.data() + local + 22, size);
        return Test::writeFile(archive, bytes);
    }
    return false;
}

// zlib's checksum, as PNG chunks and zip entries carry it.
quint32 crc32Of(const QByteArray& bytes)
{
    return quint32(::crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// A PNG whose header claims `width` x `height` pixels, with no pixels behind it.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    const auto bigEndian = [](quint32 value) {
        const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        return QByteArray(bytes, 4);
    };
    const auto chunk = [&](const QByteArray& type, const QByteArray& data) {
        return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32Of(type + data));
    };
    // 8 bits a channel, RGBA, no interlacing.
    const QByteArray header = bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\0\0\0", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", QByteArray(16, '\0')) +
           chunk("IEND", {});
}

int filesBelow(const QString& folder)
{
    int count = 0;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();
         it.next())
        ++count;
    return count;
}

bool makePipe(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// The id of a process that has ended: a run that is gone.
qint64 deadProcessId()
{
    QProcess run;
    run.start(QStringLiteral("true"), QStringList());
    const qint64 pid = run.waitForStarted() ? run.processId() : 0;
    run.waitForFinished();
    return pid;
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
        // one of them twice; the extracted frames show for durations of their own.
        const auto lasting = [](QVariantMap frame, int durationMs) {
            frame.insert(QStringLiteral("duration"), durationMs);
            return frame;
        };
        const QVariantList frames{frame(besideStill, {0, 0, 10, 10}, {0, 0, 10, 10}),
                                  frame(besideStill, {10, 0, 10, 10}, {2, 1, 6, 8}),
                                  frame(farStill, {0, 0, 8, 8}, {1, 1, 5, 5}),
                                  lasting(frame(frameOne, {0, 0, 30, 30}, {0, 0, 30, 30}), 80),
                                  lasting(frame(frameTwo, {0, 0, 30, 30}, {3, 3, 20, 20}), 200),
                                  lasting(frame(frameOne, {0, 0, 30, 30}, {0, 0, 30, 30}), 80)};
        const QString saved = before.filePath(QStringLiteral("walk.cellwright"));
        QCOMPARE(ProjectFile::save(saved, document(frames), embedAll).error, QString());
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
    // The save's read-back: an entry holds the bytes given, no fewer, no more, no others.
    void anEntryHoldsExactlyItsBytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("holds");
        const QByteArray text = QByteArray("frames ").repeated(20000);
        QTest::newRow("the same") << "project.json" << text << true;
        QTest::newRow("one byte changed past the first piece") << "project.json"
                                                               << QByteArray(text).replace(100000, 1, "F") << false;
        QTest::newRow("shorter") << "project.json" << text.chopped(1) << false;
        QTest::newRow("longer") << "project.json" << text + "x" << false;
        QTest::newRow("another entry") << "other.json" << text << false;
    }
    void anEntryHoldsExactlyItsBytes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        QFETCH(bool, holds);
        QTemporaryDir folder;
        const QString archive = folder.filePath(QStringLiteral("held.zip"));
        QVERIFY(writeEntries(archive, {{QStringLiteral("project.json"), QByteArray("frames ").repeated(20000)}}));
        const QString expectedPath = folder.filePath(QStringLiteral("expected.json"));
        QVERIFY(Test::writeFile(expectedPath, expected));
        ProjectArchiveReader reader(archive);
        QVERIFY(reader.isOpen());
        QCOMPARE(reader.holdsFileContent(name, expectedPath), holds);
    }

    void missingPicturesAreListed()
    {
        QTemporaryDir folder;
        const QString gone = makePicture(folder.filePath(QStringLiteral("gone.png")), {4, 4}, Qt::red);
        const QString broken = makePicture(folder.filePath(QStringLiteral("broken.png")), {4, 4}, Qt::red);
        const QString kept = makePicture(folder.filePath(QStringLiteral("kept.png")), {4, 4}, Qt::red);
        const QVariantList frames{frame(gone, {0, 0, 4, 4}, {0, 0, 4, 4}), frame(broken, {0, 0, 4, 4}, {0, 0, 4, 4}),
                                  frame(kept, {0, 0, 4, 4}, {0, 0, 4, 4}), frame(gone, {0, 0, 2, 2}, {0, 0, 2, 2})};
        const QString project = folder.filePath(QStringLiteral("p.cellwright"));
        QCOMPARE(ProjectFile::save(project, document(frames), false).error, QString());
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
        QTest::newRow("negative duration") << "duration -80" << "It is damaged or it is not a Cellwright project";
        QTest::newRow("huge duration") << "duration 1e300" << "It is damaged or it is not a Cellwright project";
        QTest::newRow("duration as text") << "duration text" << "It is damaged or it is not a Cellwright project";
    }

    void refusedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString still = makePicture(folder.filePath(QStringLiteral("a.png")), {4, 4}, Qt::red);
        const QString good = folder.filePath(QStringLiteral("good.cellwright"));
        QCOMPARE(ProjectFile::save(good, document({frame(still, {0, 0, 4, 4}, {0, 0, 4, 4})}), true).error, QString());
        const QJsonObject goodRoot = documentOf(good);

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
        } else if (kind.startsWith(QLatin1String("duration"))) {
            QJsonObject root = goodRoot;
            QJsonArray frames = root.value(QStringLiteral("frames")).toArray();
            QJsonObject record = frames.at(0).toObject();
            const QString value = kind.section(QLatin1Char(' '), 1);
            // The picture stays inside as it was: the duration alone is wrong.
            const QString entry =
                record.value(QStringLiteral("file")).toObject().value(QStringLiteral("embedded")).toString();
            const QByteArray picture = ProjectArchiveReader(good).readBytes(entry, 1 << 20).value_or(QByteArray());
            QVERIFY(!picture.isEmpty());
            const auto withDuration = [&](const QJsonValue& duration) {
                record.insert(QStringLiteral("duration"), duration);
                frames.replace(0, record);
                root.insert(QStringLiteral("frames"), frames);
                QFile::remove(path);
                return writeEntries(path,
                                    {{QStringLiteral("project.json"), QJsonDocument(root).toJson()}, {entry, picture}});
            };
            QVERIFY(withDuration(80));
            QTemporaryDir control;
            QCOMPARE(ProjectFile::open(path, control.path()).error, QString());
            QVERIFY(withDuration(value == QLatin1String("text") ? QJsonValue(QStringLiteral("80"))
                                                                : QJsonValue(value.toDouble())));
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
        QCOMPARE(ProjectFile::save(good, document({frame(still, {0, 0, 4, 4}, {0, 0, 4, 4})}), false).error, QString());
        QJsonObject root = documentOf(good);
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
            QVERIFY(writer.addFile(entry, identityOf(still)));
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
        QCOMPARE(ProjectFile::save(project, document({frame(still, {0, 0, 4, 4}, {0, 0, 4, 4})}), true).error,
                 QString());
        const QByteArray old = Test::readFile(project);

        // Large enough not to fit beside the old project.
        QImage noise(400, 400, QImage::Format_ARGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgba(x * 7 ^ y * 13, x * y, y * 3, 255));
        const QString big = source.filePath(QStringLiteral("big.png"));
        QVERIFY(noise.save(big));
        const QString error =
            ProjectFile::save(project, document({frame(big, {0, 0, 400, 400}, {0, 0, 400, 400})}), true).error;
        QVERIFY(!error.isEmpty());
        QCOMPARE(Test::readFile(project), old);
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("p.cellwright")});
    }

    // "Save with all frames inside...": only what is a picture, told by its
    // content, goes inside. A frame naming a secret, a pipe or nothing keeps
    // its path, and each such file is listed once, with why.
    void storesOnlyPictures()
    {
        QTemporaryDir folder;
        const QString png = makePicture(folder.filePath(QStringLiteral("walk.png")), {6, 4}, Qt::red);
        const QString bmp = makePicture(folder.filePath(QStringLiteral("run.bmp")), {5, 3}, Qt::blue);
        const QByteArray secret("-----BEGIN PRIVATE KEY----- the recipient's own secret 7c1e");
        const QString key = folder.filePath(QStringLiteral("id.png"));
        QVERIFY(Test::writeFile(key, secret));
        // Its first bytes are those of a PBM picture; it decodes as none.
        const QString notes = folder.filePath(QStringLiteral("notes.txt"));
        QVERIFY(Test::writeFile(notes, QByteArray("P1 notes: ") + secret));
        const QString pipe = folder.filePath(QStringLiteral("pipe.png"));
        QVERIFY(makePipe(pipe));
        const QString gone = folder.filePath(QStringLiteral("gone.png"));
        const QVariantList frames{frame(png, {0, 0, 6, 4}, {0, 0, 6, 4}),  frame(key, {0, 0, 4, 4}, {0, 0, 4, 4}),
                                  frame(bmp, {0, 0, 5, 3}, {0, 0, 5, 3}),  frame(notes, {0, 0, 4, 4}, {0, 0, 4, 4}),
                                  frame(pipe, {0, 0, 4, 4}, {0, 0, 4, 4}), frame(gone, {0, 0, 4, 4}, {0, 0, 4, 4}),
                                  frame(key, {0, 0, 2, 2}, {0, 0, 2, 2})};
        const QString project = folder.filePath(QStringLiteral("all.cellwright"));
        const ProjectFile::Saved saved = ProjectFile::save(project, document(frames), true);
        QCOMPARE(saved.error, QString());
        QStringList left;
        for (const ProjectFile::LeftOutside& picture : saved.leftOutside)
            left << QFileInfo(picture.path).fileName() + QStringLiteral(": ") + picture.reason;
        QCOMPARE(left, (QStringList{"id.png: not a picture", "notes.txt: not a picture this program reads",
                                    "pipe.png: a named pipe", "gone.png: missing"}));

        // No byte of the secret, in the archive or in anything it holds.
        const QByteArray archive = Test::readFile(project);
        QVERIFY(!archive.contains(secret.right(12)));
        QTemporaryDir framesFolder;
        const ProjectFile::Opened opened = ProjectFile::open(project, framesFolder.path());
        QCOMPARE(opened.error, QString());
        for (QDirIterator it(framesFolder.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            QVERIFY(!Test::readFile(it.next()).contains(secret.right(12)));
        QCOMPARE(filesBelow(framesFolder.path()), 2);
        const QVariantList openedFrames = opened.document.value(QStringLiteral("frames")).toList();
        QVERIFY(localOf(openedFrames.at(0)).startsWith(framesFolder.path()));
        QVERIFY(localOf(openedFrames.at(2)).startsWith(framesFolder.path()));
        QCOMPARE(QImage(localOf(openedFrames.at(2))).pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(localOf(openedFrames.at(1)), key);
        QCOMPARE(localOf(openedFrames.at(4)), pipe);
        // Opening looks only at first bytes: the notes' are a picture's.
        QCOMPARE(opened.missing, (QStringList{key, pipe, gone}));
    }

    // Hostile projects made here: each is refused with a reason naming what
    // it is over, before that is paid for, and leaves nothing behind; or,
    // for a frame naming a pipe, opens without waiting on it.
    void hostileProjects_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("document text over its limit") << "text"
                                                      << "Its document is larger than 64 MB";
        QTest::newRow("document text inflating past its limit") << "text inflating"
                                                                << "Its document is larger than 64 MB";
        QTest::newRow("document text longer than it says") << "text lying"
                                                           << "It is damaged";
        QTest::newRow("more frames than a project holds") << "frames"
                                                          << "It holds more than 25000 frames";
        QTest::newRow("a million nested arrays") << "nested"
                                                 << "It is damaged";
        QTest::newRow("a key given twice") << "twice"
                                           << "It is damaged";
        QTest::newRow("stored picture over its limit")
            << "picture"
            << "The picture of frame 1 inside it takes 859 MB; a stored picture may take at most 800 MB";
        QTest::newRow("stored picture longer than it says") << "picture lying"
                                                            << "The picture of frame 1 could not be taken out of it: "
                                                               "an entry holds more than the archive's directory says";
        QTest::newRow("stored pictures over 2 GB together") << "pictures"
                                                            << "The pictures inside it take more than 2048 MB";
        QTest::newRow("stored picture of 400 megapixels") << "megapixels"
                                                          << "The picture of frame 2 inside it is 20000 x 20000 pixels";
        QTest::newRow("columns past any sheet")
            << "columns"
            << "Its layout has 2147483647 columns; a project may have at most 65535";
        QTest::newRow("cell side past any picture")
            << "cell"
            << "It is damaged or it is not a Cellwright project (cellWidth is not a number from 0 to 65535)";
        QTest::newRow("a project that is a named pipe") << "project pipe"
                                                        << "It is not a project file but a named pipe";
        QTest::newRow("a frame naming a named pipe") << "frame pipe"
                                                     << "";
    }

    void hostileProjects()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        auto extracted = std::make_unique<QTemporaryDir>(OwnedTemporaries::locationTemplate());
        const QString still = makePicture(extracted->filePath(QStringLiteral("a.png")), {4, 4}, Qt::red);
        const QString good = folder.filePath(QStringLiteral("good.cellwright"));
        QCOMPARE(ProjectFile::save(good, document({frame(still, {0, 0, 4, 4}, {0, 0, 4, 4})}), false).error, QString());
        const QJsonObject goodRoot = documentOf(good);
        const QJsonObject record = goodRoot.value(QStringLiteral("frames")).toArray().at(0).toObject();
        const QByteArray goodText = QJsonDocument(goodRoot).toJson(QJsonDocument::Compact);
        const auto withFrames = [&](const QJsonArray& frames) {
            QJsonObject root = goodRoot;
            root.insert(QStringLiteral("frames"), frames);
            return QJsonDocument(root).toJson(QJsonDocument::Compact);
        };
        const auto storedAs = [&](int entry) {
            QJsonObject stored = record;
            stored.insert(QStringLiteral("file"),
                          QJsonObject{{QStringLiteral("embedded"), QStringLiteral("frames/%1.png").arg(entry)},
                                      {QStringLiteral("name"), QStringLiteral("a.png")}});
            return stored;
        };
        const QByteArray picture = Test::readFile(still);

        const QString path = folder.filePath(QStringLiteral("tried.cellwright"));
        if (kind.startsWith(QLatin1String("text"))) {
            // Spaces after the document: text that deflates to almost nothing.
            const QByteArray text =
                goodText + QByteArray(int(ProjectFile::kLargestDocumentText) + 1 - goodText.size(), ' ');
            QVERIFY(writeEntries(path, {{"project.json", text}, {"frames/1.png", picture}}));
            if (kind == QLatin1String("text inflating"))
                QVERIFY(
                    setDeclaredSize(path, QStringLiteral("project.json"), quint32(ProjectFile::kLargestDocumentText)));
            if (kind == QLatin1String("text lying"))
                QVERIFY(setDeclaredSize(path, QStringLiteral("project.json"), 1000));
        } else if (kind == QLatin1String("frames")) {
            QByteArray text = withFrames({});
            text.replace("\"frames\":[]",
                         "\"frames\":[{}" + QByteArray(",{}").repeated(ProjectFile::kMostFrames) + "]");
            QVERIFY(writeEntries(path, {{"project.json", text}}));
        } else if (kind == QLatin1String("nested")) {
            QByteArray text = withFrames({});
            text.replace("\"frames\":[]", "\"frames\":[[[0]" + QByteArray(",[0]").repeated(1'000'000) + "]]");
            QVERIFY(writeEntries(path, {{"project.json", text}}));
        } else if (kind == QLatin1String("twice")) {
            QByteArray text = goodText;
            const QByteArray layout =
                "\"layout\":" + QJsonDocument(goodRoot.value("layout").toObject()).toJson(QJsonDocument::Compact);
            text.replace(layout, layout + "," + layout);
            QVERIFY(text.count("\"layout\"") == 2);
            QVERIFY(writeEntries(path, {{"project.json", text}, {"frames/1.png", picture}}));
        } else if (kind == QLatin1String("picture") || kind == QLatin1String("picture lying")) {
            QVERIFY(writeEntries(path, {{"project.json", withFrames({storedAs(1)})},
                                        {"frames/1.png", picture + QByteArray(1 << 20, '\0')}}));
            QVERIFY(setDeclaredSize(path, QStringLiteral("frames/1.png"),
                                    kind == QLatin1String("picture") ? 900'000'000u : 100u));
        } else if (kind == QLatin1String("pictures")) {
            QVERIFY(writeEntries(path, {{"project.json", withFrames({storedAs(1), storedAs(2), storedAs(3)})},
                                        {"frames/1.png", picture},
                                        {"frames/2.png", picture},
                                        {"frames/3.png", picture}}));
            for (int entry = 1; entry <= 3; ++entry)
                QVERIFY(setDeclaredSize(path, QStringLiteral("frames/%1.png").arg(entry), 750'000'000u));
        } else if (kind == QLatin1String("megapixels")) {
            QVERIFY(writeEntries(path, {{"project.json", withFrames({storedAs(1), storedAs(2)})},
                                        {"frames/1.png", picture},
                                        {"frames/2.png", pngClaiming(20000, 20000)}}));
        } else if (kind == QLatin1String("columns") || kind == QLatin1String("cell")) {
            QJsonObject root = goodRoot;
            QJsonObject layout = root.value(QStringLiteral("layout")).toObject();
            if (kind == QLatin1String("columns"))
                layout.insert(QStringLiteral("columns"), 2147483647.0);
            else
                layout.insert(QStringLiteral("cellWidth"), 1e6);
            root.insert(QStringLiteral("layout"), layout);
            QVERIFY(writeEntries(path, {{"project.json", QJsonDocument(root).toJson()}, {"frames/1.png", picture}}));
        } else if (kind == QLatin1String("project pipe")) {
            QVERIFY(makePipe(path));
        } else if (kind == QLatin1String("frame pipe")) {
            const QString pipe = folder.filePath(QStringLiteral("frame.png"));
            QVERIFY(makePipe(pipe));
            QJsonObject named = record;
            named.insert(QStringLiteral("file"), QJsonObject{{QStringLiteral("path"), QStringLiteral("frame.png")},
                                                             {QStringLiteral("absolutePath"), pipe}});
            QVERIFY(writeEntries(path, {{"project.json", withFrames({named})}}));
        }

        QTemporaryDir framesFolder;
        const ProjectFile::Opened opened = ProjectFile::open(path, framesFolder.path());
        if (reason.isEmpty()) {
            QCOMPARE(opened.error, QString());
            QCOMPARE(opened.missing, QStringList{folder.filePath(QStringLiteral("frame.png"))});
            return;
        }
        QVERIFY2(opened.error.startsWith(reason), qPrintable(opened.error));
        QVERIFY(opened.document.isEmpty());
        QCOMPARE(filesBelow(framesFolder.path()), 0);
    }

    // What a recovery note says is read without waiting on the note, and is
    // only ever a project's absolute path; discarding one copy left behind
    // leaves every other.
    void recoveryNotes_data()
    {
        QTest::addColumn<QByteArray>("note");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("a project") << QByteArray("{\"projectPath\":\"/home/ann/walk.cellwright\"}")
                                   << "/home/ann/walk.cellwright";
        QTest::newRow("a named pipe") << QByteArray("pipe") << "";
        QTest::newRow("a megabyte") << QByteArray("{\"projectPath\":\"/a\"}") + QByteArray(1 << 20, ' ') << "";
        QTest::newRow("no JSON") << QByteArray("\x01\x02garbage") << "";
        QTest::newRow("a relative path") << QByteArray("{\"projectPath\":\"walk.cellwright\"}") << "";
    }

    void recoveryNotes()
    {
        QFETCH(QByteArray, note);
        QFETCH(QString, suggested);
        QVERIFY(QDir().mkpath(Recovery::folder()));
        const QDir recovery(Recovery::folder());
        QStringList copies;
        for (int run = 0; run < 2; ++run) {
            const qint64 pid = deadProcessId();
            QVERIFY(pid > 0);
            copies << recovery.filePath(QStringLiteral("recovery-%1.cellwright").arg(pid));
            QVERIFY(Test::writeFile(copies.last(), QByteArray("a copy")));
        }
        const QString notePath = copies.at(0).left(copies.at(0).size() - int(qstrlen("cellwright"))) + "json";
        if (note == "pipe")
            QVERIFY(makePipe(notePath));
        else
            QVERIFY(Test::writeFile(notePath, note));

        const QList<Recovery::LeftBehind> found = Recovery::leftBehind();
        QCOMPARE(found.size(), 2);
        for (const Recovery::LeftBehind& copy : found)
            QCOMPARE(copy.projectPath, copy.path == copies.at(0) ? suggested : QString());

        QVERIFY(Recovery::discardLeftBehind(copies.at(0)));
        QVERIFY(!QFileInfo::exists(notePath) && !QFileInfo(notePath).isSymLink());
        QCOMPARE(Recovery::leftBehind().size(), 1);
        QCOMPARE(Recovery::leftBehind().at(0).path, copies.at(1));
        // Nothing but a copy left behind is discarded.
        const QString elsewhere = QDir::home().filePath(QFileInfo(copies.at(1)).fileName());
        QVERIFY(Test::writeFile(elsewhere, QByteArray("not a copy")));
        QVERIFY(!Recovery::discardLeftBehind(elsewhere));
        QVERIFY(QFileInfo::exists(elsewhere));
        QVERIFY(Recovery::discardLeftBehind(copies.at(1)));
        QVERIFY(recovery.entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty());
    }

    // Inputs the project fuzzer found, and hostile ones written by hand, kept
    // in fuzz/project-regressions/: each opened as in the fuzzer, and held to
    // the same promises.
    void fuzzFinds_data()
    {
        QTest::addColumn<QString>("path");
        const QDir finds(QStringLiteral(CELLWRIGHT_PROJECT_REGRESSIONS));
        const QStringList names = finds.entryList(QDir::Files, QDir::Name);
        for (const QString& name : names) {
            if (name != QLatin1String("README.md"))
                QTest::newRow(qPrintable(name)) << finds.filePath(name);
        }
        QVERIFY2(names.size() > 1, "no fuzz finds");
    }

    void fuzzFinds()
    {
        QFETCH(QString, path);
        QTemporaryDir folder;
        const QString project = folder.filePath(QStringLiteral("fuzzed.cellwright"));
        QVERIFY(Fuzz::writeFuzzedProject(Test::readFile(path), project));
        const QString frames = folder.filePath(QStringLiteral("frames"));
        QVERIFY(QDir().mkpath(frames));
        const ProjectFile::Opened opened = ProjectFile::open(project, frames);
        const QString broken = Fuzz::brokenOpenPromise(opened, frames);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }
};

QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
