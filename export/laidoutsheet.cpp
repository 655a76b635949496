/*
 * Writes a sheet in a packed or other non-grid layout. Every frame of the range is read through a
 * read-ahead decoder, and each keeps only its part. The kept parts are laid onto pages, and each
 * page path is checked before anything is encoded. The atlas data is then built, and each page is
 * composed and staged. The staged pages go to placeSheet, which places them together with the data
 * file. An unreadable frame, a layout problem, a refused output or a failed encoding reports an
 * error and returns before anything is placed.
 */
#include "export/imageutil.h"

#include "core/errorreporting.h"
#include "core/keys.h"
#include "export/exportrecord.h"
#include "export/exportsteps.h"
#include "export/framepicture.h"
#include "export/sheetatlas.h"
#include "export/sheetlayout.h"
#include "formats/decodedahead.h"
#include "formats/freeimageconverter.h"
#include "formats/getfic.h"
#include "formats/replacementset.h"
#include "image/bufferfile.h"
#include "image/image.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace Cellwright {

using namespace ExportSteps;

namespace {

// The pictures of a sheet of `pages` pages: the path asked for when there is
// one, NAME-0.EXT, NAME-1.EXT, ... beside it when there are more.
QStringList pagePaths(const QString& path, int pages)
{
    // With zero pages the loop below returns an empty list.
    if (pages == 1)
        return {path};
    QStringList paths;
    for (int page = 0; page < pages; ++page)
        paths << SheetAtlas::pagePath(path, page);
    return paths;
}

} // namespace

void ImageUtil::writeLaidOutSheet(const ExportRecord& record, const QString& path, const QString& dataPath,
                                  const SheetLayout::Options& options, const std::vector<FramePicture>& pictures)
{
    const QString title = tr("Export Sheet");
    const SheetAtlas::Format dataFormat = SheetAtlas::formatNamed(record.text(atlasDataFormatKey));
    const FrameRange range = record.frameRange();
    const QVariantList frames = record.frames();
    const QSize cell = record.size(QStringLiteral("cellSize"));
    const QSize padding = record.size(sheetPaddingKey);
    const QSize canvas = record.size(QStringLiteral("canvasSize"));

    QElapsedTimer phase;
    phase.start();
    const BufferRecycling recycling;
    // Packing needs every frame's trimmed box before the first is placed:
    // each frame keeps its part as it is read, and its picture goes.
    DecodedAhead decoded(sourceFiles(pictures), getFIC());
    std::vector<SheetLayout::KeptFrame> kept;
    kept.reserve(size_t(range.count()));
    std::vector<long long> unreadable;
    // Reading goes on after the first unreadable frame so that one report names them all, but
    // nothing more is kept once one has failed.
    for (long long p = 0; p < range.count(); ++p) {
        const std::shared_ptr<Image> source = takeSource(decoded, pictures[size_t(p)], range.first + p);
        if (!source)
            unreadable.push_back(range.first + p);
        else if (unreadable.empty())
            kept.push_back(SheetLayout::keepFrame(pictures[size_t(p)], *source, cell, options.packed));
    }
    // Stopping here, before layout, means no page is written when any frame is missing.
    if (!unreadable.empty()) {
        reportNothingSaved(title, unreadable);
        return;
    }
    qCDebug(lcExport) << "laid-out sheet's frames read and kept in" << phase.restart() << "ms";

    QString problem;
    // A columns value of 0 or below becomes 1. Each grid cell is the canvas grown by the padding.
    const SheetLayout::GridShape grid{canvas + padding, std::max<long long>(1, record.integer(QStringLiteral("columns"))),
                                      cell};
    const std::optional<SheetLayout::Layout> layout = SheetLayout::lay(options, kept, grid, range.first, problem);
    if (!layout) {
        reportError(title, problem);
        return;
    }
    qCDebug(lcExport) << "sheet laid out in" << layout->pages.size() << "pages in" << phase.restart() << "ms";

    const QStringList pages = pagePaths(path, int(layout->pages.size()));
    for (const QString& page : pages) {
        // Every page is checked before the first is composed, so a refusal leaves nothing staged.
        const QString refusal = sheetOutputRefusal(page, dataPath, pictures, range.first);
        if (!refusal.isEmpty()) {
            reportError(title, refusal);
            return;
        }
    }

    AtlasData::Sheet atlas;
    atlas.framesPerSecond = record.number(framesPerSecondKey);
    atlas.tagName = QFileInfo(path).completeBaseName();
    for (int page = 0; page < pages.size(); ++page)
        atlas.pages.append({QFileInfo(pages.at(page)).fileName(), layout->pages[size_t(page)]});
    for (long long p = 0; p < range.count(); ++p) {
        // pieceOf maps range position p to its piece. A piece's frame names whose kept part it
        // holds, so frames sharing a piece get the same stored rectangle.
        const SheetLayout::Piece& piece = layout->pieces[size_t(layout->pieceOf[size_t(p)])];
        AtlasData::Frame frame;
        frame.name = QFileInfo(pictures[size_t(p)].sourceUrl().toLocalFile()).fileName();
        frame.stored = QRect(piece.at, kept[size_t(piece.frame)].size);
        frame.rotated = piece.rotated;
        // A shared piece sits where each frame's own kept box sat.
        frame.offset = kept[size_t(p)].offset;
        frame.box = cell;
        // Durations are looked up by document frame number, not by position in the range.
        frame.durationMs = frameDurationMs(frames, range.first + p);
        frame.page = piece.page;
        atlas.frames.append(frame);
    }

    const unsigned int bitDepth = record.unsignedInteger(bitDepthKey);
    ReplacementSet outputs;
    for (int page = 0; page < pages.size(); ++page) {
        const std::shared_ptr<Image> sheet = SheetLayout::composePage(*layout, page, options, kept);
        FreeImageConverter::StagedFile staged;
        QList<QVariantMap> encoderRecords;
        {
            // The encoder's own error records are held while staging and posted before the failure
            // is reported, so they come out in that order.
            HeldErrorRecords held;
            staged = FreeImageConverter().stageSaveQuietly(QUrl::fromLocalFile(pages.at(page)), *sheet, bitDepth,
                                                           ChannelOrder::AsDecoded);
            encoderRecords = held.take();
        }
        postErrorRecords(encoderRecords);
        // The first page that fails to stage ends the export: placeSheet is never reached, so no
        // page is placed.
        if (staged.failure) {
            reportError(staged.failure->title, staged.failure->description);
            return;
        }
        // Each staged replacement is paired with the page path it is to take once placeSheet
        // places the set.
        outputs.add(staged.replacement, pages.at(page));
    }
    qCDebug(lcExport) << "sheet's pages composed, encoded and written in" << phase.restart() << "ms";
    placeSheet(outputs, pages, dataFormat, atlas, dataPath, title);
}

} // namespace Cellwright
