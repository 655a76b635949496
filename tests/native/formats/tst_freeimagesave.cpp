// Writing through the still-image converter: every saveable format and depth
// read back from a real file, the five error records, and the guarantee that
// a failed save neither loses the old file nor leaves a temporary one behind.
#include "fixtures.h"
#include "formats/filereplacement.h"
#include "formats/freeimageconverter.h"
#include "formats/saveplaceproblem.h"
#include "services/cw.h"
#include "shared/faultydisk.h"
#include "shared/testutils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Cellwright;
using namespace Cellwright::FormatsTest;

namespace {

// The system's words for an error number, as the saver reports them.
QString systemReason(int error)
{
    // Used for EFBIG below, so the expected reason follows the running system's wording rather
    // than a fixed English string.
    return QString::fromLocal8Bit(std::strerror(error));
}

// Returns only the permission bits, masked with 0777, so modes compare directly with values such
// as 0644. It returns -1 when stat fails, for instance on a missing path.
int modeOf(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

// Hidden entries are listed too, so a leftover temporary file, whose name starts with a dot, would
// show up. Sorting by name keeps comparisons stable.
QStringList entriesOf(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestFreeImageSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tolerance is the mean absolute error allowed per pixel. At 24 bits it is summed over
    // three channels; at 8 bits it applies to the grey level alone.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("tolerance"); // mean error per pixel allowed: JPEG is lossy

        QTest::newRow("png 32") << "png" << 32 << 0;
        QTest::newRow("png 24") << "png" << 24 << 0;
        QTest::newRow("png 8") << "png" << 8 << 0;
        QTest::newRow("tga 32") << "tga" << 32 << 0;
        QTest::newRow("tga 24") << "tga" << 24 << 0;
        QTest::newRow("bmp 24") << "bmp" << 24 << 0;
        QTest::newRow("bmp 8") << "bmp" << 8 << 0;
        QTest::newRow("jpeg 24") << "jpeg" << 24 << 24;
        QTest::newRow("jpeg 8") << "jpeg" << 8 << 8;
    }

    void roundTrip()
    {
        QFETCH(QString, ext);
        QFETCH(int, depth);
        QFETCH(int, tolerance);
        QTemporaryDir dir;
        const QString path = dir.filePath("out." + ext);
        const int width = 16, height = 8;
        const std::shared_ptr<Image> image = patternImage(width, height);

        QSignalSpy errors(V1::CW::getInstance(), &V1::CW::postError);
        // save returns nothing, so a failure shows only as a posted error record, which the spy
        // counts.
        FreeImageConverter().save(fileUrl(path), *image, unsigned(depth));
        QCOMPARE(errors.count(), 0);
        // The folder holds only the target afterwards, so no temporary file is left behind by a
        // successful save.
        QCOMPARE(entriesOf(dir.path()), QStringList{"out." + ext});

        // Read back with FreeImage itself, independently of the converter.
        const BitmapHandle written(FreeImage_Load(FreeImage_GetFileType(QFile::encodeName(path).constData()),
                                                  QFile::encodeName(path).constData(), 0));
        QVERIFY(written);
        QCOMPARE(int(FreeImage_GetBPP(written.get())), depth);
        QCOMPARE(int(FreeImage_GetWidth(written.get())), width);
        QCOMPARE(int(FreeImage_GetHeight(written.get())), height);
        // Lossless formats must match exactly; JPEG only on average.
        long long totalError = 0;
        for (int row = 0; row < height; ++row) {
            const BYTE* pixel = FreeImage_GetScanLine(written.get(), row);
            // The pixel pointer advances depth / 8 bytes per column: 4, 3 or 1.
            for (int x = 0; x < width; ++x, pixel += depth / 8) {
                // An 8-bit file stores a palette index, so the red channel of that palette entry
                // is taken as the written grey level.
                if (depth == 8) {
                    // FreeImage's greyscale: a weighted sum of the three colours.
                    const int grey = int(0.2126 * patternRed(x, row) + 0.7152 * patternGreen(x, row)
                                         + 0.0722 * patternBlue(x, row) + 0.5);
                    const int error = qAbs(FreeImage_GetPalette(written.get())[*pixel].rgbRed - grey);
                    // In the lossless 8-bit case, one level of difference per pixel is forgiven to
                    // allow for rounding of the weighted sum. JPEG rows count the raw error.
                    totalError += tolerance ? error : qMax(0, error - 1);
                    continue;
                }
                totalError += qAbs(pixel[FI_RGBA_RED] - patternRed(x, row))
                              + qAbs(pixel[FI_RGBA_GREEN] - patternGreen(x, row))
                              + qAbs(pixel[FI_RGBA_BLUE] - patternBlue(x, row));
                if (depth == 32)
                    QCOMPARE(pixel[FI_RGBA_ALPHA], patternAlpha(x, row));
            }
        }
        // For "jpeg 24" at 16 by 8 pixels the total may reach 24 × 128 = 3072, while lossless rows
        // must total 0. The total is printed when the check fails.
        QVERIFY2(totalError <= tolerance * width * height, qPrintable(QString::number(totalError)));

        // And through the converter: the decoded picture is the saved one.
        FreeImageConverter reader;
        reader.open(fileUrl(path));
        QVERIFY(reader.getImage());
        QCOMPARE(reader.getImage()->getWidth(), width);
        // hadAlpha is expected only after a 32-bit save.
        QCOMPARE(reader.getImage()->hadAlpha(), depth == 32);
    }

    // A picture kept in decoded byte order (blue first) saves to the very
    // same file as the same picture in the usual red-first order.
    void decodedOrderSavesTheSameFile_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<int>("depth"); // 0: the picture's own depth

        QTest::newRow("png 32") << "png" << 32;
        QTest::newRow("png own depth") << "png" << 0;
        QTest::newRow("png 24") << "png" << 24;
        QTest::newRow("png 8") << "png" << 8;
        QTest::newRow("tga 32") << "tga" << 32;
        QTest::newRow("bmp 24") << "bmp" << 24;
    }

