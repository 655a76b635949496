#include "export/imageutil.h"

#include "app/errorreporting.h"
#include "app/keys.h"
#include "export/exportrecord.h"
#include "export/framefiles.h"
#include "export/framepicture.h"
#include "export/moviecommand.h"
#include "export/movieoutput.h"
#include "export/orderedframewriter.h"
#include "export/replacedsources.h"
#include "export/sheetatlas.h"
#include "formats/decodedahead.h"
#include "formats/ffmpegconverter.h"
#include "formats/ffmpeglaunch.h"
#include "formats/ffmpegoutput.h"
#include "formats/freeimageconverter.h"
#include "formats/getfic.h"
#include "formats/unreadablepicture.h"
#include "image/bufferfile.h"
#include "image/image.h"
#include "platform/ownedtemporaries.h"
#include "platform/temporaryorigins.h"
#include "services/cw.h"

#include <FreeImage.h>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcExport, "cellwright.export", QtWarningMsg)

namespace Cellwright {

namespace {

const QString exportFileNameKey = QStringLiteral("exportFileName");

bool isSupportedBitDepth(unsigned int depth)
{
    return depth == 8 || depth == 24 || depth == 32;
}

bool fitsImageSide(long long side)
{
    return side >= 1 && side <= Image::maxSide;
}

// An existing file, or a link that a rename would replace.
bool pathIsTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool containsSeparator(const QString& text)
{
    return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'));
}

// A frame whose picture could not be read: the document's frame number (as
// its tile shows it), the file as the user knows it, and why.
void reportUnreadableFrame(long long index, const FramePicture& frame)
{
    const QUrl source = frame.sourceUrl();
    const QString path = source.isLocalFile() ? source.toLocalFile() : QString();
    const QString name = path.isEmpty() ? frame.sourceText() : TemporaryOrigins::nameForUser(path);
    reportError(QObject::tr("Save Error Load Source Image For Frame "),
                QObject::tr("Could not read the picture of frame %1 from %2. %3")
                    .arg(QString::number(index), name, unreadablePictureReason(path)));
}

// File names for a message: the first few, then how many more there are.
QString listedNames(const QStringList& names)
{
    const int shown = 5;
    QString listed = QStringList(names.mid(0, shown)).join(QStringLiteral(", "));
    if (names.size() > shown)
        listed += QObject::tr(" and ") + QString::number(names.size() - shown) + QObject::tr(" more");
    return listed;
}

bool isSavableMovieExtension(const QString& ext)
{
    const Supported movies = getFFMPEGIC()->supports(false);
    return std::any_of(movies.begin(), movies.end(),
                       [&](const auto& format) { return format->getExt() == ext.toLower(); });
}

// The frame rate as ffmpeg is given it: a positive number, written plainly.
std::optional<QString> frameRateText(const QString& text)
{
    bool ok = false;
    const double rate = text.trimmed().toDouble(&ok);
    if (!ok || !(rate > 0.0) || rate > 1000.0)
        return std::nullopt;
    return QString::number(rate);
}

// The frames of a range, as the exporters take them.
std::vector<FramePicture> framePictures(const QVariantList& frames, const FrameRange& range)
{
    std::vector<FramePicture> pictures;
    pictures.reserve(size_t(range.count()));
    for (long long i = range.first; i <= range.last; ++i)
        pictures.emplace_back(frames.at(int(i)));
    return pictures;
}

// Their source files, decoded ahead in that order.
std::vector<QUrl> sourceFiles(const std::vector<FramePicture>& pictures)
{
    std::vector<QUrl> files;
    files.reserve(pictures.size());
    for (const FramePicture& picture : pictures)
        files.push_back(picture.sourceUrl());
    return files;
}

// The decoded picture of the next frame, document frame `index`; null, with
// the frame reported, when its source could not be read.
std::shared_ptr<Image> takeSource(DecodedAhead& sources, const FramePicture& frame, long long index)
{
    std::shared_ptr<Image> source = sources.next();
    if (!source)
        reportUnreadableFrame(index, frame);
    return source;
}

// The picture of a frame in a cell of its own: its part of `source` centred
// in a transparent cell, in the source's byte order. A source that fills the
// cell exactly is that picture already and serves as it is.
std::shared_ptr<const Image> cellPicture(const std::shared_ptr<const Image>& source, const FramePicture& frame,
                                         const QSize& cell)
{
    if (source && source->getType() == Type::RGBA_U8 && !source->isEmpty() && source->getWidth() == cell.width() &&
        source->getHeight() == cell.height() && frame.sourceRect() == QRect(QPoint(0, 0), cell))
        return source;
    // A new picture is transparent black already.
    auto picture = std::make_shared<Image>(static_cast<unsigned short>(cell.width()),
                                           static_cast<unsigned short>(cell.height()), 1, Type::RGBA_U8);
    if (source) {
        const QSize size = frame.cutSize();
        const int dx = FramePicture::centringOffset(cell.width(), size.width());
        const int dy = FramePicture::centringOffset(cell.height(), size.height());
        picture->blitRect(static_cast<unsigned short>(dx), static_cast<unsigned short>(dy), *source,
                          frame.sourceRect());
    }
    return picture;
}

// The intermediate frames of a movie always carry these settings, whatever
// the record says: the encoder reads 32-bit PNG files of this name.
const QString movieFrameName = QStringLiteral("movieFrame");

} // namespace

ImageUtil::ImageUtil(QObject* parent) : QObject(parent)
{
    mPollTimer.setInterval(100);
    connect(&mPollTimer, &QTimer::timeout, this, &ImageUtil::updateProgress);
    connect(&mEncoder, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            mEncoderFailedToStart = true;
    });
}

