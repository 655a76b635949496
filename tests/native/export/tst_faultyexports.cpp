// The three exports onto disks that fail for real: a small file system that
// fills up, and the kernel's limit on file size. Every failed export posts one
// error record naming the user's file and the system's reason, leaves the file
// it would have replaced byte for byte as it was, and leaves no temporary file.
#include "core/keys.h"
#include "export/imageutil.h"
#include "exportfixtures.h"
#include "services/cw.h"
#include "shared/faultydisk.h"
#include "shared/testutils.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace Cellwright;
using namespace Cellwright::ExportTest;
using Cellwright::V1::CW;

namespace {

enum class Export
{
    Sheet,
    // 512 x 2048 pixels: a PNG encoded in stripes on every processor.
    TallSheet,
    Frames,
    Movie
};

enum class Fault
{
    FullDiskAtTarget,
    FullTemporaryLocation,
    WriteLimit
};

// The noise frames are about 56 KB each as PNG files, a sheet of four about
// 225 KB, a movie of two hundred about 2 MB: more than the small disks hold.
// ffmpeg fails a few dozen frames into the movie's 13 MB of pictures, while
// they are still being handed to it.
constexpr int kFrameSide = 128;
constexpr int kNoiseSources = 4;
constexpr int kMovieFrames = 200;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(Export)
Q_DECLARE_METATYPE(Fault)

class TestFaultyExports : public QObject
{
    Q_OBJECT

    ExportScratch mScratch;

    QVariantList noiseFrames(int count) const
    {
        QVariantList frames;
        for (int i = 0; i < count; ++i)
            frames << wholeFrame(mScratch.source(QStringLiteral("noise%1.png").arg(i % kNoiseSources)),
                                 QSize(kFrameSide, kFrameSide));
        return frames;
    }

    QVariantMap exportRecord(Export kind, const QString& ext) const
    {
        const int count = kind == Export::Movie       ? kMovieFrames
                          : kind == Export::Frames    ? 8
                          : kind == Export::TallSheet ? 64
                                                      : 4;
        const int columns = kind == Export::Sheet ? 2 : kind == Export::TallSheet ? 4 : 1;
        const QSizeF cell(kFrameSide, kFrameSide);
        QVariantMap record =
            documentRecord(noiseFrames(count), cell, columns,
                           QSizeF(kFrameSide * columns, kFrameSide * ((count + columns - 1) / columns)));
        record.insert(startFrameKey, 0);
        record.insert(endFrameKey, count - 1);
        record.insert(frameNameKey, QStringLiteral("Frame"));
        record.insert(fileExtKey, ext);
        record.insert(bitDepthKey, 32);
        record.insert(sheetPaddingKey, QSizeF(0, 0));
        record.insert(movieFPSKey, 12);
        record.insert(replaceExistingFilesKey, true);
        record.insert(fileExtMovieKey, QStringLiteral("mp4"));
        return record;
    }

    // Runs the export of `kind` into `folder`, up to its last report.
    void runExport(Export kind, const QString& ext, const QString& folder, const QString& target)
    {
        ImageUtil exporter;
        switch (kind) {
        case Export::Sheet:
        case Export::TallSheet:
            exporter.processAsSheet(exportRecord(kind, ext), target);
            return;
        case Export::Frames:
            exporter.processAsFiles(exportRecord(kind, ext), QUrl::fromLocalFile(folder));
            return;
        case Export::Movie: {
            QSignalSpy finished(CW::getInstance(), &CW::progressFinished);
            exporter.processAsMovie(exportRecord(kind, QStringLiteral("png")), target);
            if (exporter.isEncoding())
                QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
            return;
        }
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mScratch.isValid());
        for (int i = 0; i < kNoiseSources; ++i)
            QVERIFY(writeNoisePng(mScratch.source(QStringLiteral("noise%1.png").arg(i)), QSize(kFrameSide, kFrameSide),
                                  quint32(i + 1)));
    }

    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<Export>("kind");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<qint64>("bytes"); // the disk's size, or the file-size limit
        QTest::addColumn<QString>("ext");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("title");
        // What the description says beyond the user's file and the reason.
        QTest::addColumn<QString>("saying");

