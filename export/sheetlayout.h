#pragma once

#include "export/exportrecord.h"
#include "export/sheetatlas.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace Cellwright {

class FramePicture;
class Image;

namespace SheetLayout {

// How a sheet export lays its frames out, from the record: in the
// document's grid of cells (the default) or packed, each frame trimmed of its
// empty border and placed where it fits; with spacing between frames, a
// border round the page, each frame's edge pixels repeated `extrude` times
// outward, pages of at most `largestSide` pixels a side (0: one page of any
// size a sheet may have), frames turned a quarter where that saves room and
// identical frames stored once (packed only).
struct Options
{
    bool packed = false;
    int spacing = 0;
    int border = 0;
    int extrude = 0;
    int largestSide = 0;
    bool rotate = false;
    bool dedupe = false;
    bool powerOfTwo = false;

    // The grid as it always was: composed and encoded in one pass.
    bool isPlainGrid() const
    {
        return !packed && spacing == 0 && border == 0 && extrude == 0 && largestSide == 0 && !rotate && !dedupe;
    }
};

Options optionsFrom(const ExportRecord& record);
// Why the options cannot make a sheet with data in `format`; empty when they can.
QString problemWith(const Options& options, SheetAtlas::Format format);

// What a frame keeps of its source: `rect` in the source's coordinates (its
// whole cut in the grid, its trimmed box when packed), where that sits in the
// frame's box (the document's cell), and its pixels, RGBA_U8 in the sources'
// byte order, top row first. A frame with nothing to keep stores one
// transparent pixel.
struct KeptFrame
{
    QRect rect;
    bool empty = false;
    QPoint offset;
    QSize size;
    std::vector<unsigned char> pixels;
};

// In the grid the frame's whole cut; packed, the part of it the cell shows
// without its fully transparent border. Only transparent pixels are left
// out: a picture without transparency is kept whole, as the document shows
// its key-coloured border too.
KeptFrame keepFrame(const FramePicture& frame, const Image& source, const QSize& cell, bool packed);

// A stored picture: frame `frame`'s kept pixels, placed unextruded at `at`
// in page `page`, turned a quarter clockwise when `rotated`.
struct Piece
{
    int frame = 0;
    int page = 0;
    QPoint at;
    bool rotated = false;
};

// Where each frame of an export went: `pieceOf[i]` is frame i's piece (the
// same for identical frames when deduplicated).
struct Layout
{
    std::vector<QSize> pages;
    std::vector<Piece> pieces;
    std::vector<int> pieceOf;
};

// The layout, or the reason there is none in `problem`. `grid` is the
// document's sheet (canvas plus padding, columns, cell) for the grid layout;
// `firstFrame` the document number of the first frame, for messages.
struct GridShape
{
    QSize sheet;
    long long columns = 1;
    QSize cell;
};
std::optional<Layout> lay(const Options& options, const std::vector<KeptFrame>& kept, const GridShape& grid,
                          long long firstFrame, QString& problem);

// Page `page` of `layout` composed, RGBA_U8 in the sources' byte order.
std::shared_ptr<Image> composePage(const Layout& layout, int page, const Options& options,
                                   const std::vector<KeptFrame>& kept);

} // namespace SheetLayout

} // namespace Cellwright
