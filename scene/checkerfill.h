#pragma once

#include <QColor>
#include <QQuickItem>

class QSGNode;

namespace Cellwright {

// The checkerboard behind transparent pixels. The whole area takes the
// primary colour, and every other square of `squareSize` pixels the secondary
// colour, starting with the second square of the top row, so the top-left
// square shows the primary colour.
//
// Scene graph: a plain root node whose first child is the background and whose
// further children are the secondary squares, one flat-coloured quad each.
// Repaints reuse the children: a resize adds or removes only the difference
// and rewrites positions, a colour change rewrites only materials.
// Past kMostSquareNodes squares (a large canvas) the squares are one textured
// node instead (CheckerPatternNode), so any size costs a fixed number of
// nodes. Sizes that no zoomed canvas has (not finite, negative, above
// kLargestSide) and square sizes above it draw nothing.
class CheckerFill : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QColor primaryColor READ primaryColor WRITE setPrimaryColor NOTIFY primaryColorChanged)
    Q_PROPERTY(QColor secondaryColor READ secondaryColor WRITE setSecondaryColor NOTIFY secondaryColorChanged)
    Q_PROPERTY(int squareSize READ squareSize WRITE setSquareSize NOTIFY squareSizeChanged)

public:
    static const QColor DefaultPrimaryColor;
    static const QColor DefaultSecondaryColor;
    static constexpr int DefaultSquareSize = 15;
    // The largest side a checkerboard covers: the grid's canvas, zoomed, is
    // far larger than any one picture (a thousand frames in a column, ten
    // times zoomed). Positions up to 2^24 are exact in the scene graph's floats.
    static constexpr double kLargestSide = 16777216;
    // Beyond this many squares one repeating texture draws them: a node per
    // square is a draw call per square, which a canvas of thousands of
    // squares pays for on every frame.
    static constexpr long long kMostSquareNodes = 256;

    explicit CheckerFill(QQuickItem* parent = nullptr);

    QColor primaryColor() const { return mPrimaryColor; }
    QColor secondaryColor() const { return mSecondaryColor; }
    int squareSize() const { return mSquareSize; }

    void setPrimaryColor(const QColor& color);
    void setSecondaryColor(const QColor& color);
    // Sizes below 1 are ignored.
    void setSquareSize(int size);

    // Lays out the background and the squares for the item's size, adding or
    // removing square nodes at the end, and colours them all.
    void UpdateGeometry(QSGNode* root);
    void UpdateColors(QSGNode* root);

public Q_SLOTS:
    void onWidthChanged();
    void onHeightChanged();

Q_SIGNALS:
    void primaryColorChanged(QColor color);
    void secondaryColorChanged(QColor color);
    void squareSizeChanged(int size);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    static bool canDraw(double w, double h, double squareSize);
    static void removeChildrenAfter(QSGNode* root, QSGNode* kept);
    void drawPattern(QSGNode* root, double w, double h);

    QColor mPrimaryColor = DefaultPrimaryColor;
    QColor mSecondaryColor = DefaultSecondaryColor;
    int mSquareSize = DefaultSquareSize;
    bool mColorsChanged = false;
    bool mGeometryChanged = true;
};

} // namespace Cellwright
