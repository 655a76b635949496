/*
 * Turns export options into a checked placement of frames on one or more pages, and paints those
 * pages. keepFrame makes each frame's kept pixels into a top-down RGBA buffer with its offset in
 * the cell. lay needs those kept frames: it makes pieces, sharing one piece among identical frames
 * when deduplicating, and places them on a fixed grid or through the MaxRects packer. composePage
 * needs the Layout that lay returns and the same kept frames. It copies each piece onto its page,
 * turned if the packer turned it, with its edges repeated outward by the extrusion.
 */
#include "export/sheetlayout.h"

#include "core/keys.h"
#include "export/exportsteps.h"
#include "export/framepicture.h"
#include "export/maxrectspacker.h"
#include "image/image.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cstring>

namespace Cellwright::SheetLayout {

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("SheetLayout", text);
}

// A side the options may give: 0 to 4096 pixels.
constexpr int kLargestGap = 4096;
constexpr int kLargestPage = 16384;

// Clamping to -1..16385 before narrowing to int keeps an out-of-range value out of range. For
// example, 100000 becomes 16385, which problemWith still rejects.
int clampedOption(const ExportRecord& record, const QString& key)
{
    return int(std::clamp<long long>(record.integer(key), -1, kLargestPage + 1));
}

// The pieces of the frames: one each, or one for each distinct picture.
void makePieces(Layout& layout, const std::vector<KeptFrame>& kept, bool dedupe)
{
    // pieceOf maps each frame to the piece holding its pixels. With frames A, B, A it is 0, 1, 0,
    // and there are two pieces.
    layout.pieceOf.assign(kept.size(), 0);
    QMultiHash<uint, int> seen;
    for (size_t i = 0; i < kept.size(); ++i) {
        const KeptFrame& frame = kept[i];
        if (dedupe) {
            const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(frame.pixels.data()),
                                                             int(frame.pixels.size()));
            // The key only narrows the search; a match is confirmed by size and by every byte, so
            // a hash collision never merges different frames.
            const uint key = qHash(bytes) ^ qHash(qMakePair(frame.size.width(), frame.size.height()));
            int same = -1;
            // QMultiHash keeps entries with equal keys together, so the walk stays among them and
            // stops at the first identical frame.
            for (auto it = seen.find(key); it != seen.end() && it.key() == key && same < 0; ++it) {
                const KeptFrame& other = kept[size_t(layout.pieces[size_t(it.value())].frame)];
                if (other.size == frame.size && other.pixels == frame.pixels)
                    same = it.value();
            }
            if (same >= 0) {
                layout.pieceOf[i] = same;
                continue;
            }
            seen.insert(key, int(layout.pieces.size()));
        }
        layout.pieceOf[i] = int(layout.pieces.size());
        Piece piece;
        piece.frame = int(i);
        layout.pieces.push_back(piece);
    }
}

