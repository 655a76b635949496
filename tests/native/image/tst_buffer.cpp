/*
 * Tests Buffer, whose memory is a mapping of a temporary file, and BufferRecycling, which keeps
 * released files to hand out again. The helpers read /proc/self/maps and /proc/self/fd to learn
 * which file backs an address and how many descriptors still hold it. With them the tests can
 * check that each buffer has a file of its own and that the file is gone when it should be. The
 * cases cover zeroing, copying, swapping, shrinking, reuse of recycled files, and a full disk in a
 * forked child with a 1 MiB tmpfs.
 */
#include "image/buffer.h"
#include "image/bufferfile.h"
#include "image/image.h"

#include <FreeImage.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Cellwright;

namespace {

// The file behind the mapping that contains `address`, from /proc/self/maps.
QString mappedFile(const void* address)
{
    // Each maps line reads "begin-end perms offset device inode path", with the addresses in hex.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const auto target = reinterpret_cast<quintptr>(address);
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Lines with fewer than six fields, such as anonymous mappings with no path, are skipped.
        if (fields.size() < 6)
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        const quintptr begin = range.value(0).toULongLong(nullptr, 16);
        const quintptr end = range.value(1).toULongLong(nullptr, 16);
        // The range is half-open; end is the first address past the mapping.
        if (target >= begin && target < end)
            return QString::fromLocal8Bit(fields.mid(5).join(' '));
    }
    return {};
}

// How many of this process's open descriptors refer to `path`.
int openDescriptorsOf(const QString& path)
{
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : descriptors.entryList(QDir::Files | QDir::System)) {
        // Each entry is a link to the open file; its target text is compared with path as given.
        if (QFile::symLinkTarget(descriptors.filePath(entry)) == path)
            ++count;
    }
    return count;
}