ImageUtil::~ImageUtil()
{
    mPollTimer.stop();
    if (mEncoder.state() != QProcess::NotRunning) {
        mEncoder.kill();
        mEncoder.waitForFinished(3000);
    }
    // The unfinished movie goes; the file it would have replaced stays.
    mMovieOutput.reset();
}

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
    if (outcome.failure) {
        // The first frame that could not be saved ends the export: one record
        // says which, why, and how far the export got.
        reportError(
            outcome.failure->title,
            outcome.failure->description + QStringLiteral("\n") +
                tr("The export stopped there: %1 of %2 frames were written.").arg(outcome.written).arg(outcome.total));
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
    if (!fitsImageSide(cell.width()) || !fitsImageSide(cell.height())) {
        reportError(title, tr("Could not make frames of ") + QString::number(cell.width()) + QStringLiteral(" x ") +
                               QString::number(cell.height()) + tr(" pixels"));
        return outcome;
    }
    const QString prefix = record.text(frameNameKey);
    const QString ext = record.text(fileExtKey);
    if (containsSeparator(prefix) || containsSeparator(ext)) {
        reportError(title,
                    tr("A frame file name cannot contain a folder separator: ") + prefix + QStringLiteral("0.") + ext);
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
    bool complete = true;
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
        // The cell stays transparent without a source, so that the numbering
        // of the files still matches the frames.
        complete = complete && source;
        const QString& path = files.paths().at(int(n));
        qCDebug(lcExport) << "frame" << range.first + n << "to" << path;
        if (!writer.add(path, [source, frame, cell] { return cellPicture(source, frame, cell); }, std::move(records)))
            break;
    }
    writer.finish();
    outcome.written = writer.written();
    outcome.failure = writer.failure();
    if (outcome.failure)
        return outcome;
    outcome.complete = complete && range.count() > 0;
    return outcome;
}