        const QString saveTitle = QStringLiteral("FreeImage Save Encounted and Error Saving");
        const QString movieTitle = QStringLiteral("Export Movie");
        const QString nothing = QStringLiteral("Nothing was saved, and no file was replaced.");
        const QString movieFrames = QStringLiteral("Could not save\nThe movie's frames could not be written for ");
        const QString encoder = QStringLiteral("Could not save\nffmpeg could not make ");

        // Pictures are held in files of their own, as large as their pixels:
        // a limit just above that stops only a file that is larger, which a
        // 32-bit BMP is by its 54-byte header.
        const qint64 sheetPixels = 4LL * (2 * kFrameSide) * (2 * kFrameSide);
        const qint64 framePixels = 4LL * kFrameSide * kFrameSide;
        QTest::newRow("sheet, full disk") << Export::Sheet << Fault::FullDiskAtTarget << 96LL * 1024 << "png" << ENOSPC
                                          << saveTitle << "Could not save ";
        QTest::newRow("sheet, write limit") << Export::Sheet << Fault::WriteLimit << sheetPixels + 20 << "bmp" << EFBIG
                                            << saveTitle << "Could not save ";
        // The disk fills up while the stripes are encoded at once. (A limit
        // on file size would stop the sheet's own pixels first here; the
        // converter's tests set one once the pixels are in place.)
        QTest::newRow("tall sheet, full disk") << Export::TallSheet << Fault::FullDiskAtTarget << 256LL * 1024 << "png"
                                               << ENOSPC << saveTitle << "Could not save ";
        QTest::newRow("frames, full disk")
            << Export::Frames << Fault::FullDiskAtTarget << 160LL * 1024 << "png" << ENOSPC << saveTitle << nothing;
        QTest::newRow("frames, write limit")
            << Export::Frames << Fault::WriteLimit << framePixels + 20 << "bmp" << EFBIG << saveTitle << nothing;
        QTest::newRow("movie, full temporary folder") << Export::Movie << Fault::FullTemporaryLocation << 96LL * 1024
                                                      << "mp4" << ENOSPC << movieTitle << movieFrames;
        QTest::newRow("movie, full disk")
            << Export::Movie << Fault::FullDiskAtTarget << 96LL * 1024 << "mp4" << ENOSPC << movieTitle << encoder;
        QTest::newRow("movie, write limit")
            << Export::Movie << Fault::WriteLimit << 120LL * 1024 << "mp4" << EFBIG << movieTitle << encoder;
    }

    void failedWriteKeepsTheOldFile()
    {
        QFETCH(Export, kind);
        QFETCH(Fault, fault);
        QFETCH(qint64, bytes);
        QFETCH(QString, ext);
        QFETCH(int, error);
        QFETCH(QString, title);
        QFETCH(QString, saying);
        if (kind == Export::Movie && QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is needed");

        std::unique_ptr<Test::SmallDisk> disk;
        if (fault != Fault::WriteLimit) {
            disk = std::make_unique<Test::SmallDisk>(bytes);
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->whyNot()));
        }
        const QString folder = fault == Fault::FullDiskAtTarget ? disk->path() : mScratch.freshFolder();
        // What the user has there already: the sheet or movie the export
        // would replace, or frames of an earlier export (the first and the
        // last of the new ones' names) and another file beside them.
        const QString old = folder + (kind == Export::Frames ? QStringLiteral("/Frame0.") : QStringLiteral("/old.")) + ext;
        const QByteArray oldContent = Test::randomBytes(16 * 1024);
        QVERIFY(Test::writeFile(old, oldContent));
        QStringList expected{QFileInfo(old).fileName()};
        if (kind == Export::Frames) {
            for (const QString& name : {QStringLiteral("Frame7.") + ext, QStringLiteral("notes.txt")}) {
                QVERIFY(Test::writeFile(folder + QLatin1Char('/') + name, oldContent));
                expected << name;
            }
            expected.sort();
        }