bool allZero(const unsigned char* data, long long size)
{
    for (long long i = 0; i < size; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

} // namespace

class BufferTest : public QObject
{
    Q_OBJECT

private slots:
    void memoryIsAZeroedTemporaryFileRemovedWithTheBuffer();
    void zeroSizeGivesNoMemory();
    void initOfZeroKeepsTheMemory();
    void initReplacesWithZeroedMemory_data();
    void initReplacesWithZeroedMemory();
    void copiesAreDeepAndSeparateFiles();
    void assignmentFromEmptyRecordsNoSize();
    void fullDiskLeavesTheBufferWithoutMemory();
    void shrinkKeepsTheStartAndGivesBackTheRest_data();
    void shrinkKeepsTheStartAndGivesBackTheRest();
    void swapExchangesMemoryAndFiles();
    void recyclingHandsReleasedFilesOnCleared_data();
    void recyclingHandsReleasedFilesOnCleared();
    void recyclingEndsByRemovingTheKeptFiles();
};

void BufferTest::memoryIsAZeroedTemporaryFileRemovedWithTheBuffer()
{
    QString path;
    {
        Buffer small(1);
        QVERIFY(small.hasMemory());
        Buffer buffer(10000);
        QVERIFY(buffer.hasMemory());
        QCOMPARE(buffer.getSize(), 10000LL);
        QVERIFY(allZero(buffer.getData(), buffer.getSize()));
        // The mapping starts on a 4096-byte page boundary.
        QCOMPARE(reinterpret_cast<quintptr>(buffer.getData()) % 4096, quintptr(0));

        // Qt may create the file without a name (shown as "... (deleted)");
        // either way it lives in the temporary folder and stays open.
        path = mappedFile(buffer.getData());
        QVERIFY2(path.startsWith(QDir::tempPath() + QLatin1Char('/')), qPrintable(path));
        QCOMPARE(openDescriptorsOf(path), 1);
        // Even a one-byte buffer has a file separate from the large one.
        QVERIFY(mappedFile(small.getData()) != path);
    }
    // Neither a name, a descriptor nor a mapping keeps the file alive.
    const QString name = path.section(QLatin1Char(' '), 0, 0);
    QVERIFY2(!QFile::exists(name), qPrintable(name));
    QCOMPARE(openDescriptorsOf(path), 0);
}

void BufferTest::zeroSizeGivesNoMemory()
{
    Buffer buffer(0);
    QVERIFY(!buffer.hasMemory());
    QCOMPARE(buffer.getSize(), 0LL);
    // A zero-size bigMalloc gives null, and bigFree accepts null.
    QVERIFY(!buffer.bigMalloc(0));
    buffer.bigFree(nullptr);
}

void BufferTest::initOfZeroKeepsTheMemory()
{
    Buffer buffer(64);
    buffer.getData()[5] = 42;
    unsigned char* before = buffer.getData();
    // init(0) changes nothing: same address, size and contents.
    buffer.init(0);
    QCOMPARE(buffer.getData(), before);
    QCOMPARE(buffer.getSize(), 64LL);
    QCOMPARE(int(buffer.getData()[5]), 42);
}

void BufferTest::initReplacesWithZeroedMemory_data()
{
    QTest::addColumn<long long>("first");
    QTest::addColumn<long long>("second");
    QTest::newRow("smaller") << 8192LL << 100LL;
    QTest::newRow("same") << 4096LL << 4096LL;
    QTest::newRow("larger") << 100LL << 70000LL;
}

void BufferTest::initReplacesWithZeroedMemory()
{
    QFETCH(long long, first);
    QFETCH(long long, second);
    // The buffer reuses its file; old bytes must not show through the new mapping.
    Buffer buffer(first);
    std::memset(buffer.getData(), 0xAB, static_cast<size_t>(first));
    buffer.init(second);
    QVERIFY(buffer.hasMemory());
    QCOMPARE(buffer.getSize(), second);
    // The whole new size must read zero, including bytes the 0xAB fill wrote before.
    QVERIFY(allZero(buffer.getData(), second));
}

void BufferTest::copiesAreDeepAndSeparateFiles()
{
    Buffer original(300);
    for (int i = 0; i < 300; ++i)
        original.getData()[i] = static_cast<unsigned char>(i);

    Buffer copy(original);
    Buffer assigned(17);
    // assigned had 17 bytes of its own; afterwards it holds 300 in a separate file.
    assigned = original;
    for (const Buffer* other : {&copy, &assigned}) {
        QCOMPARE(other->getSize(), 300LL);
        QVERIFY(other->getData() != original.getData());
        QVERIFY(mappedFile(other->getData()) != mappedFile(original.getData()));
        QCOMPARE(std::memcmp(other->getData(), original.getData(), 300), 0);
    }
    copy.getData()[7] = 0xFF;
    assigned.getData()[8] = 0xFF;
    QCOMPARE(int(original.getData()[7]), 7);
    QCOMPARE(int(original.getData()[8]), 8);

    // Self-assignment must keep the contents: byte 8 stays 0xFF.
    assigned = assigned;
    QCOMPARE(int(assigned.getData()[8]), 0xFF);
}

void BufferTest::assignmentFromEmptyRecordsNoSize()
{
    Buffer buffer(64);
    buffer = Buffer();
    QVERIFY(!buffer.hasMemory());
    QCOMPARE(buffer.getSize(), 0LL);
    // Copy-constructing from an empty buffer also gives no memory.
    QVERIFY(!Buffer(Buffer()).hasMemory());
}

// A picture larger than the free space of the temporary folder must leave an
// empty image rather than a mapping that faults on the first write. The check
// runs in a child process with a 1 MiB temporary folder of its own (a private
// mount namespace), so a fault kills the child, not the test.
void BufferTest::shrinkKeepsTheStartAndGivesBackTheRest_data()
{
    QTest::addColumn<long long>("size");
    QTest::addColumn<long long>("newSize");
    QTest::addColumn<bool>("shrunk");
    QTest::newRow("to a page") << 40000LL << 4096LL << true;
    QTest::newRow("within a page") << 10000LL << 9999LL << true;
    QTest::newRow("to one byte") << 10000LL << 1LL << true;
    QTest::newRow("same size") << 10000LL << 10000LL << true;
    QTest::newRow("larger is refused") << 10000LL << 10001LL << false;
    QTest::newRow("zero is refused") << 10000LL << 0LL << false;
    QTest::newRow("no memory") << 0LL << 0LL << false;
}

void BufferTest::shrinkKeepsTheStartAndGivesBackTheRest()
{
    QFETCH(long long, size);
    QFETCH(long long, newSize);
    QFETCH(bool, shrunk);
    Buffer buffer(size);
    for (long long i = 0; i < size; ++i)
        buffer.getData()[i] = static_cast<unsigned char>(i * 7 + 1);
    unsigned char* const data = buffer.getData();

    // Only sizes from 1 up to the current size are accepted. Larger, zero and a buffer without
    // memory return false and leave the size as it was.
    QCOMPARE(buffer.shrinkTo(newSize), shrunk);
    const long long kept = shrunk ? newSize : size;
    QCOMPARE(buffer.getSize(), kept);
    // Shrinking keeps the same address; the kept bytes are checked in place.
    QCOMPARE(buffer.getData(), data);
    for (long long i = 0; i < kept; ++i)
        QCOMPARE(buffer.getData()[i], static_cast<unsigned char>(i * 7 + 1));
    // The file behind the memory is cut back too.
    if (buffer.hasMemory())
        QCOMPARE(static_cast<long long>(::lseek(buffer.fileDescriptor(), 0, SEEK_END)), kept);
}

void BufferTest::swapExchangesMemoryAndFiles()
{
    Buffer big(20000);
    Buffer none;
    big.getData()[19999] = 42;
    unsigned char* const data = big.getData();
    const int descriptor = big.fileDescriptor();

    // Swapping with an empty buffer leaves big with no memory, size 0 and descriptor -1.
    none.swap(big);
    QCOMPARE(none.getData(), data);
    QCOMPARE(none.getSize(), 20000LL);
    QCOMPARE(none.fileDescriptor(), descriptor);
    QCOMPARE(none.getData()[19999], static_cast<unsigned char>(42));
    QVERIFY(!big.hasMemory());
    QCOMPARE(big.getSize(), 0LL);
    QCOMPARE(big.fileDescriptor(), -1);

    // Both go on working as buffers of their own afterwards.
    big.init(100);
    QVERIFY(big.hasMemory());
    // After init, big has a new file, not none's.
    QVERIFY(big.fileDescriptor() != none.fileDescriptor());
    const Buffer copy(none);
    QCOMPARE(copy.getData()[19999], static_cast<unsigned char>(42));
}

void BufferTest::fullDiskLeavesTheBufferWithoutMemory()
{
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    const QByteArray folder = QFile::encodeName(mountPoint.path());
    // Exit codes carry the child's result; NoPrivateFolder makes the parent skip rather than fail.
    enum ChildResult
    {
        Passed = 0,
        LargeImageNotEmpty = 1,
        SmallImageFailed = 2,
        NoPrivateFolder = 77
    };

    // A fault in the forked child kills only the child; the parent sees it as a signal through
    // waitpid.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Let a fault end the child quietly; the parent reports it.
        ::signal(SIGBUS, SIG_DFL);
        ::signal(SIGSEGV, SIG_DFL);
        // Makes a private mount namespace, keeps its mounts from spreading back out, and mounts a
        // 1 MiB tmpfs at the folder. Each step needs privileges the test may lack.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=1m") != 0)
            ::_exit(NoPrivateFolder);
        ::setenv("TMPDIR", folder.constData(), 1);
        int result = Passed;
        {
            // 600 × 600 × 4 = 1,440,000 bytes, more than the 1,048,576 the tmpfs holds.
            Image large(600, 600, 1, Type::RGBA_U8); // 1.4 MB
            if (!large.isEmpty()) {
                large.fill(1.0f, 1.0f, 1.0f, 1.0f); // faults if the blocks were never reserved
                result = LargeImageNotEmpty;
            }
            // A buffer without memory says why.
            const Buffer buffer(1440000);
            // failure() must give ENOSPC for both the bare buffer and the image's pixel buffer.
            if (buffer.hasMemory() || buffer.failure() != ENOSPC || large.getPixelBuffer().failure() != ENOSPC)
                result = LargeImageNotEmpty;
            // Decoding: the pixels of a large bitmap find no room either.
            FIBITMAP* bitmap = FreeImage_Allocate(600, 600, 32);
            Image decoded(0, 0, 1, Type::RGBA_U8);
            // setBitmap must report failure and leave the image empty.
            if (decoded.setBitmap(bitmap) || !decoded.isEmpty())
                result = LargeImageNotEmpty;
            FreeImage_Unload(bitmap);
            // 100 × 100 × 4 = 40,000 bytes, which fits, so small images still work once the folder
            // is nearly full.
            Image small(100, 100, 1, Type::RGBA_U8);
            small.fill(1.0f, 0.0f, 0.0f, 1.0f);
            if (small.isEmpty() || small.getData()[2] != 0)
                result = SmallImageFailed;
        }
        ::_exit(result);
    }

    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // A fault in the child shows here as death by signal, with its number reported.
    QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("child killed by signal %1").arg(WTERMSIG(status))));
    if (WEXITSTATUS(status) == NoPrivateFolder)
        QSKIP("no permission to mount a small temporary folder here");
    QCOMPARE(WEXITSTATUS(status), int(Passed));
}

