/*
 * Draws the number of every visible grid cell as textured quads cut from one strip of pre-drawn,
 * outlined digits. The layout setters clamp their input and go through setLayoutValue, which
 * signals and schedules a repaint. updatePaintNode then rebuilds the whole geometry from the
 * clamped row and column range. isShown and numberRectAt give scripts the same placement the quads
 * use.
 */
#include "scene/tilenumbers.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSGTexture>
#include <QSGTextureMaterial>

#include <algorithm>
#include <memory>

namespace Cellwright {

namespace {

const QColor kTextColor(Qt::white);
const QColor kOutlineColor(Qt::black);

// The node and the digits' texture it draws from, which it owns.
class NumbersNode : public QSGGeometryNode
{
public:
    // Members are destroyed in reverse order, so the digits texture outlives the material that
    // samples it.
    explicit NumbersNode(QSGTexture* digits) : mDigits(digits)
    {
        mMaterial.setTexture(digits);
        // Quads are one item pixel per strip pixel, and nearest filtering keeps the small digits
        // crisp.
        mMaterial.setFiltering(QSGTexture::Nearest);
        // The strip is transparent outside the glyphs, so blending lets the cell picture show
        // through.
        mMaterial.setFlag(QSGMaterial::Blending, true);
        setMaterial(&mMaterial);
        setGeometry(&mGeometry);
        mGeometry.setDrawingMode(QSGGeometry::DrawTriangles);
    }

    QSGGeometry& quads() { return mGeometry; }

private:
    std::unique_ptr<QSGTexture> mDigits;
    QSGTextureMaterial mMaterial;
    // The geometry starts empty and is reallocated on each paint. It uses 32-bit indices, so large
    // counts of digits fit.
    QSGGeometry mGeometry{QSGGeometry::defaultAttributes_TexturedPoint2D(), 0, 0, QSGGeometry::UnsignedIntType};
};

} // namespace

TileNumbers::TileNumbers(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

QColor TileNumbers::color() const
{
    return kTextColor;
}

QColor TileNumbers::outlineColor() const
{
    return kOutlineColor;
}

// Every layout property shares this and its single layoutChanged signal. The comparison sees the
// value after clamping, so setCount(-5) when the count is 0 does nothing.
void TileNumbers::setLayoutValue(int& field, int value)
{
    if (field == value)
        return;
    field = value;
    emit layoutChanged();
    update();
}

void TileNumbers::setCount(int count)
{
    setLayoutValue(mCount, std::max(0, count));
}

void TileNumbers::setColumns(int columns)
{
    // Keeping at least one column means the % and / below never divide by zero.
    setLayoutValue(mColumns, std::max(1, columns));
}

void TileNumbers::setCellWidth(int width)
{
    setLayoutValue(mCellWidth, std::max(0, width));
}

void TileNumbers::setCellHeight(int height)
{
    setLayoutValue(mCellHeight, std::max(0, height));
}

// The row and column bounds stay unclamped here; updatePaintNode clamps them to the grid.
void TileNumbers::setFirstRow(int row)
{
    setLayoutValue(mFirstRow, row);
}

void TileNumbers::setLastRow(int row)
{
    setLayoutValue(mLastRow, row);
}

void TileNumbers::setFirstColumn(int column)
{
    setLayoutValue(mFirstColumn, column);
}

void TileNumbers::setLastColumn(int column)
{
    setLayoutValue(mLastColumn, column);
}

bool TileNumbers::isShown(int index) const
{
    if (index < 0 || index >= mCount)
        return false;
    // With 4 columns, index 9 lies in column 1 of row 2.
    const int column = index % mColumns;
    const int row = index / mColumns;
    return row >= mFirstRow && row <= mLastRow && column >= mFirstColumn && column <= mLastColumn;
}

QString TileNumbers::numberTextAt(int index) const
{
    return isShown(index) ? QString::number(index) : QString();
}

QRectF TileNumbers::numberRectAt(int index) const
{
    if (!isShown(index))
        return {};
    // The width adds the digits' advances, e.g. "12" is advance[1] + advance[2]. The height drops
    // the outline from both sides of the box.
    const Digits& glyphs = digits();
    int width = 0;
    for (const QChar digit : QString::number(index))
        width += glyphs.advance[digit.digitValue()];
    // The products are taken in double, so a large row times the cell height cannot overflow int.
    return QRectF((index % mColumns) * double(mCellWidth) + kLeftMargin,
                  (index / mColumns) * double(mCellHeight) + kTopMargin, width,
                  glyphs.boxHeight - 2 * glyphs.outline);
}

// The static is built once, even when first reached from the render thread and the interface
// thread.
const TileNumbers::Digits& TileNumbers::digits()
{
    // Drawn once, in the font text items take by default.
    static const Digits made = [] {
        Digits d;
        const QFont font = QGuiApplication::font();
        const QFontMetrics metrics(font);
        d.outline = 1;
        int widest = 0;
        for (int digit = 0; digit < 10; ++digit) {
            d.advance[digit] = metrics.horizontalAdvance(QChar(u'0' + digit));
            // The ink can reach past a digit's advance, so the box must hold the wider of the two.
            widest = std::max(widest, metrics.boundingRect(QChar(u'0' + digit)).right() + 1);
        }
        // For example, ink at most 8 pixels wide gives a box 8 + 2 = 10 pixels wide.
        d.boxWidth = std::max(widest, *std::max_element(std::begin(d.advance), std::end(d.advance))) + 2 * d.outline;
        d.boxHeight = metrics.height() + 2 * d.outline;
        // The ten boxes sit side by side, with digit d starting at x = d * boxWidth.
        d.image = QImage(d.boxWidth * 10, d.boxHeight, QImage::Format_ARGB32_Premultiplied);
        d.image.fill(Qt::transparent);
        QPainter painter(&d.image);
        painter.setFont(font);
        for (int digit = 0; digit < 10; ++digit) {
            const QString text(QChar(u'0' + digit));
            const int x = digit * d.boxWidth + d.outline;
            const int baseline = d.outline + metrics.ascent();
            // The outline: the digit moved a pixel every way, under the digit itself.
            painter.setPen(kOutlineColor);
            // The eight offsets around the digit draw a one-pixel outline, matching outline = 1.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx != 0 || dy != 0)
                        painter.drawText(x + dx, baseline + dy, text);
            painter.setPen(kTextColor);
            painter.drawText(x, baseline, text);
        }
        return d;
    }();
    return made;
}

QSGNode* TileNumbers::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    const Digits& glyphs = digits();
    auto* node = static_cast<NumbersNode*>(old);
    if (!node) {
        QSGTexture* texture = window()->createTextureFromImage(glyphs.image);
        node = new NumbersNode(texture);
    }

    // The cells whose numbers are drawn, within the document's rows and columns.
    const int rows = mCount > 0 ? (mCount + mColumns - 1) / mColumns : 0;
    const int firstRow = std::max(0, mFirstRow);
    const int lastRow = std::min(rows - 1, mLastRow);
    const int firstColumn = std::max(0, mFirstColumn);
    const int lastColumn = std::min(mColumns - 1, mLastColumn);
    std::vector<int> shown;
    int digitCount = 0;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int index = row * mColumns + column;
            // Only the last row can be short, so the rest of that row is past the count too.
            if (index >= mCount)
                break;
            shown.push_back(index);
            digitCount += int(QString::number(index).size());
        }