bool layGrid(Layout& layout, const Options& options, const GridShape& grid, const std::vector<KeptFrame>& kept,
             QString& problem)
{
    const long long e = options.extrude, s = options.spacing, b = options.border;
    const long long count = static_cast<long long>(kept.size());
    // At least one row, so that an empty export still gets a sheet of the grid's size.
    const long long rows = std::max<long long>(1, (count + grid.columns - 1) / grid.columns);
    // Border on both sides, extrusion on both sides of each cell, spacing between cells: 128 wide,
    // 4 columns, border 2, extrude 1 and spacing 3 give 128 + 4 + 8 + 9 = 149.
    const long long width = grid.sheet.width() + 2 * b + grid.columns * 2 * e + (grid.columns - 1) * s;
    const long long height = grid.sheet.height() + 2 * b + rows * 2 * e + (rows - 1) * s;
    // Without a largest side the grid keeps to what any sheet may be.
    const long long largest = options.largestSide > 0 ? options.largestSide : 65535;
    if (width > largest || height > largest) {
        problem = translated("Could not make a sheet of %1 x %2 pixels: the grid's pages are at most %3 pixels a "
                             "side. Use the packed layout, fewer columns or smaller cells.")
                      .arg(width)
                      .arg(height)
                      .arg(largest);
        return false;
    }
    if (width * height > ExportSteps::kLargestSheetArea) {
        problem = translated("Could not make a sheet of %1 x %2 pixels: a sheet can have at most 16384 x 16384 "
                             "pixels. Use the packed layout, fewer columns or smaller cells.")
                      .arg(width)
                      .arg(height);
        return false;
    }
    layout.pages = {QSize(int(width), int(height))};
    // Outside the packed layout makePieces never deduplicates, so piece i is frame i in cell i.
    for (size_t i = 0; i < layout.pieces.size(); ++i) {
        const long long column = static_cast<long long>(i) % grid.columns;
        const long long row = static_cast<long long>(i) / grid.columns;
        // One cell step is the cell, its extrusion on both sides and the spacing. The first cell
        // starts past the border and its own extrusion.
        const long long cellX = b + e + column * (grid.cell.width() + 2 * e + s);
        const long long cellY = b + e + row * (grid.cell.height() + 2 * e + s);
        layout.pieces[i].at = QPoint(int(cellX + kept[i].offset.x()), int(cellY + kept[i].offset.y()));
    }
    return true;
}

bool layPacked(Layout& layout, const Options& options, const std::vector<KeptFrame>& kept, long long firstFrame,
               QString& problem)
{
    MaxRects::Request request;
    request.spacing = options.spacing;
    request.border = options.border;
    // For power-of-two pages, the lowest set bit is cleared until a single bit remains: 3000 goes
    // to 2992, 2976, 2944, 2816, 2560 and then 2048.
    request.largestSide = options.largestSide > 0 ? options.largestSide : kLargestPage;
    // Power-of-two pages are at most the largest power of two allowed, as the packer keeps them.
    while (options.powerOfTwo && (request.largestSide & (request.largestSide - 1)) != 0)
        request.largestSide &= request.largestSide - 1;
    request.rotate = options.rotate;
    request.powerOfTwo = options.powerOfTwo;
    for (const Piece& piece : layout.pieces) {
        // Each piece is packed with its extrusion. The longer side plus the border must fit on a
        // page, so a 100 x 40 frame with extrude 2 and border 1 needs 104 + 2 = 106.
        const QSize size = kept[size_t(piece.frame)].size + QSize(2 * options.extrude, 2 * options.extrude);
        const long long needed = std::max(size.width(), size.height()) + 2LL * options.border;
        // The check runs before packing, so the message can name the frame: firstFrame plus the
        // index of the piece's first frame.
        if (needed > request.largestSide) {
            problem = translated("Frame %1 takes %2 x %3 pixels with its extrusion and the border, more than a "
                                 "page of at most %4 x %4 pixels holds. Nothing was saved.")
                          .arg(firstFrame + piece.frame)
                          .arg(size.width() + 2 * options.border)
                          .arg(size.height() + 2 * options.border)
                          .arg(request.largestSide);
            return false;
        }
        request.sizes.push_back(size);
    }
    const std::optional<MaxRects::Packing> packing = MaxRects::pack(request);
    if (!packing) {
        problem = translated("The frames could not be packed in pages of at most %1 x %1 pixels. Nothing was saved.")
                      .arg(request.largestSide);
        return false;
    }
    layout.pages = packing->pages;
    // No frames at all: one empty page, as the grid gives an empty sheet.
    if (layout.pages.empty())
        layout.pages = {QSize(std::max(1, 2 * options.border), std::max(1, 2 * options.border))};
    for (size_t i = 0; i < layout.pieces.size(); ++i) {
        const MaxRects::Placement& placed = packing->placements[i];
        layout.pieces[i].page = placed.page;
        // The packer places the extruded rectangle; the frame itself starts extrude pixels inside
        // it.
        layout.pieces[i].at = placed.at + QPoint(options.extrude, options.extrude);
        layout.pieces[i].rotated = placed.rotated;
    }
    return true;
}

} // namespace