    void decodedOrderSavesTheSameFile()
    {
        QFETCH(QString, ext);
        QFETCH(int, depth);
        QTemporaryDir dir;
        // A depth of 0 in the row passes no depth at all, so the save keeps the picture's own
        // depth.
        const std::optional<unsigned> bitDepth = depth ? std::optional<unsigned>(unsigned(depth)) : std::nullopt;
        const std::shared_ptr<Image> redFirst = patternImage(13, 7);
        // The copy is made before swapping red and blue, so the two pictures differ only in
        // channel order.
        Image blueFirst(*redFirst);
        blueFirst.swapRnB();

        QSignalSpy errors(V1::CW::getInstance(), &V1::CW::postError);
        const FreeImageConverter converter;
        converter.save(fileUrl(dir.filePath("usual." + ext)), *redFirst, bitDepth);
        // Unlike save, saveReporting returns whether it succeeded. ChannelOrder::AsDecoded tells
        // it the data is already blue first.
        QVERIFY(converter.saveReporting(fileUrl(dir.filePath("decoded." + ext)), blueFirst, bitDepth, ChannelOrder::AsDecoded));
        QCOMPARE(errors.count(), 0);

        const QByteArray usual = Cellwright::Test::readFile(dir.filePath("usual." + ext));
        QVERIFY(!usual.isEmpty());
        // The two files must be identical byte for byte.
        QCOMPARE(Cellwright::Test::readFile(dir.filePath("decoded." + ext)), usual);
        // The picture itself is left as it was.
        QCOMPARE(blueFirst.getData()[0], redFirst->getData()[2]);
    }

