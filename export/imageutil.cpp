#include "export/imageutil.h"

#include "core/errorreporting.h"
#include "core/keys.h"
#include "core/programhost.h"
#include "export/cellpicture.h"
#include "export/exportrecord.h"
#include "export/exportsteps.h"
#include "export/framefiles.h"
#include "export/framepicture.h"
#include "export/movieencoding.h"
#include "export/orderedframewriter.h"
#include "export/replacedsources.h"
#include "formats/bitmapdecoding.h"
#include "formats/decodedahead.h"
#include "formats/freeimageconverter.h"
#include "formats/getfic.h"
#include "image/bufferfile.h"
#include "image/image.h"

#include <QDir>
#include <QFileInfo>

namespace Cellwright {

using namespace ExportSteps;

namespace {

bool containsSeparator(const QString& text)
{
    return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'));
}

} // namespace

ImageUtil::ImageUtil(QObject* parent) : QObject(parent) {}

// Stops a movie export under way: the file it would have replaced stays.
ImageUtil::~ImageUtil() = default;

void ImageUtil::processAsFiles(QVariant dateToProcess)
{
    processAsFiles(std::move(dateToProcess), std::nullopt);
}

void ImageUtil::processAsSheet(QVariant dataToProcess)
{
    processAsSheet(std::move(dataToProcess), std::nullopt);
}

void ImageUtil::processAsMovie(QVariant dataToProcess)
{
    processAsMovie(std::move(dataToProcess), std::nullopt);
}

void ImageUtil::processAsFiles(QVariant dateToProcess, std::optional<QUrl> saveFileUrl)
{
    const std::optional<ExportRecord> record = ExportRecord::from(dateToProcess);
    if (!record)
        return;
    const QString folderPath = FrameFiles::folderOf(*record, saveFileUrl);

    const unsigned int bitDepth = record->unsignedInteger(bitDepthKey);
    if (!isSupportedBitDepth(bitDepth)) {
        reportError(tr("Unsupported Save Bit Depth"),
                    tr("Could not save ") + folderPath + tr(" with bit depth ") + QString::number(bitDepth));
        return;
    }
    const FramesWritten outcome = writeFrames(*record, folderPath);
    if (!outcome.unreadable.empty()) {
        reportNothingSaved(tr("Export Frames"), outcome.unreadable);
    } else if (outcome.failure) {
        // The first frame that could not be saved ends the export: one record
        // says which and why.
        reportError(outcome.failure->title, outcome.failure->description + QStringLiteral("\n") +
                                                tr("Nothing was saved, and no file was replaced."));
    } else if (outcome.complete) {
        announceFinished(QStringLiteral("frames"), folderPath, outcome.written);
    }
}

ImageUtil::FramesWritten ImageUtil::writeFrames(const ExportRecord& record, const QString& folderPath, int saveFlags)
{
    FramesWritten outcome;
    const QVariantList frames = record.frames();
    if (record.integer(startFrameKey) > record.integer(endFrameKey))
        return outcome;
    const FrameRange range = record.frameRange();

    const QString title = tr("Export Frames");
    if (folderPath.isEmpty() || !QFileInfo(folderPath).isDir()) {
        reportError(title, tr("Could not find the folder ") +
                               (folderPath.isEmpty() ? record.text(saveFolderPathKey) : folderPath));
        return outcome;
    }
    const QSize cell = record.size(QStringLiteral("cellSize"));
    // No larger than the largest picture the program opens.
    if (!fitsImageSide(cell.width()) || !fitsImageSide(cell.height()) ||
        isOversized(unsigned(cell.width()), unsigned(cell.height()))) {
        reportError(title, tr("Could not make frames of ") + QString::number(cell.width()) + QStringLiteral(" x ") +
                               QString::number(cell.height()) + tr(" pixels"));
        return outcome;
    }
    const std::optional<int> numberWidth = FrameFiles::numberWidthOf(record);
    if (!numberWidth) {
        reportError(title, tr("Could not number the frame files with ") + record.text(numberWidthKey) +
                               tr(" digits: the number width is one of 2 to 6, or none"));
        return outcome;
    }
    const QString prefix = record.text(frameNameKey);
    const QString ext = record.text(fileExtKey);
    if (containsSeparator(prefix) || containsSeparator(ext)) {
        reportError(title, tr("A frame file name cannot contain a folder separator: ") +
                               FrameFiles::fileName(prefix, 0, *numberWidth, ext));
        return outcome;
    }

    const FrameFiles files(record, folderPath);
    const FrameFiles::Taken taken = files.taken();
    // A folder or a link of a frame file's name is never replaced, whatever
    // the user answered: replacing a link would cut it, and a folder holds
    // more than the one file the question was about.
    if (!taken.notReplaceable.isEmpty()) {
        reportError(title, tr("Could not save into ") + folderPath +
                               tr(": these names belong to folders or links, which an export never replaces: ") +
                               listedNames(taken.notReplaceable));
        return outcome;
    }
    // Files are written over only when the user was asked and agreed.
    if (!taken.names.isEmpty() && !record.flag(replaceExistingFilesKey)) {
        reportError(title, tr("Could not save into ") + folderPath +
                               tr(" without replacing files that are there already: ") + listedNames(taken.names));
        return outcome;
    }

    const unsigned int bitDepth = record.unsignedInteger(bitDepthKey);
    const BufferRecycling recycling;
    const std::vector<FramePicture> pictures = framePictures(frames, range);
    // Frames whose pictures are among the files written are read from copies.
    const ReplacedSources replaced(sourceFiles(pictures), files.paths());
    if (!replaced.problem().isEmpty()) {
        reportError(title, tr("Could not save into ") + folderPath + QStringLiteral(": ") + replaced.problem());
        return outcome;
    }
    DecodedAhead sources(replaced.sources(), getFIC());
    OrderedFrameWriter writer(bitDepth, saveFlags);
    outcome.total = range.count();
    for (long long n = 0; n < range.count(); ++n) {
        const FramePicture& frame = pictures[size_t(n)];
        // What reading the source reports is posted at the frame's turn to be written.
        QList<QVariantMap> records;
        std::shared_ptr<const Image> source;
        {
            HeldErrorRecords held;
            source = takeSource(sources, frame, range.first + n);
            records = held.take();
        }
        if (!source && outcome.unreadable.empty())
            writer.abandon();
        if (!source)
            outcome.unreadable.push_back(range.first + n);
        // Once a frame cannot be read nothing is written; the rest are still
        // read, so that one message names every frame that cannot be.
        if (!outcome.unreadable.empty()) {
            postErrorRecords(records);
            continue;
        }
        const QString& path = files.paths().at(int(n));
        qCDebug(lcExport) << "frame" << range.first + n << "to" << path;
        if (!writer.add(
                path, [source, frame, cell] { return cellPicture(source, frame, cell); }, std::move(records)))
            break;
    }
    if (!outcome.unreadable.empty())
        return outcome;
    writer.finish();
    outcome.written = writer.written();
    outcome.failure = writer.failure();
    if (outcome.failure)
        return outcome;
    outcome.complete = range.count() > 0;
    return outcome;
}

void ImageUtil::announceFinished(const QString& kind, const QString& path, long long count)
{
    Q_EMIT exportFinished(
        QVariantMap{{QStringLiteral("kind"), kind}, {QStringLiteral("path"), path}, {QStringLiteral("count"), count}});
}

QString ImageUtil::chosenPath(std::optional<QString> givenPath, const QString& ext, const ExportRecord& record)
{
    if (givenPath)
        return *givenPath;
    // Only a plain name: the dialog starts in the last folder saved to.
    const QString suggested = QFileInfo(record.text(suggestedNameKey)).fileName();
    return askSavePath(ext.toUpper() + QStringLiteral(" ( *.") + ext.toLower() + QStringLiteral(")"),
                       suggested.isEmpty() ? tr("UntitledAnimation") : suggested);
}

QString ImageUtil::withExtension(const QString& path, const QString& ext, bool chosenInDialog, const QString& title)
{
    if (path.endsWith(ext, Qt::CaseInsensitive))
        return path;
    const QString completed = path + Dot + ext;
    // The dialog asked about replacing the name it returned, not this one.
    if (chosenInDialog && pathIsTaken(completed)) {
        reportError(title, tr("Could not save ") + completed +
                               tr(": a file of that name is there already. Choose it in the save dialog to "
                                  "replace it."));
        return {};
    }
    return completed;
}

} // namespace Cellwright
