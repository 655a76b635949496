#include "image/bufferfile.h"

#include "platform/ownedtemporaries.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Cellwright {

namespace {

// Released files are kept only up to these bounds: a sprite job cycles
// through a few pictures of one size, and a sheet-sized picture is made once.
constexpr long long kLargestSpare = 16LL * 1024 * 1024;
constexpr long long kSpareBytes = 64LL * 1024 * 1024;
constexpr std::size_t kSpareFiles = 32;

long long pageSize()
{
    static const long long size = std::max(4096L, ::sysconf(_SC_PAGESIZE));
    return size;
}

long long roundedToPages(long long size)
{
    return (size + pageSize() - 1) / pageSize() * pageSize();
}

// A file without a name in the system temporary folder: nothing is left
// behind when the program ends, however it ends. File systems without unnamed
// files get a named one by the program's naming rule, unlinked at once.
int openUnnamedFile()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    const int descriptor = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor >= 0)
        return descriptor;
    QByteArray name = QFile::encodeName(OwnedTemporaries::locationTemplate());
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.constData());
    return named;
}

void closeFile(BufferFile& file)
{
    if (file.data)
        ::munmap(file.data, static_cast<std::size_t>(roundedToPages(file.capacity)));
    if (file.descriptor >= 0)
        ::close(file.descriptor);
    file = BufferFile();
}

// A new file reads as zeros. Its blocks are reserved before it is mapped: a
// mapping of a file whose blocks the disk cannot supply faults (SIGBUS) on
// the first write, whereas a failed reservation just fails the buffer.
BufferFile makeFile(long long size)
{
    BufferFile file;
    const auto failed = [&file](int error) {
        closeFile(file);
        file.error = error;
        return file;
    };
    file.descriptor = openUnnamedFile();
    if (file.descriptor < 0)
        return failed(errno);
    file.capacity = size;
    if (const int error = ::posix_fallocate(file.descriptor, 0, static_cast<off_t>(file.capacity)))
        return failed(error);
    void* data = ::mmap(nullptr, static_cast<std::size_t>(file.capacity), PROT_READ | PROT_WRITE, MAP_SHARED,
                        file.descriptor, 0);
    if (data == MAP_FAILED)
        return failed(errno);
    file.data = static_cast<unsigned char*>(data);
    return file;
}

class Spares
{
public:
    static Spares& instance()
    {
        static Spares spares;
        return spares;
    }

    void begin()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        ++mUsers;
    }

    void end()
    {
        std::vector<BufferFile> dropped;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            if (--mUsers > 0)
                return;
            dropped.swap(mFiles);
            mBytes = 0;
        }
        for (BufferFile& file : dropped)
            closeFile(file);
    }

    // The smallest kept file that holds `size` bytes without wasting more
    // than it uses; invalid when none does or recycling is off.
    BufferFile take(long long size)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        auto best = mFiles.end();
        for (auto it = mFiles.begin(); it != mFiles.end(); ++it) {
            if (it->capacity >= size && it->capacity <= std::max(2 * size, size + pageSize()) &&
                (best == mFiles.end() || it->capacity < best->capacity))
                best = it;
        }
        if (best == mFiles.end())
            return BufferFile();
        const BufferFile file = *best;
        mBytes -= file.capacity;
        *best = mFiles.back();
        mFiles.pop_back();
        return file;
    }

    // Keeps the file when recycling is on and it fits the bounds.
    bool keep(const BufferFile& file)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        if (mUsers == 0 || file.capacity > kLargestSpare || mBytes + file.capacity > kSpareBytes ||
            mFiles.size() >= kSpareFiles)
            return false;
        mFiles.push_back(file);
        mBytes += file.capacity;
        return true;
    }

    int count()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return static_cast<int>(mFiles.size());
    }

private:
    std::mutex mMutex;
    int mUsers = 0;
    std::vector<BufferFile> mFiles;
    long long mBytes = 0;
};

} // namespace

namespace BufferFiles {

BufferFile acquire(long long size)
{
    if (size <= 0)
        return BufferFile();
    BufferFile file = Spares::instance().take(size);
    if (!file.isValid())
        return makeFile(size);
    // Memory that is already mapped is cleared far faster than new memory is
    // first touched.
    std::memset(file.data, 0, static_cast<std::size_t>(size));
    return file;
}

void release(BufferFile& file)
{
    if (!file.isValid())
        return;
    if (!Spares::instance().keep(file))
        closeFile(file);
    file = BufferFile();
}

bool shrink(BufferFile& file, long long size)
{
    if (!file.isValid() || size <= 0 || size > file.capacity)
        return false;
    if (size == file.capacity)
        return true;
    if (::ftruncate(file.descriptor, static_cast<off_t>(size)) != 0)
        return false;
    // Shrinking a mapping never moves it; whole pages past the new end go.
    const auto mapped = static_cast<std::size_t>(roundedToPages(file.capacity));
    const auto kept = static_cast<std::size_t>(roundedToPages(size));
    if (kept < mapped)
        ::munmap(file.data + kept, mapped - kept);
    file.capacity = size;
    return true;
}

} // namespace BufferFiles

BufferRecycling::BufferRecycling()
{
    Spares::instance().begin();
}

BufferRecycling::~BufferRecycling()
{
    Spares::instance().end();
}

int BufferRecycling::spareCount()
{
    return Spares::instance().count();
}

} // namespace Cellwright
