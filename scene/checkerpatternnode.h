#pragma once

#include <QColor>
#include <QRectF>
#include <QSGGeometryNode>

class QQuickWindow;
class QSGTexture;

namespace Cellwright {

// The secondary squares of a large checkerboard in one node: a quad over the
// whole area showing a 2 x 2 texture (clear, secondary / secondary, clear)
// repeated once every two squares, sampled without smoothing. However large
// the area, it is one node and one tiny texture.
class CheckerPatternNode : public QSGGeometryNode
{
public:
    CheckerPatternNode();
    ~CheckerPatternNode() override;

    // Covers `area` with squares of `squareSize`, the first secondary square
    // in the second cell of the top row. The texture is made with `window`,
    // anew only when the colour changes. False when there is no window to
    // make it with: the node then has nothing to show.
    bool cover(QQuickWindow* window, const QRectF& area, double squareSize, const QColor& secondary);
    bool hasTexture() const { return mTexture != nullptr; }

private:
    QSGTexture* mTexture = nullptr;
    QColor mColour;
};

} // namespace Cellwright