void ImageUtil::processAsSheet(QVariant dataToProcess, std::optional<QString> saveFilePath)
{
    const std::optional<ExportRecord> record = ExportRecord::from(dataToProcess);
    if (!record)
        return;
    const QVariantList frames = record->frames();
    const QSize canvas = record->size(QStringLiteral("canvasSize"));
    const long long columns = record->integer(QStringLiteral("columns"));
    const QSize cell = record->size(QStringLiteral("cellSize"));
    const QString ext = record->text(fileExtKey);
    const unsigned int bitDepth = record->unsignedInteger(bitDepthKey);
    const FrameRange range = record->frameRange();
    const QSize padding = record->size(sheetPaddingKey);
    if (record->contains(exportFileNameKey))
        saveFilePath = record->text(exportFileNameKey);

    if (!isSupportedBitDepth(bitDepth)) {
        reportError(tr("Unsupported Save Bit Depth"), tr("Could not save with bit depth ") + QString::number(bitDepth));
        return;
    }
    const QString title = tr("Export Sheet");
    if (columns < 1) {
        reportError(title, tr("Could not lay out a sheet in ") + QString::number(columns) + tr(" columns"));
        return;
    }
    const long long sheetWidth = static_cast<long long>(canvas.width()) + padding.width();
    const long long sheetHeight = static_cast<long long>(canvas.height()) + padding.height();
    if (!fitsImageSide(sheetWidth) || !fitsImageSide(sheetHeight) || padding.width() < 0 || padding.height() < 0) {
        reportError(title, tr("Could not make a sheet of ") + QString::number(sheetWidth) + QStringLiteral(" x ") +
                               QString::number(sheetHeight) +
                               tr(" pixels: a sheet is 1 to 65535 pixels wide and high"));
        return;
    }

    const QString chosen = chosenPath(saveFilePath, ext);
    if (chosen.isEmpty())
        return;
    const QString path = withExtension(chosen, ext, !saveFilePath, title);
    if (path.isEmpty())
        return;

    const SheetAtlas::Format dataFormat = SheetAtlas::formatNamed(record->text(atlasDataFormatKey));
    AtlasData::Sheet atlas;
    atlas.size = QSize(int(sheetWidth), int(sheetHeight));
    atlas.framesPerSecond = record->number(framesPerSecondKey);
    atlas.tagName = QFileInfo(path).completeBaseName();

    const BufferRecycling recycling;
    // A new picture is transparent black already, and the sheet keeps the
    // decoded frames' byte order, which the saver encodes as it lies: no pass
    // over the sheet clears it or swaps red and blue.
    Image sheet(static_cast<unsigned short>(sheetWidth), static_cast<unsigned short>(sheetHeight), 1, Type::RGBA_U8);
    const std::vector<FramePicture> pictures = framePictures(frames, range);
    DecodedAhead sources(sourceFiles(pictures), getFIC());
    bool complete = true;
    long long column = 0;
    for (long long p = 0; p < range.count(); ++p) {
        const FramePicture& frame = pictures[size_t(p)];
        const std::shared_ptr<Image> source = takeSource(sources, frame, range.first + p);
        const QSize size = frame.cutSize();
        const long long cellX = column * cell.width();
        const long long cellY = (p / columns) * cell.height();
        const long long x = cellX + FramePicture::centringOffset(cell.width(), size.width());
        const long long y = cellY + FramePicture::centringOffset(cell.height(), size.height());
        if (dataFormat != SheetAtlas::Format::None)
            atlas.frames.append({QFileInfo(frame.sourceUrl().toLocalFile()).fileName(),
                                 QRect(int(x), int(y), size.width(), size.height()),
                                 QRect(int(cellX), int(cellY), cell.width(), cell.height())});
        if (!source) {
            complete = false;
        } else {
            // Storage rows count from the bottom of the sheet.
            const long long row = sheetHeight - size.height() - y;
            // A cell outside the sheet (a record whose canvas is smaller than
            // its grid) stays out rather than wrapping round to another place.
            if (x >= 0 && x < sheetWidth && row >= 0 && row < sheetHeight)
                sheet.blitRect(static_cast<unsigned short>(x), static_cast<unsigned short>(row), *source,
                               frame.sourceRect());
        }
        if (++column >= columns)
            column = 0;
    }
    if (!getFIC()->saveReporting(QUrl::fromLocalFile(path), sheet, bitDepth, ChannelOrder::AsDecoded))
        return;
    // The data comes after the sheet it describes, so that it never names a
    // sheet that could not be written.
    if (dataFormat != SheetAtlas::Format::None) {
        const QString dataPath = SheetAtlas::dataPathFor(path, dataFormat, record->text(atlasDataFileNameKey));
        const QString problem =
            SheetAtlas::write(dataPath, SheetAtlas::dataText(dataFormat, atlas, path, dataPath));
        if (!problem.isEmpty()) {
            reportError(title, tr("Could not save ") + QDir::toNativeSeparators(dataPath) + QStringLiteral("\n") +
                                   problem + QStringLiteral("\n") + tr("The sheet itself was saved."));
            return;
        }
    }
    if (complete)
        announceFinished(QStringLiteral("sheet"), QDir::toNativeSeparators(path), 1);
}

