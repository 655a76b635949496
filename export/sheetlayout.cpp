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

int clampedOption(const ExportRecord& record, const QString& key)
{
    return int(std::clamp<long long>(record.integer(key), -1, kLargestPage + 1));
}

// The stored pixels of a piece as RGBA_U8: the kept part of its source, or a
// transparent pixel.
std::shared_ptr<Image> pictureOf(const Piece& piece, const std::vector<std::shared_ptr<Image>>& sources)
{
    if (piece.empty)
        return std::make_shared<Image>(1, 1, 1, Type::RGBA_U8);
    auto picture = std::make_shared<Image>(static_cast<unsigned short>(piece.kept.width()),
                                           static_cast<unsigned short>(piece.kept.height()), 1, Type::RGBA_U8);
    if (const std::shared_ptr<Image>& source = sources[size_t(piece.frame)])
        picture->blitRect(0, 0, *source, piece.kept);
    return picture;
}

QSize storedSize(const Piece& piece)
{
    return piece.empty ? QSize(1, 1) : piece.kept.size();
}

// The pieces of the frames: one each, or one for each distinct picture.
void makePieces(Layout& layout, const Kept& kept, const std::vector<std::shared_ptr<Image>>& sources, bool dedupe)
{
    const size_t count = kept.rects.size();
    layout.pieceOf.assign(count, 0);
    QMultiHash<uint, int> seen;
    std::vector<std::shared_ptr<Image>> pictures;
    for (size_t i = 0; i < count; ++i) {
        Piece piece;
        piece.frame = int(i);
        piece.kept = kept.rects[i];
        piece.empty = kept.empty[i];
        if (dedupe) {
            std::shared_ptr<Image> picture = pictureOf(piece, sources);
            const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(picture->getData()),
                                                             int(picture->getDataSize()));
            const uint key = qHash(bytes) ^ qHash(qMakePair(picture->getWidth(), picture->getHeight()));
            int same = -1;
            for (auto it = seen.find(key); it != seen.end() && it.key() == key && same < 0; ++it) {
                const Image& other = *pictures[size_t(it.value())];
                if (other.getWidth() == picture->getWidth() && other.getHeight() == picture->getHeight() &&
                    std::memcmp(other.getData(), picture->getData(), size_t(picture->getDataSize())) == 0)
                    same = it.value();
            }
            if (same >= 0) {
                layout.pieceOf[i] = same;
                continue;
            }
            seen.insert(key, int(layout.pieces.size()));
            pictures.push_back(std::move(picture));
        }
        layout.pieceOf[i] = int(layout.pieces.size());
        layout.pieces.push_back(piece);
    }
}

bool layGrid(Layout& layout, const Options& options, const GridShape& grid, const Kept& kept, QString& problem)
{
    const long long e = options.extrude, s = options.spacing, b = options.border;
    const long long count = static_cast<long long>(kept.rects.size());
    const long long rows = std::max<long long>(1, (count + grid.columns - 1) / grid.columns);
    const long long width = grid.sheet.width() + 2 * b + grid.columns * 2 * e + (grid.columns - 1) * s;
    const long long height = grid.sheet.height() + 2 * b + rows * 2 * e + (rows - 1) * s;
    const long long largest = options.largestSide > 0 ? options.largestSide : kLargestPage;
    if (width > largest || height > largest || width * height > ExportSteps::kLargestSheetArea) {
        problem = translated("Could not make a sheet of %1 x %2 pixels: the grid's pages are at most %3 pixels a "
                             "side. Use the packed layout, fewer columns or smaller cells.")
                      .arg(width)
                      .arg(height)
                      .arg(largest);
        return false;
    }
    layout.pages = {QSize(int(width), int(height))};
    for (size_t i = 0; i < layout.pieces.size(); ++i) {
        const long long column = static_cast<long long>(i) % grid.columns;
        const long long row = static_cast<long long>(i) / grid.columns;
        const long long cellX = b + e + column * (grid.cell.width() + 2 * e + s);
        const long long cellY = b + e + row * (grid.cell.height() + 2 * e + s);
        layout.pieces[i].at = QPoint(int(cellX + kept.offsets[i].x()), int(cellY + kept.offsets[i].y()));
    }
    return true;
}

