#include "project/picturecheck.h"

#include "formats/bitmapdecoding.h"
#include "formats/inputfile.h"
#include "formats/isolation/isolateddecoding.h"

#include <QCoreApplication>
#include <QHash>

#include <mutex>

namespace Cellwright::PictureCheck {

namespace {

QString text(const char* words)
{
    return QCoreApplication::translate("PictureCheck", words);
}

// The format FreeImage tells from the content, read through the open
// descriptor; the file is back at its start afterwards.
FREE_IMAGE_FORMAT formatOf(InputFile& file)
{
    FreeImageIO io = descriptorReading();
    int descriptor = file.descriptor();
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, &descriptor, 0);
    file.rewind();
    return format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format) ? format : FIF_UNKNOWN;
}

QString problemOf(const InputFile& file)
{
    switch (file.problem()) {
    case InputFile::Problem::None:
        return {};
    case InputFile::Problem::Missing:
        return text("missing");
    case InputFile::Problem::NameNotText:
        return text("its name is not readable text");
    case InputFile::Problem::Folder:
        return text("a folder");
    case InputFile::Problem::NotRegular:
        return file.specialKind();
    case InputFile::Problem::Empty:
        return text("empty");
    case InputFile::Problem::Denied:
        return text("not readable: permission denied");
    case InputFile::Problem::Unreadable:
        return text("not readable: %1").arg(file.systemReason());
    }
    return {};
}

// What the content of a file was found to be, kept while the file stays the
// same: a recovery copy is saved every few seconds, and pictures that need
// the decoder process are not decoded again each time.
class ContentVerdicts
{
public:
    std::optional<QString> find(const FileIdentity& file)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto known = mVerdicts.constFind(file.path);
        if (known == mVerdicts.constEnd() || !(known->first == file))
            return std::nullopt;
        return known->second;
    }

    void keep(const FileIdentity& file, const QString& reason)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Far more pictures than one document holds: start again.
        if (mVerdicts.size() > 200'000)
            mVerdicts.clear();
        mVerdicts.insert(file.path, {file, reason});
    }

private:
    std::mutex mMutex;
    QHash<QString, std::pair<FileIdentity, QString>> mVerdicts;
};

ContentVerdicts& contentVerdicts()
{
    static ContentVerdicts verdicts;
    return verdicts;
}

// Empty when the content is a picture the program reads, within its sizes.
QString contentProblem(InputFile& file, const QString& path)
{
    const FREE_IMAGE_FORMAT format = formatOf(file);
    if (format == FIF_UNKNOWN)
        return text("not a picture");
    unsigned width = 0;
    unsigned height = 0;
    bool readable = false;
    if (isLibraryDecodedFormat(format)) {
        readable = readLibraryPictureSize(path, width, height);
    } else {
        const Isolation::IsolatedDecode decoded = Isolation::decodeInDecoderProcess(path, false);
        readable = decoded.answered && (decoded.answer.outcome == FileDecode::Outcome::Decoded ||
                                        decoded.answer.outcome == FileDecode::Outcome::Oversized);
        width = decoded.answer.width;
        height = decoded.answer.height;
    }
    if (!readable)
        return text("not a picture this program reads");
    if (isOversized(width, height))
        return text("larger than 100 megapixels");
    return {};
}

} // namespace

bool looksLikePicture(const QString& path)
{
    InputFile file(path);
    return file.isOpen() && formatOf(file) != FIF_UNKNOWN;
}

Verdict checkForStoring(const QString& path, long long largest)
{
    Verdict verdict;
    InputFile file(path);
    if (!file.isOpen()) {
        verdict.reason = problemOf(file);
        return verdict;
    }
    if (file.size() > largest) {
        verdict.reason = text("larger than %1 MB").arg(largest / (1024 * 1024));
        return verdict;
    }
    const std::optional<FileIdentity> identity = FileIdentity::of(file, path);
    if (!identity) {
        verdict.reason = text("not readable");
        return verdict;
    }
    std::optional<QString> problem = contentVerdicts().find(*identity);
    if (!problem) {
        problem = contentProblem(file, path);
        contentVerdicts().keep(*identity, *problem);
    }
    verdict.reason = *problem;
    if (problem->isEmpty())
        verdict.file = identity;
    return verdict;
}

} // namespace Cellwright::PictureCheck