        const QByteArray systemTemporary = qgetenv("TMPDIR");
        if (fault == Fault::FullTemporaryLocation)
            qputenv("TMPDIR", QFile::encodeName(disk->path()));
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        {
            std::unique_ptr<Test::FileSizeLimit> limit;
            if (fault == Fault::WriteLimit) {
                limit = std::make_unique<Test::FileSizeLimit>(bytes);
                QVERIFY(limit->isSet());
            }
            runExport(kind, ext, folder, old);
        }
        qputenv("TMPDIR", systemTemporary);

        const QList<QVariantMap> records = errorRecords(errors);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().value(QStringLiteral("title")).toString(), title);
        const QString description = records.first().value(QStringLiteral("description")).toString();
        QVERIFY2(description.contains(saying), qPrintable(description));
        QVERIFY2(description.contains(systemReason(error)), qPrintable(description));
        // The user's file, never the program's hidden or temporary ones.
        QVERIFY2(description.contains(kind == Export::Frames ? folder + QStringLiteral("/Frame") : old),
                 qPrintable(description));
        QVERIFY2(!description.contains(QStringLiteral(".cellwright-")), qPrintable(description));
        if (disk && fault == Fault::FullTemporaryLocation)
            QVERIFY2(!description.contains(disk->path()), qPrintable(description));

        // Every file the user had is byte for byte as it was, and nothing
        // else is there: an export writes all of its files or none.
        for (const QString& name : expected)
            QCOMPARE(Test::readFile(folder + QLatin1Char('/') + name), oldContent);
        QCOMPARE(entriesOf(folder), expected);
    }

    // Room for the new sheet but not for its data: the old sheet and the old
    // data, which describe each other, both stay; the new sheet never stands
    // beside the old data.
    void sheetAndDataAreReplacedTogether()
    {
        const QString folder = mScratch.freshFolder();
        const QString tiny = mScratch.source(QStringLiteral("tiny.png"));
        QVERIFY(writeSolidPng(tiny, QSize(2, 2), Qt::red));
        QVariantList frames;
        for (int i = 0; i < 300; ++i)
            frames << wholeFrame(tiny, QSize(2, 2));
        QVariantMap record = documentRecord(frames, QSizeF(2, 2), 20, QSizeF(40, 30));
        record.insert(startFrameKey, 0);
        record.insert(endFrameKey, 299);
        record.insert(fileExtKey, QStringLiteral("png"));
        record.insert(bitDepthKey, 32);
        record.insert(sheetPaddingKey, QSizeF(0, 0));
        record.insert(atlasDataFormatKey, QStringLiteral("hash"));
        const QString sheet = folder + QStringLiteral("/walk.png");
        const QString data = folder + QStringLiteral("/walk.json");
        QVERIFY(Test::writeFile(sheet, Test::randomBytes(1024)));
        QVERIFY(Test::writeFile(data, Test::randomBytes(1024)));
        const QByteArray oldSheet = Test::readFile(sheet);
        const QByteArray oldData = Test::readFile(data);
        QSignalSpy errors(CW::getInstance(), &CW::postError);
        {
            // The sheet of 40 x 30 red pixels takes about a hundred bytes,
            // the data of 300 frames tens of kilobytes.
            const Test::FileSizeLimit limit(8 * 1024);
            QVERIFY(limit.isSet());
            ImageUtil exporter;
            exporter.processAsSheet(record, sheet);
        }
        const QList<QVariantMap> records = errorRecords(errors);
        QCOMPARE(records.size(), 1);
        const QString description = records.first().value(QStringLiteral("description")).toString();
        QVERIFY2(description.contains(data) && description.contains(systemReason(EFBIG)), qPrintable(description));
        QCOMPARE(Test::readFile(sheet), oldSheet);
        QCOMPARE(Test::readFile(data), oldData);
        QCOMPARE(entriesOf(folder), (QStringList{QStringLiteral("walk.json"), QStringLiteral("walk.png")}));
    }
};

QTEST_MAIN(TestFaultyExports)
#include "tst_faultyexports.moc"