Options optionsFrom(const ExportRecord& record)
{
    Options options;
    options.packed = record.text(sheetLayoutKey) == QLatin1String("packed");
    options.spacing = clampedOption(record, sheetSpacingKey);
    options.border = clampedOption(record, sheetBorderKey);
    options.extrude = clampedOption(record, sheetExtrudeKey);
    options.largestSide = clampedOption(record, sheetMaxSizeKey);
    options.rotate = record.flag(sheetRotateKey);
    options.dedupe = record.flag(sheetDedupeKey);
    options.powerOfTwo = record.flag(sheetPowerOfTwoKey);
    return options;
}

QString problemWith(const Options& options, SheetAtlas::Format format)
{
    for (const int gap : {options.spacing, options.border, options.extrude}) {
        if (gap < 0 || gap > kLargestGap)
            return translated("Spacing, border and extrusion are 0 to %1 pixels.").arg(kLargestGap);
    }
    if (options.largestSide < 0 || options.largestSide > kLargestPage)
        return translated("The largest page side is 1 to %1 pixels (0 for no limit).").arg(kLargestPage);
    if (!options.packed && (options.rotate || options.dedupe))
        return translated("Frames are turned or stored once only in the packed layout: choose the packed layout, "
                          "or neither Rotate nor Dedupe.");
    if (options.rotate && !SheetAtlas::allowsRotation(format))
        return translated("Turned frames need atlas data that can say so and engines that turn them back (JSON "
                          "Hash or Array, Sparrow XML): Godot's AtlasTexture cannot turn a frame, Phaser 3 draws "
                          "turned frames mirrored, libGDX turns the other way, and without data no engine knows "
                          "which frames are turned.");
    return {};
}

// Outside the packed layout a frame keeps its whole cut and the centring offset. When packed, only
// the part inside the cell counts, and it is trimmed when isAlpha holds for it. The offset then
// grows by however far the trim moved the top-left, so the frame still draws where it did in its
// cell.
KeptFrame keepFrame(const FramePicture& frame, const Image& source, const QSize& cell, bool packed)
{
    KeptFrame kept;
    const QSize cut = frame.cutSize();
    const QRect whole(frame.sourceRect().topLeft(), cut);
    const QPoint centred(FramePicture::centringOffset(cell.width(), cut.width()),
                         FramePicture::centringOffset(cell.height(), cut.height()));
    if (!packed) {
        kept.rect = whole;
        kept.offset = centred;
    } else {
        // Only the part the cell shows counts.
        const QRect shown(whole.topLeft(), cut.boundedTo(cell));
        if (!shown.isEmpty() && !source.isAlpha(shown)) {
            // Nothing transparent to leave out: a key colour the window's
            // Trim would take away still shows in the document, so it stays.
            kept.rect = shown;
        } else if (!shown.isEmpty()) {
            const Image::Aabb found = source.trim(shown);
            // Bounds with min above max leave rect empty. The intersection keeps the trimmed rect
            // within the shown part.
            if (found.minX <= found.maxX && found.minY <= found.maxY)
                kept.rect = QRect(QPoint(int(found.minX), int(found.minY)), QPoint(int(found.maxX), int(found.maxY)))
                                .intersected(shown);
        }
        // With a centring offset of (16, 16) and a trim that moved the top-left by (5, 3), the
        // offset is (21, 19).
        kept.offset = kept.rect.isEmpty() ? QPoint() : centred + kept.rect.topLeft() - whole.topLeft();
    }
    kept.empty = kept.rect.isEmpty();
    // An empty frame becomes a 1 x 1 transparent piece, so packing and composing still have
    // something to place.
    kept.size = kept.empty ? QSize(1, 1) : kept.rect.size();
    kept.pixels.assign(size_t(kept.size.width()) * size_t(kept.size.height()) * 4, 0);
    if (kept.empty)
        return kept;
    // Through a picture of the kept size, which converts any source layout
    // and leaves transparent what lies outside the source.
    Image part(static_cast<unsigned short>(kept.size.width()), static_cast<unsigned short>(kept.size.height()), 1,
               Type::RGBA_U8);
    part.blitRect(0, 0, source, kept.rect);
    const size_t rowBytes = size_t(kept.size.width()) * 4;
    // Image rows run bottom-up, as composePage and the sheet export also treat them, so rows are
    // copied in reverse to make the pixels top-down.
    for (int y = 0; y < kept.size.height(); ++y)
        std::memcpy(kept.pixels.data() + size_t(y) * rowBytes,
                    part.getData() + size_t(kept.size.height() - 1 - y) * rowBytes, rowBytes);
    return kept;
}