    QSGGeometry& quads = node->quads();
    quads.allocate(digitCount * 4, digitCount * 6);
    QSGGeometry::TexturedPoint2D* vertices = quads.vertexDataAsTexturedPoint2D();
    quint32* indices = quads.indexDataAsUInt();
    const float textureWidth = float(glyphs.image.width());
    int quad = 0;
    for (const int index : shown) {
        // The box is moved back by the outline so the ink lands at the same x as numberRectAt.
        float x = float((index % mColumns) * double(mCellWidth) + kLeftMargin - glyphs.outline);
        const float top = float((index / mColumns) * double(mCellHeight) + kTopMargin - glyphs.outline);
        const float bottom = top + float(glyphs.boxHeight);
        for (const QChar character : QString::number(index)) {
            const int digit = character.digitValue();
            // With a box 10 pixels wide in a strip 100 pixels wide, digit 3 samples u from 0.3 to
            // 0.4.
            const float left = float(digit * glyphs.boxWidth) / textureWidth;
            const float right = float((digit + 1) * glyphs.boxWidth) / textureWidth;
            QSGGeometry::TexturedPoint2D* corner = vertices + quad * 4;
            corner[0].set(x, top, left, 0);
            corner[1].set(x + float(glyphs.boxWidth), top, right, 0);
            corner[2].set(x, bottom, left, 1);
            corner[3].set(x + float(glyphs.boxWidth), bottom, right, 1);
            quint32* triangle = indices + quad * 6;
            const quint32 first = quint32(quad * 4);
            // The triangles are (0, 1, 2) and (1, 3, 2), covering the quad.
            triangle[0] = first;
            triangle[1] = first + 1;
            triangle[2] = first + 2;
            triangle[3] = first + 1;
            triangle[4] = first + 3;
            triangle[5] = first + 2;
            // The pen moves by the advance, not the box, so neighbouring boxes overlap by their
            // outlines, spaced as text.
            x += float(glyphs.advance[digit]);
            ++quad;
        }
    }
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

} // namespace Cellwright