void BufferTest::recyclingHandsReleasedFilesOnCleared_data()
{
    QTest::addColumn<long long>("released");
    QTest::addColumn<long long>("wanted");
    QTest::addColumn<bool>("reused");
    QTest::newRow("same size") << 65536LL << 65536LL << true;
    QTest::newRow("a little smaller") << 65536LL << 60000LL << true;
    QTest::newRow("larger") << 65536LL << 65537LL << false;
    QTest::newRow("far smaller") << 65536LL << 1000LL << false;
}

void BufferTest::recyclingHandsReleasedFilesOnCleared()
{
    QFETCH(long long, released);
    QFETCH(long long, wanted);
    QFETCH(bool, reused);
    // Recycling is on while this object lives; spareCount is a static count of kept files.
    const BufferRecycling recycling;
    QString releasedFile;
    {
        Buffer first(released);
        std::memset(first.getData(), 0xAB, static_cast<size_t>(released));
        releasedFile = mappedFile(first.getData());
    }
    // The released file is kept as the one spare.
    QCOMPARE(BufferRecycling::spareCount(), 1);

    Buffer next(wanted);
    QVERIFY(next.hasMemory());
    QCOMPARE(next.getSize(), wanted);
    // The spare is reused for the same or a slightly smaller size, and not for 65537 or 1000
    // bytes.
    QCOMPARE(mappedFile(next.getData()) == releasedFile, reused);
    QCOMPARE(BufferRecycling::spareCount(), reused ? 0 : 1);
    // Nothing of the earlier picture shows through.
    QVERIFY(allZero(next.getData(), wanted));
}

void BufferTest::recyclingEndsByRemovingTheKeptFiles()
{
    QString path;
    {
        const BufferRecycling outer;
        {
            const BufferRecycling inner;
            Buffer buffer(20000);
            path = mappedFile(buffer.getData());
        }
        // Another job still runs: the file waits for it.
        QCOMPARE(BufferRecycling::spareCount(), 1);
        QCOMPARE(openDescriptorsOf(path), 1);
    }
    // Once the outer recycling ends, the kept file is removed and no descriptor refers to it.
    QCOMPARE(BufferRecycling::spareCount(), 0);
    QCOMPARE(openDescriptorsOf(path), 0);

    // Without recycling a released file goes at once.
    {
        Buffer buffer(20000);
        path = mappedFile(buffer.getData());
    }
    QCOMPARE(BufferRecycling::spareCount(), 0);
    QCOMPARE(openDescriptorsOf(path), 0);
}

// Runs under a QCoreApplication; no GUI is needed.
QTEST_GUILESS_MAIN(BufferTest)
#include "tst_buffer.moc"