void ImageUtil::announceFinished(const QString& kind, const QString& path, long long count)
{
    Q_EMIT exportFinished(
        QVariantMap{{QStringLiteral("kind"), kind}, {QStringLiteral("path"), path}, {QStringLiteral("count"), count}});
}

QString ImageUtil::chosenPath(std::optional<QString> givenPath, const QString& ext)
{
    if (givenPath)
        return *givenPath;
    return V1::CW::getInstance()->getSaveFileNameFromDialog(
        ext.toUpper() + QStringLiteral(" ( *.") + ext.toLower() + QStringLiteral(")"), tr("UntitledAnimation"));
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

void ImageUtil::processAsMovie(QVariant dataToProcess, std::optional<QString> saveFileUrl)
{
    const std::optional<ExportRecord> record = ExportRecord::from(dataToProcess);
    if (!record)
        return;
    QString ext = record->text(fileExtMovieKey);
    const QString title = tr("Export Movie");
    const QString couldNotSave = tr("Could not save") + QStringLiteral("\n");
    // A second export would take the frame folder from under the running encoder.
    if (isEncoding()) {
        reportError(title, couldNotSave + tr("Another movie is still being exported"));
        return;
    }
    if (!isSavableMovieExtension(ext)) {
        reportError(title, couldNotSave + tr("Movies cannot be saved in the format ") + ext);
        return;
    }
    const std::optional<QString> frameRate = frameRateText(record->text(movieFPSKey));
    if (!frameRate) {
        reportError(title, couldNotSave + tr("The frame rate is not a positive number: ") + record->text(movieFPSKey));
        return;
    }
    const FrameRange range = record->frameRange();
    if (range.count() == 0) {
        reportError(title, couldNotSave + tr("There are no frames from ") + record->text(startFrameKey) + tr(" to ") +
                               record->text(endFrameKey));
        return;
    }

    mFrameFolder = std::make_unique<QTemporaryDir>(OwnedTemporaries::locationTemplate());
    if (!mFrameFolder->isValid()) {
        reportError(title, couldNotSave + tr("Could not make a folder for the frames: ") + mFrameFolder->errorString());
        return;
    }
    const QString frameFolder = mFrameFolder->path();

    if (saveFileUrl && saveFileUrl->startsWith(QStringLiteral("file:")))
        saveFileUrl = QUrl(*saveFileUrl).toLocalFile();
    const QString chosen = chosenPath(saveFileUrl, ext);
    if (chosen.isEmpty())
        return;
    // A name typed with the extension of another movie format asks for that
    // format: "anim.gif" is a GIF whichever format the dialog had selected.
    const QString typedExt = QFileInfo(chosen).suffix();
    if (isSavableMovieExtension(typedExt))
        ext = typedExt.toLower();
    QString path = withExtension(chosen, ext, !saveFileUrl, title);
    if (path.isEmpty())
        return;
    // Absolute, so that ffmpeg never takes the path for an option.
    path = QFileInfo(path).absoluteFilePath();

    const ExportRecord frameRecord =
        record->with(frameNameKey, movieFrameName).with(fileExtKey, QStringLiteral("png")).with(bitDepthKey, 32);
    // The encoder reads each frame once: the fastest compression costs the
    // least, and the pixels ffmpeg decodes are the same.
    const FramesWritten written = writeFrames(
        frameRecord, QDir::toNativeSeparators(QUrl::fromLocalFile(frameFolder).toLocalFile()), PNG_Z_BEST_SPEED);
    if (written.failure) {
        // The frame files are the program's own: the record names the movie.
        const QString& reason = written.failure->reason;
        reportError(title, couldNotSave + tr("The movie's frames could not be written for ") + path +
                               (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        return;
    }
    if (!written.complete) {
        reportError(title, couldNotSave + tr("Not every frame could be written, so no movie was made"));
        return;
    }

    auto output = std::make_unique<MovieOutput>(path, ext.toLower());
    if (!output->prepare()) {
        reportError(title, couldNotSave + path + QStringLiteral(": ") + output->failureReason());
        return;
    }
    mMovieOutput = std::move(output);

    if (MovieCommand::isGif(path))
        makeGifPalette(frameFolder, movieFrameName);

    // ffmpeg may read the frames and write the movie's temporary file, nothing else of the user's.
    const QStringList arguments =
        MovieCommand::encoderArguments(frameFolder, movieFrameName, *frameRate, mMovieOutput->temporaryPath());
    FfmpegLaunch::prepare(mEncoder, arguments, {{frameFolder}, {mMovieOutput->temporaryPath()}});
    qCDebug(lcExport) << "movie" << path << "from" << arguments;
    mEncoderStarted = false;
    mEncoderFailedToStart = false;
    mEncoderErrors.clear();
    mPollTimer.start(100);

    V1::CW* cw = V1::CW::getInstance();
    Q_EMIT cw->progressStatus(tr("Exporting Movie: ") + path);
    Q_EMIT cw->progressDetails(tr("Starting Exporting of Movie"));
}

void ImageUtil::makeGifPalette(const QString& frameFolder, const QString& frameName)
{
    QProcess palette;
    FfmpegLaunch::prepare(palette, MovieCommand::paletteArguments(frameFolder, frameName),
                          {{frameFolder}, {frameFolder}});
    palette.start(QIODevice::ReadWrite);
    palette.closeWriteChannel();
    // Without a finished palette the encoder fails and reports why.
    if (!palette.waitForFinished(30000) && palette.state() != QProcess::NotRunning) {
        palette.kill();
        palette.waitForFinished(3000);
    }
}

void ImageUtil::updateProgress()
{
    // Only a configured movie export has an encoder to run.
    if (!mMovieOutput)
        return;
    if (mEncoder.state() == QProcess::NotRunning && !mEncoderStarted) {
        mEncoderStarted = true;
        mEncoder.start(QIODevice::ReadWrite);
        // Nothing is ever written to ffmpeg: an open input could leave it waiting on a question.
        mEncoder.closeWriteChannel();
    }
    const bool ended = mEncoderStarted && mEncoder.state() == QProcess::NotRunning;

    const QString output = FfmpegOutput::text(mEncoder.readAllStandardOutput());
    const QString errors = FfmpegOutput::text(mEncoder.readAllStandardError());
    mEncoderErrors += errors;
    const QString shown = FfmpegOutput::readable(output + errors);
    if (!shown.isEmpty())
        Q_EMIT V1::CW::getInstance()->progressDetails(shown);

    if (ended)
        finishEncoding();
}

void ImageUtil::finishEncoding()
{
    mEncoderStarted = false;
    std::optional<QString> problem;
    const QString target = mMovieOutput->targetPath();
    const std::optional<QString> notStarted =
        FfmpegLaunch::startFailure(mEncoder, mEncoderFailedToStart, mEncoderErrors);
    if (notStarted) {
        problem = tr("ffmpeg could not be started to make ") + target + QStringLiteral(": ") +
                  FfmpegOutput::notStarted(*notStarted);
    } else if (mEncoder.exitStatus() != QProcess::NormalExit || mEncoder.exitCode() != 0) {
        // ffmpeg names the file it writes, which is the hidden one beside the user's.
        const QString reason = FfmpegOutput::failure(mEncoderErrors, mEncoder.exitStatus() == QProcess::CrashExit,
                                                     mEncoder.exitCode(), mMovieOutput->temporaryPath(), target);
        problem = tr("ffmpeg could not make ") + target + QStringLiteral(":\n") + reason;
    } else if (!mMovieOutput->commit()) {
        problem =
            tr("The movie could not be written to ") + target + QStringLiteral(": ") + mMovieOutput->failureReason();
    }
    if (problem)
        reportError(tr("Export Movie"), tr("Could not save") + QStringLiteral("\n") + *problem);
    mMovieOutput.reset();
    mEncoderErrors.clear();

    mPollTimer.stop();
    V1::CW* cw = V1::CW::getInstance();
    // The status line is the last thing the progress dialog shows: it must
    // not read as a success when the movie was not made.
    Q_EMIT cw->progressStatus(problem ? tr("Export Failed") : tr("Finished"));
    Q_EMIT cw->progressFinished();
    if (!problem)
        announceFinished(QStringLiteral("movie"), target, 1);
}

} // namespace Cellwright