std::optional<Layout> lay(const Options& options, const std::vector<KeptFrame>& kept, const GridShape& grid,
                          long long firstFrame, QString& problem)
{
    Layout layout;
    makePieces(layout, kept, options.packed && options.dedupe);
    const bool laid = options.packed ? layPacked(layout, options, kept, firstFrame, problem)
                                     : layGrid(layout, options, grid, kept, problem);
    if (!laid)
        return std::nullopt;
    return layout;
}

std::shared_ptr<Image> composePage(const Layout& layout, int page, const Options& options,
                                   const std::vector<KeptFrame>& kept)
{
    const QSize size = layout.pages[size_t(page)];
    auto sheet = std::make_shared<Image>(static_cast<unsigned short>(size.width()),
                                         static_cast<unsigned short>(size.height()), 1, Type::RGBA_U8);
    unsigned char* out = sheet->getData();
    const int e = options.extrude;
    for (const Piece& piece : layout.pieces) {
        if (piece.page != page)
            continue;
        const KeptFrame& frame = kept[size_t(piece.frame)];
        const int w = frame.size.width(), h = frame.size.height();
        const unsigned char* in = frame.pixels.data();
        // A turned piece takes h x w on the page.
        const int regionW = piece.rotated ? h : w, regionH = piece.rotated ? w : h;
        // Every pixel of the stored region and its extrusion takes the
        // frame's pixel it shows, the nearest edge pixel outside the frame;
        // turned clockwise, the frame's left column is the region's top row.
        for (int ry = -e; ry < regionH + e; ++ry) {
            const int y = piece.at.y() + ry;
            if (y < 0 || y >= size.height())
                continue;
            // Page row y lies at storage row height - 1 - y.
            unsigned char* row = out + (size_t(size.height() - 1 - y) * size_t(size.width())) * 4;
            // fromX and toX clip the region and its extrusion to the page's columns.
            const int fromX = std::max(-e, -piece.at.x());
            const int toX = std::min(regionW + e, size.width() - piece.at.x());
            if (!piece.rotated) {
                // A row of the frame at once, its ends repeated outward.
                const unsigned char* line = in + size_t(std::clamp(ry, 0, h - 1)) * size_t(w) * 4;
                const int first = std::max(fromX, 0), last = std::min(toX, w);
                if (last > first)
                    std::memcpy(row + size_t(piece.at.x() + first) * 4, line + size_t(first) * 4,
                                size_t(last - first) * 4);
                for (int rx = fromX; rx < std::min(toX, 0); ++rx)
                    std::memcpy(row + size_t(piece.at.x() + rx) * 4, line, 4);
                for (int rx = std::max(fromX, w); rx < toX; ++rx)
                    std::memcpy(row + size_t(piece.at.x() + rx) * 4, line + size_t(w - 1) * 4, 4);
                continue;
            }
            // Region row ry shows frame column ry, and region column rx shows frame row h - 1 -
            // rx, so the frame's bottom-left lands at the region's top-left. The clamps extend
            // edge pixels into the extrusion.
            const size_t fx = size_t(std::clamp(ry, 0, w - 1));
            for (int rx = fromX; rx < toX; ++rx) {
                const size_t fy = size_t(std::clamp(h - 1 - rx, 0, h - 1));
                std::memcpy(row + size_t(piece.at.x() + rx) * 4, in + (fy * size_t(w) + fx) * 4, 4);
            }
        }
    }
    return sheet;
}

} // namespace SheetLayout
