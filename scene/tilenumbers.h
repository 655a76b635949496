#pragma once

#include <QQuickItem>
#include <QImage>

class QSGNode;

namespace Cellwright {

// The numbers of the frame grid's cells, white with a dark outline, each at
// the top-left corner of its cell: cell i lies in column i % columns and row
// i / columns of cells of cellWidth x cellHeight.
//
// One item draws every number on screen in one textured node, from digits
// drawn once: a number per cell as a text item of its own is a draw call per
// cell, as text cannot be batched between the pictures of the cells, and the
// software renderer keeps what every draw call of a frame takes until the
// frame is shown. Only the rows and columns from firstRow/firstColumn to
// lastRow/lastColumn are drawn (all of them when those are left as they are).
class TileNumbers : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY layoutChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY layoutChanged)
    Q_PROPERTY(int cellWidth READ cellWidth WRITE setCellWidth NOTIFY layoutChanged)
    Q_PROPERTY(int cellHeight READ cellHeight WRITE setCellHeight NOTIFY layoutChanged)
    Q_PROPERTY(int firstRow READ firstRow WRITE setFirstRow NOTIFY layoutChanged)
    Q_PROPERTY(int lastRow READ lastRow WRITE setLastRow NOTIFY layoutChanged)
    Q_PROPERTY(int firstColumn READ firstColumn WRITE setFirstColumn NOTIFY layoutChanged)
    Q_PROPERTY(int lastColumn READ lastColumn WRITE setLastColumn NOTIFY layoutChanged)
    // The text's colour and its outline's.
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(QColor outlineColor READ outlineColor CONSTANT)

public:
    // From the cell's corner to the number's, as the cells always had it.
    static constexpr int kLeftMargin = 3;
    static constexpr int kTopMargin = 1;

    explicit TileNumbers(QQuickItem* parent = nullptr);

    int count() const { return mCount; }
    int columns() const { return mColumns; }
    int cellWidth() const { return mCellWidth; }
    int cellHeight() const { return mCellHeight; }
    int firstRow() const { return mFirstRow; }
    int lastRow() const { return mLastRow; }
    int firstColumn() const { return mFirstColumn; }
    int lastColumn() const { return mLastColumn; }
    QColor color() const;
    QColor outlineColor() const;

    void setCount(int count);
    void setColumns(int columns);
    void setCellWidth(int width);
    void setCellHeight(int height);
    void setFirstRow(int row);
    void setLastRow(int row);
    void setFirstColumn(int column);
    void setLastColumn(int column);

    // The text drawn for cell `index`, or "" when it has no number on screen.
    Q_INVOKABLE QString numberTextAt(int index) const;
    // The place of the number of cell `index` in this item.
    Q_INVOKABLE QRectF numberRectAt(int index) const;

Q_SIGNALS:
    void layoutChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    struct Digits
    {
        QImage image;
        // Each digit's box in the image, and how far the pen moves after it.
        int boxWidth = 0;
        int boxHeight = 0;
        int advance[10] = {};
        // From a digit's box to where the text it belongs to starts.
        int outline = 0;
    };
    static const Digits& digits();
    bool isShown(int index) const;
    void setLayoutValue(int& field, int value);

    int mCount = 0;
    int mColumns = 1;
    int mCellWidth = 0;
    int mCellHeight = 0;
    int mFirstRow = 0;
    int mLastRow = 2147483647;
    int mFirstColumn = 0;
    int mLastColumn = 2147483647;
};

} // namespace Cellwright
