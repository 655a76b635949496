#include "export/imageutil.h"

#include "core/errorreporting.h"
#include "core/keys.h"
#include "export/exportrecord.h"
#include "export/exportsteps.h"
#include "export/framepicture.h"
#include "export/sheetatlas.h"
#include "export/sheetlayout.h"
#include "formats/composingrows.h"
#include "formats/decodedahead.h"
#include "formats/fileidentity.h"
#include "formats/freeimageconverter.h"
#include "formats/getfic.h"
#include "formats/replacementset.h"
#include "image/bufferfile.h"
#include "image/image.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <thread>

namespace Cellwright {

using namespace ExportSteps;

namespace {

const QString exportFileNameKey = QStringLiteral("exportFileName");

} // namespace

QString ImageUtil::sheetOutputRefusal(const QString& output, const QString& otherOutput,
                                      const std::vector<FramePicture>& pictures, long long firstFrame) const
{
    if (output.isEmpty())
        return {};
    QString reason;
    if (const std::optional<QString> special = FileReplacement::specialTargetRefusal(output))
        reason = *special;
    else if (!otherOutput.isEmpty() && isSameFile(output, otherOutput))
        reason = tr("the atlas data would be written to the same file as the sheet.");
    else if (const std::optional<long long> frame = frameReadFrom(output, pictures, firstFrame))
        reason = tr("it is the picture of frame %1, which the sheet is made of. Choose another name.").arg(*frame);
    return reason.isEmpty() ? QString()
                            : tr("Could not save ") + QDir::toNativeSeparators(output) + QStringLiteral(": ") + reason;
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
    const SheetLayout::Options layout = SheetLayout::optionsFrom(*record);
    const SheetAtlas::Format dataFormat = SheetAtlas::formatNamed(record->text(atlasDataFormatKey));
    if (const QString problem = SheetLayout::problemWith(layout, dataFormat); !problem.isEmpty()) {
        reportError(title, problem);
        return;
    }
    // A packed sheet takes its size from its frames, not from the document's grid.
    if (!layout.packed && columns < 1) {
        reportError(title, tr("Could not lay out a sheet in ") + QString::number(columns) + tr(" columns"));
        return;
    }
    const long long sheetWidth = static_cast<long long>(canvas.width()) + padding.width();
    const long long sheetHeight = static_cast<long long>(canvas.height()) + padding.height();
    if (!layout.packed &&
        (!fitsImageSide(sheetWidth) || !fitsImageSide(sheetHeight) || padding.width() < 0 || padding.height() < 0)) {
        reportError(title, tr("Could not make a sheet of ") + QString::number(sheetWidth) + QStringLiteral(" x ") +
                               QString::number(sheetHeight) +
                               tr(" pixels: a sheet is 1 to 65535 pixels wide and high"));
        return;
    }
    // Checked before a byte of it is taken: a sheet of 65535 x 65535 pixels
    // would fill 17 GB.
    if (!layout.packed && sheetWidth * sheetHeight > kLargestSheetArea) {
        reportError(title, tr("Could not make a sheet of %1 x %2 pixels: a sheet can have at most %3 pixels "
                              "(16384 x 16384). Use fewer columns, smaller cells or fewer frames.")
                               .arg(sheetWidth)
                               .arg(sheetHeight)
                               .arg(QLocale().toString(kLargestSheetArea)));
        return;
    }
    if (!fitsImageSide(cell.width()) || !fitsImageSide(cell.height())) {
        reportError(title, tr("Could not lay out a sheet in cells of ") + QString::number(cell.width()) +
                               QStringLiteral(" x ") + QString::number(cell.height()) + tr(" pixels"));
        return;
    }

    const QString chosen = chosenPath(saveFilePath, ext, *record);
    if (chosen.isEmpty())
        return;
    const QString path = withExtension(chosen, ext, !saveFilePath, title);
    if (path.isEmpty())
        return;
    const QString dataPath = SheetAtlas::dataPathFor(path, dataFormat, record->text(atlasDataFileNameKey));

    // Nothing is read before the outputs are known to be safe to write.
    const std::vector<FramePicture> pictures = framePictures(frames, range);
    for (const QString& refusal : {sheetOutputRefusal(path, dataPath, pictures, range.first),
                                   sheetOutputRefusal(dataPath, {}, pictures, range.first)}) {
        if (!refusal.isEmpty()) {
            reportError(title, refusal);
            return;
        }
    }

    if (!layout.isPlainGrid()) {
        writeLaidOutSheet(*record, path, dataPath, layout, pictures);
        return;
    }

    AtlasData::Sheet atlas;
    atlas.pages = {{QFileInfo(path).fileName(), QSize(int(sheetWidth), int(sheetHeight))}};
    atlas.framesPerSecond = record->number(framesPerSecondKey);
    atlas.tagName = QFileInfo(path).completeBaseName();

    QElapsedTimer phase;
    phase.start();
    const BufferRecycling recycling;
    // A new picture is transparent black already, and the sheet keeps the
    // decoded frames' byte order, which the saver encodes as it lies: no pass
    // over the sheet clears it or swaps red and blue.
    Image sheet(static_cast<unsigned short>(sheetWidth), static_cast<unsigned short>(sheetHeight), 1, Type::RGBA_U8);
    // Frames that keep inside their cells cannot overlap one another.
    const bool framesKeepToTheirCells =
        std::all_of(pictures.begin(), pictures.end(), [&cell](const FramePicture& frame) {
            const QSize size = frame.cutSize();
            return frame.sourceRect().size() == size && size.width() <= cell.width() && size.height() <= cell.height();
        });
    // The sheet is encoded while it is composed: rows above a row of cells
    // are final once its frames are in, as no frame reaches above its cell.
    // The encoder needs to know that some pixel will stay transparent (an
    // empty cell or padding) before it has seen them all.
    const long long gridRows = (range.count() + columns - 1) / columns;
    const bool gridFits = columns * cell.width() <= sheetWidth && gridRows * cell.height() <= sheetHeight;
    const bool emptySomewhere =
        columns * cell.width() < sheetWidth || gridRows * cell.height() < sheetHeight || range.count() % columns != 0 ||
        std::any_of(pictures.begin(), pictures.end(), [&cell](const FramePicture& frame) {
            return frame.cutSize().width() < cell.width() || frame.cutSize().height() < cell.height();
        });
    ComposingRows rows(static_cast<unsigned>(sheetHeight), framesKeepToTheirCells && gridFits && emptySomewhere);
    FreeImageConverter::StagedFile stagedSheet;
    QList<QVariantMap> encoderRecords;
    // Whatever leaves this function early leaves no encoder waiting for rows.
    struct Encoder
    {
        ComposingRows& rows;
        std::thread thread;
        ~Encoder()
        {
            if (thread.joinable()) {
                rows.abandon();
                thread.join();
            }
        }
    } encoder{rows, std::thread([&] {
                  HeldErrorRecords held;
                  stagedSheet = FreeImageConverter().stageSaveQuietly(QUrl::fromLocalFile(path), sheet, bitDepth,
                                                                      ChannelOrder::AsDecoded, &rows);
                  encoderRecords = held.take();
              })};

    DecodedAhead sources(sourceFiles(pictures), getFIC());
    std::vector<long long> unreadable;
    long long column = 0;
    for (long long p = 0; p < range.count(); ++p) {
        const FramePicture& frame = pictures[size_t(p)];
        const std::shared_ptr<Image> source = takeSource(sources, frame, range.first + p);
        const QSize size = frame.cutSize();
        const long long cellX = column * cell.width();
        const long long cellY = (p / columns) * cell.height();
        const long long x = cellX + FramePicture::centringOffset(cell.width(), size.width());
        const long long y = cellY + FramePicture::centringOffset(cell.height(), size.height());
        if (dataFormat != SheetAtlas::Format::None) {
            AtlasData::Frame placed;
            placed.name = QFileInfo(frame.sourceUrl().toLocalFile()).fileName();
            placed.stored = QRect(int(x), int(y), size.width(), size.height());
            placed.offset = QPoint(int(x - cellX), int(y - cellY));
            placed.box = cell;
            placed.durationMs = frameDurationMs(frames, range.first + p);
            atlas.frames.append(placed);
        }
        if (!source) {
            // The others are still read, so that one message names them all;
            // the sheet, which will not be written, is encoded no further.
            if (unreadable.empty())
                rows.abandon();
            unreadable.push_back(range.first + p);
        } else if (unreadable.empty()) {
            // Storage rows count from the bottom of the sheet.
            const long long row = sheetHeight - size.height() - y;
            // A cell outside the sheet (a record whose canvas is smaller than
            // its grid) stays out rather than wrapping round to another place.
            if (x >= 0 && x < sheetWidth && row >= 0 && row < sheetHeight)
                sheet.blitRect(static_cast<unsigned short>(x), static_cast<unsigned short>(row), *source,
                               frame.sourceRect());
        }
        if (++column >= columns) {
            column = 0;
            if (unreadable.empty())
                rows.finishedUpTo(static_cast<unsigned>(std::min(sheetHeight, (p / columns + 1) * cell.height())));
        }
    }
    qCDebug(lcExport) << "sheet composed in" << phase.restart() << "ms";
    // A sheet with a hole where a frame belongs would replace a good one: its
    // encoding stops, and what it wrote goes.
    if (unreadable.empty())
        rows.finishedUpTo(static_cast<unsigned>(sheetHeight));
    encoder.thread.join();
    if (!unreadable.empty()) {
        reportNothingSaved(title, unreadable);
        return;
    }
    postErrorRecords(encoderRecords);

    // The sheet and its data are both written whole before either replaces
    // anything, so that they never stand beside an older partner.
    if (stagedSheet.failure) {
        reportError(stagedSheet.failure->title, stagedSheet.failure->description);
        return;
    }
    qCDebug(lcExport) << "sheet encoded and written" << phase.restart() << "ms later";
    ReplacementSet outputs;
    outputs.add(stagedSheet.replacement, path);
    placeSheet(outputs, {path}, dataFormat, atlas, dataPath, title);
}

void ImageUtil::placeSheet(ReplacementSet& outputs, const QStringList& pages, SheetAtlas::Format dataFormat,
                           const AtlasData::Sheet& atlas, const QString& dataPath, const QString& title)
{
    for (const SheetAtlas::DataFile& file : SheetAtlas::dataFiles(dataFormat, atlas, pages, dataPath)) {
        const SheetAtlas::StagedData data = SheetAtlas::stage(file.path, file.text);
        if (!data.replacement) {
            reportError(title, tr("Could not save ") + QDir::toNativeSeparators(file.path) + QStringLiteral("\n") +
                                   data.problem + QStringLiteral("\n") +
                                   tr("Nothing was saved, and no file was replaced."));
            return;
        }
        outputs.add(data.replacement, file.path);
    }
    if (!outputs.placeAll()) {
        const SaveFailure failure = FreeImageConverter::placementFailure(outputs.failedTarget(), *outputs.failure());
        reportError(failure.title, failure.description);
        return;
    }
    announceFinished(QStringLiteral("sheet"), QDir::toNativeSeparators(pages.first()), pages.size());
}

} // namespace Cellwright