bool layPacked(Layout& layout, const Options& options, long long firstFrame, QString& problem)
{
    MaxRects::Request request;
    request.spacing = options.spacing;
    request.border = options.border;
    request.largestSide = options.largestSide > 0 ? options.largestSide : kLargestPage;
    request.rotate = options.rotate;
    request.powerOfTwo = options.powerOfTwo;
    for (const Piece& piece : layout.pieces) {
        const QSize size = storedSize(piece) + QSize(2 * options.extrude, 2 * options.extrude);
        const long long needed = std::max(size.width(), size.height()) + 2LL * options.border;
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
    for (size_t i = 0; i < layout.pieces.size(); ++i) {
        const MaxRects::Placement& placed = packing->placements[i];
        layout.pieces[i].page = placed.page;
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
    if (options.rotate && format != SheetAtlas::Format::Hash && format != SheetAtlas::Format::Array)
        return translated("Turned frames need atlas data that can say so (JSON): Godot's AtlasTexture cannot "
                          "turn a frame, and without data no engine knows which frames are turned.");
    return {};
}

Kept keptParts(const std::vector<FramePicture>& pictures, const std::vector<std::shared_ptr<Image>>& sources,
               const QSize& cell, bool packed)
{
    Kept kept;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const FramePicture& frame = pictures[i];
        const QSize cut = frame.cutSize();
        const QRect whole(frame.sourceRect().topLeft(), cut);
        const QPoint centred(FramePicture::centringOffset(cell.width(), cut.width()),
                             FramePicture::centringOffset(cell.height(), cut.height()));
        if (!packed) {
            kept.rects.push_back(whole);
            kept.empty.push_back(cut.isEmpty());
            kept.offsets.push_back(centred);
            continue;
        }
        // Only the part the cell shows counts.
        const QRect shown(whole.topLeft(), cut.boundedTo(cell));
        QRect box;
        if (sources[i] && !shown.isEmpty()) {
            const Image::Aabb found = sources[i]->trim(shown);
            if (found.minX <= found.maxX && found.minY <= found.maxY)
                box = QRect(QPoint(int(found.minX), int(found.minY)), QPoint(int(found.maxX), int(found.maxY)))
                          .intersected(shown);
        }
        kept.rects.push_back(box);
        kept.empty.push_back(box.isEmpty());
        kept.offsets.push_back(box.isEmpty() ? QPoint() : centred + box.topLeft() - whole.topLeft());
    }
    return kept;
}

std::optional<Layout> lay(const Options& options, const Kept& kept, const std::vector<std::shared_ptr<Image>>& sources,
                          const GridShape& grid, long long firstFrame, QString& problem)
{
    Layout layout;
    makePieces(layout, kept, sources, options.packed && options.dedupe);
    const bool laid =
        options.packed ? layPacked(layout, options, firstFrame, problem) : layGrid(layout, options, grid, kept, problem);
    if (!laid)
        return std::nullopt;
    return layout;
}

std::shared_ptr<Image> composePage(const Layout& layout, int page, const Options& options,
                                   const std::vector<std::shared_ptr<Image>>& sources)
{
    const QSize size = layout.pages[size_t(page)];
    auto sheet = std::make_shared<Image>(static_cast<unsigned short>(size.width()),
                                         static_cast<unsigned short>(size.height()), 1, Type::RGBA_U8);
    unsigned char* out = sheet->getData();
    const int e = options.extrude;
    for (const Piece& piece : layout.pieces) {
        if (piece.page != page)
            continue;
        const std::shared_ptr<Image> picture = pictureOf(piece, sources);
        const int w = picture->getWidth(), h = picture->getHeight();
        const unsigned char* in = picture->getData();
        const int regionW = piece.rotated ? h : w, regionH = piece.rotated ? w : h;
        // Every pixel of the stored region and its extrusion takes the
        // frame's pixel it shows, the nearest edge pixel outside the frame;
        // turned clockwise, the frame's left column is the region's top row.
        for (int ry = -e; ry < regionH + e; ++ry) {
            const int y = piece.at.y() + ry;
            if (y < 0 || y >= size.height())
                continue;
            unsigned char* row = out + (size_t(size.height() - 1 - y) * size_t(size.width())) * 4;
            for (int rx = -e; rx < regionW + e; ++rx) {
                const int x = piece.at.x() + rx;
                if (x < 0 || x >= size.width())
                    continue;
                const int fx = piece.rotated ? std::clamp(ry, 0, w - 1) : std::clamp(rx, 0, w - 1);
                const int fy = piece.rotated ? std::clamp(h - 1 - rx, 0, h - 1) : std::clamp(ry, 0, h - 1);
                std::memcpy(row + size_t(x) * 4, in + (size_t(h - 1 - fy) * size_t(w) + size_t(fx)) * 4, 4);
            }
        }
    }
    return sheet;
}

} // namespace SheetLayout