    void savingReplacesAnExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("sheet.png");
        QVERIFY(writeBytes(path, "the old sheet"));
        // Owner read and write only, so a group-readable result would show the new file had not
        // inherited the old permissions.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        FreeImageConverter().save(fileUrl(path), *patternImage(4, 4), 32u);
        // The content now begins with the PNG signature, so the old text was replaced rather than
        // kept.
        QVERIFY(Cellwright::Test::readFile(path).startsWith("\x89PNG"));
        // The old file's permissions carry over; a new file would be readable by the group.
        QVERIFY(QFile::permissions(path).testFlag(QFileDevice::WriteOwner));
        QVERIFY(!QFile::permissions(path).testFlag(QFileDevice::ReadGroup));
        QCOMPARE(entriesOf(dir.path()), QStringList{"sheet.png"});
    }

    void savingWithoutDepthKeepsTheImageDepth()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("plain.tga");
        // No depth is requested, so the 32 bits per pixel checked below must come from the picture
        // itself.
        FreeImageConverter().save(fileUrl(path), *patternImage(3, 2), std::nullopt);
        const BitmapHandle written(FreeImage_Load(FIF_TARGA, QFile::encodeName(path).constData(), 0));
        QVERIFY(written);
        QCOMPARE(int(FreeImage_GetBPP(written.get())), 32);
    }

    // Each failure posts exactly one record with the documented texts, leaves
    // what was at the target untouched and leaves no temporary file behind.
    void errorRecords_data()
    {
        QTest::addColumn<QString>("target"); // relative to a fresh folder
        QTest::addColumn<int>("depth");      // 0: no depth given
        QTest::addColumn<QString>("imageKind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description"); // %1 is the target's native path, %2 its folder's

        QTest::newRow("depth 16") << "a.png" << 16 << "pattern" << "Unsupported Save Bit Depth"
                                  << "Could not save %1 with bit depth 16";
        // The table uses -1 for an explicit depth of 0, because 0 there means that no depth is
        // passed at all.
        QTest::newRow("depth 0") << "a.png" << -1 << "pattern" << "Unsupported Save Bit Depth"
                                 << "Could not save %1 with bit depth 0";
        QTest::newRow("unknown extension") << "a.xyz" << 32 << "pattern" << "Save Error Unknown Format"
                                           << "Could not find format from %1";
        // jpg can only be opened, so saving to it is refused as an unknown format, while jpeg
        // saves.
        QTest::newRow("open-only extension") << "a.jpg" << 24 << "pattern" << "Save Error Unknown Format"
                                             << "Could not find format from %1";
        // The format comes from the file name alone. "sheets.png/frame" has a dot only in its
        // folder part, so no format is found.
        QTest::newRow("dot in folder only") << "sheets.png/frame" << 32 << "pattern"
                                            << "Save Error Unknown Format" << "Could not find format from %1";
        QTest::newRow("no pixels") << "a.png" << 32 << "empty" << "Save Error Could Create Source"
                                   << "Could not create source from %1";
        QTest::newRow("no pixels at 8 bits") << "a.png" << 8 << "empty" << "Save Error Could Create Source"
                                             << "Could not create source from %1";
        // An indexed picture cannot become an 8-bit source, and the "no layout to write" row shows
        // it also fails at its own depth.
        QTest::newRow("indexed at 8 bits") << "a.png" << 8 << "indexed" << "Save Error Could Create Source"
                                           << "Could not create source from %1";
        // JPEG refuses a 32-bit picture inside FreeImage's own save, which yields the generic save
        // title.
        QTest::newRow("jpeg refuses alpha") << "a.jpeg" << 32 << "pattern"
                                            << "FreeImage Save Encounted and Error Saving" << "Could not save %1";
        QTest::newRow("no layout to write") << "a.png" << 0 << "indexed"
                                            << "FreeImage Save Encounted and Error Saving" << "Could not save %1";
        // Which folder keeps the file out, and why, in plain words.
        QTest::newRow("missing folder") << "nowhere/a.png" << 32 << "pattern"
                                        << "FreeImage cannot write to a protected dir"
                                        << "Could not save %1: the folder %2 does not exist";
        QTest::newRow("read-only folder") << "locked/a.png" << 32 << "pattern"
                                          << "FreeImage cannot write to a protected dir"
                                          << "Could not save %1: you have no permission to write into the folder %2";
        // The description of this row has no %2, so only the native path is filled in.
        QTest::newRow("target is a folder")
            << "taken.png" << 32 << "pattern"
            << "FreeImage cannot write to a protected dir"
            << "Could not save %1: a folder of that name is in the way, and a folder is never replaced by a file";
    }

    void errorRecords()
    {
        QFETCH(QString, target);
        QFETCH(int, depth);
        QFETCH(QString, imageKind);
        QFETCH(QString, title);
        QFETCH(QString, description);

        QTemporaryDir dir;
        const QString path = dir.filePath(target);
        const QString nativePath = QDir::toNativeSeparators(path);
        // Something the user already has at the target, which must survive.
        if (target == QLatin1String("taken.png")) {
            QVERIFY(QDir(dir.path()).mkpath("taken.png/inside"));
        } else if (target.startsWith(QLatin1String("locked/"))) {
            if (geteuid() == 0)
                QSKIP("root writes into read-only folders");
            QVERIFY(QDir(dir.path()).mkpath("locked"));
            QVERIFY(writeBytes(path, "precious"));
            // Owner read and execute only: the existing file stays reachable, but nothing can be
            // created in the folder.
            QVERIFY(QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else if (!target.contains('/')) {
            QVERIFY(writeBytes(path, "precious"));
        }
        // A snapshot of the top folder, to prove the failed save added and removed nothing there.
        const QStringList before = entriesOf(dir.path());

        // An "empty" picture has width 0 and so no pixels; "indexed" uses INDEXED_U8 storage.
        std::shared_ptr<Image> image;
        if (imageKind == QLatin1String("pattern"))
            image = patternImage(4, 3);
        else if (imageKind == QLatin1String("empty"))
            image = std::make_shared<Image>(0, 3, 1, Type::RGBA_U8);
        else
            image = std::make_shared<Image>(4, 3, 1, Type::INDEXED_U8);

        // 0 maps to no depth, -1 to an explicit 0, and anything else to its own value.
        const std::optional<unsigned int> bitDepth =
            depth == 0 ? std::nullopt : std::optional<unsigned int>(depth < 0 ? 0u : unsigned(depth));
        QSignalSpy errors(V1::CW::getInstance(), &V1::CW::postError);
        FreeImageConverter().save(fileUrl(path), *image, bitDepth);

        QCOMPARE(errors.count(), 1);
        const QVariantMap record = errors.first().first().toMap();
        QCOMPARE(record.value("title").toString(), title);
        const QString nativeFolder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        // Descriptions with %2 also name the target's folder. arg(a, b) fills %1 and %2 in a
        // single pass.
        QCOMPARE(record.value("description").toString(),
                 description.contains("%2") ? description.arg(nativePath, nativeFolder) : description.arg(nativePath));
        QCOMPARE(entriesOf(dir.path()), before);
        // Wherever a file stood at the target, its content must still be "precious".
        if (QFileInfo(path).isFile())
            QCOMPARE(Cellwright::Test::readFile(path), QByteArray("precious"));
        // The locked folder still holds only a.png. Write permission is then restored so that
        // QTemporaryDir can delete the folder.
        if (target.startsWith(QLatin1String("locked/"))) {
            QCOMPARE(entriesOf(dir.filePath("locked")), QStringList{"a.png"});
            QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                              | QFileDevice::ExeOwner);
        }
    }

    // The step and errno together choose the wording. ENOENT and ENOTDIR read as a missing folder,
    // and EACCES and EPERM as missing permission. An unlisted error such as EIO wraps the system's
    // words. A failure while writing, or with error 0, gives the system's words alone.
    void savePlaceProblemNamesTheFolder_data()
    {
        using Step = FileReplacement::Failure::Step;
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("expected");
        // The target is /home/ann/out/a.png; the system's reason is "system says".
        QTest::newRow("missing folder") << int(Step::Creating) << ENOENT << "the folder /home/ann/out does not exist";
        QTest::newRow("a file where the folder should be")
            << int(Step::Creating) << ENOTDIR << "the folder /home/ann/out does not exist";
        QTest::newRow("no permission") << int(Step::Creating) << EACCES
                                       << "you have no permission to write into the folder /home/ann/out";
        QTest::newRow("not permitted when replacing")
            << int(Step::Replacing) << EPERM << "you have no permission to write into the folder /home/ann/out";
        QTest::newRow("read-only disk") << int(Step::Creating) << EROFS
                                        << "the folder /home/ann/out is on a disk that can only be read";
        QTest::newRow("full disk while creating")
            << int(Step::Creating) << ENOSPC << "the disk that holds the folder /home/ann/out is full";
        QTest::newRow("folder in the way")
            << int(Step::Replacing) << EISDIR
            << "a folder of that name is in the way, and a folder is never replaced by a file";
        QTest::newRow("other error") << int(Step::Creating) << EIO
                                     << "the folder /home/ann/out could not be written into (system says)";
        QTest::newRow("while writing, the system's words") << int(Step::Writing) << ENOSPC << "system says";
        QTest::newRow("no system error") << int(Step::Replacing) << 0 << "system says";
    }

    void savePlaceProblemNamesTheFolder()
    {
        QFETCH(int, step);
        QFETCH(int, error);
        QFETCH(QString, expected);
        const FileReplacement::Failure failure{FileReplacement::Failure::Step(step), QStringLiteral("system says"),
                                               error};
        // The folder named is the parent of the target path.
        QCOMPARE(savePlaceProblem(failure, QStringLiteral("/home/ann/out/a.png")), expected);
    }

    void temporaryNamesAreSixteenDistinctCharacters()
    {
        QSet<QString> seen;
        for (int i = 0; i < 20; ++i) {
            // Each draw must be 16 letters or digits with no character repeated, and all 20 draws
            // must differ.
            const QString name = FileReplacement::randomString(16);
            QVERIFY(QRegularExpression("^[0-9A-Za-z]{16}$").match(name).hasMatch());
            // A set of the name's characters has 16 members only if no character repeats.
            QCOMPARE(QSet<QChar>(name.begin(), name.end()).size(), 16);
            seen.insert(name);
        }
        QCOMPARE(seen.size(), 20);
    }

    // The half-written file is never readable by more people than the file it
    // replaces; a new file starts private and ends with the usual permissions.
    void temporaryFileKeepsTheTargetsPermissions_data()
    {
        QTest::addColumn<int>("targetMode"); // -1: no file there yet
        QTest::addColumn<int>("whileWriting");
        QTest::addColumn<int>("afterwards");
        QTest::newRow("private target") << 0600 << 0600 << 0600;
        QTest::newRow("group-readable target") << 0640 << 0640 << 0640;
        QTest::newRow("world-readable target") << 0644 << 0644 << 0644;
        QTest::newRow("new target") << -1 << 0600 << 0644;
    }

    void temporaryFileKeepsTheTargetsPermissions()
    {
        QFETCH(int, targetMode);
        QFETCH(int, whileWriting);
        QFETCH(int, afterwards);
        // A fixed umask of 022 makes the final 0644 of a new file predictable whatever mask the
        // tester runs under. It is restored at the end.
        const mode_t previousMask = ::umask(022);
        QTemporaryDir dir;
        const QString target = dir.filePath("keep.png");
        if (targetMode >= 0) {
            QVERIFY(writeBytes(target, "old"));
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(targetMode)), 0);
        }
        // prepare() creates the temporary file beside the target, write() fills it, and commit()
        // puts it in place of the target. The calls must come in that order.
        FileReplacement replacement(target);
        QVERIFY(replacement.prepare());
        // While the file is being written, the temporary copies the target's mode, or uses 0600
        // when there is no target yet.
        QCOMPARE(modeOf(replacement.temporaryPath()), whileWriting);
        QVERIFY(replacement.write("new", 3));
        QVERIFY(replacement.commit());
        QCOMPARE(modeOf(target), afterwards);
        QCOMPARE(Cellwright::Test::readFile(target), QByteArray("new"));
        ::umask(previousMask);
    }

    // What did not reach the disk whole never replaces the target.
    void incompleteContentIsRefused_data()
    {
        // sizeLimit installs a Cellwright::Test::FileSizeLimit. Writing 8192 bytes against a limit
        // of 4096 fails with EFBIG, whose system text becomes the recorded reason.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("sizeLimit"); // 0: none
        QTest::addColumn<QString>("reason");
        // With no write at all, commit is refused with "nothing was written".
        QTest::newRow("nothing written") << QByteArray() << 0LL << "nothing was written";
        QTest::newRow("past the file-size limit") << QByteArray(8192, 'x') << 4096LL << systemReason(EFBIG);
    }

    void incompleteContentIsRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, sizeLimit);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString target = dir.filePath("keep.png");
        QVERIFY(writeBytes(target, "old"));
        FileReplacement replacement(target);
        QVERIFY(replacement.prepare());
        {
            // The limit lives only inside this block, so it is lifted before commit and the checks
            // that follow.
            std::unique_ptr<Cellwright::Test::FileSizeLimit> limit;
            if (sizeLimit > 0)
                limit = std::make_unique<Cellwright::Test::FileSizeLimit>(sizeLimit);
            if (!content.isEmpty())
                QVERIFY(!replacement.write(content.constData(), content.size()));
        }
        // After the refused commit, failure() holds the reason, the folder still holds only
        // keep.png, and its content is still "old".
        QVERIFY(!replacement.commit());
        QVERIFY(replacement.failure());
        QCOMPARE(replacement.failure()->reason, reason);
        QCOMPARE(entriesOf(dir.path()), QStringList{"keep.png"});
        QCOMPARE(Cellwright::Test::readFile(target), QByteArray("old"));
    }

    void uncommittedReplacementLeavesNothing()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("keep.png");
        QVERIFY(writeBytes(target, "old"));
        {
            FileReplacement replacement(target);
            // The temporary name is hidden, starts with .cellwright-, ends with .temp, and sits in
            // the target's folder.
            QVERIFY(replacement.temporaryPath().endsWith(".temp"));
            QVERIFY(QFileInfo(replacement.temporaryPath()).fileName().startsWith(".cellwright-"));
            QCOMPARE(QFileInfo(replacement.temporaryPath()).absolutePath(), QFileInfo(target).absolutePath());
            QVERIFY(replacement.prepare());
            // Even content put into the temporary file directly is removed once the replacement is
            // destroyed without commit.
            QVERIFY(writeBytes(replacement.temporaryPath(), "half written"));
        }
        QCOMPARE(entriesOf(dir.path()), QStringList{"keep.png"});
        QCOMPARE(Cellwright::Test::readFile(target), QByteArray("old"));
    }
};

QTEST_GUILESS_MAIN(TestFreeImageSave)
#include "tst_freeimagesave.moc"
