/*
 * Draws a checkerboard over the whole item. One quad in the primary colour forms the background,
 * then secondary-coloured quads sit on every other square, or a single CheckerPatternNode texture
 * is used when the squares would outnumber kMostSquareNodes. Setters and resizes only raise
 * mGeometryChanged or mColorsChanged and ask for an update. updatePaintNode reads those flags and
 * either rebuilds the geometry, which also recolours, or recolours alone. Whenever anything is
 * drawn, the root's first child is the background, and everything after it is either squares or
 * one pattern node.
 */
#include "scene/checkerfill.h"

#include "scene/checkerpatternnode.h"

#include <QSGFlatColorMaterial>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSGNode>

#include <algorithm>
#include <cmath>

namespace Cellwright {

const QColor CheckerFill::DefaultPrimaryColor(QStringLiteral("Gainsboro"));
const QColor CheckerFill::DefaultSecondaryColor(QStringLiteral("White"));

namespace {

QSGGeometryNode* newQuadNode(const QColor& color)
{
    // Four vertices and no indices: the fan draws the rectangle as two triangles.
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4, 0, QSGGeometry::UnsignedShortType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangleFan);
    auto* material = new QSGFlatColorMaterial;
    material->setColor(color);

    auto* node = new QSGGeometryNode;
    node->setGeometry(geometry);
    node->setMaterial(material);
    // The node owns its geometry and material, so deleting the node frees both.
    node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    return node;
}

// Corners in fan order: top-left, bottom-left, bottom-right, top-right.
void placeQuad(QSGNode* node, double left, double top, double right, double bottom)
{
    // Callers pass only quads made by newQuadNode, and the cast is not checked.
    auto* quad = static_cast<QSGGeometryNode*>(node);
    QSGGeometry::Point2D* corners = quad->geometry()->vertexDataAsPoint2D();
    corners[0].set(float(left), float(top));
    corners[1].set(float(left), float(bottom));
    corners[2].set(float(right), float(bottom));
    corners[3].set(float(right), float(top));
    quad->markDirty(QSGNode::DirtyGeometry);
}

void colourQuad(QSGNode* node, const QColor& color)
{
    static_cast<QSGFlatColorMaterial*>(static_cast<QSGGeometryNode*>(node)->material())->setColor(color);
}

} // namespace

CheckerFill::CheckerFill(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    connect(this, &QQuickItem::widthChanged, this, &CheckerFill::onWidthChanged);
    connect(this, &QQuickItem::heightChanged, this, &CheckerFill::onHeightChanged);
}

void CheckerFill::setPrimaryColor(const QColor& color)
{
    if (color == mPrimaryColor)
        return;
    mPrimaryColor = color;
    mColorsChanged = true;
    emit primaryColorChanged(mPrimaryColor);
    update();
}

void CheckerFill::setSecondaryColor(const QColor& color)
{
    if (color == mSecondaryColor)
        return;
    mSecondaryColor = color;
    mColorsChanged = true;
    emit secondaryColorChanged(mSecondaryColor);
    update();
}

void CheckerFill::setSquareSize(int size)
{
    // Sizes below one pixel are ignored, which keeps the divisions in UpdateGeometry away from
    // zero.
    if (size == mSquareSize || size < 1)
        return;
    mSquareSize = size;
    mGeometryChanged = true;
    emit squareSizeChanged(mSquareSize);
    update();
}

// The resize itself brings the next paint.
void CheckerFill::onWidthChanged()
{
    mGeometryChanged = true;
}

void CheckerFill::onHeightChanged()
{
    mGeometryChanged = true;
}

QSGNode* CheckerFill::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    if (!old) {
        auto* root = new QSGNode;
        // A new root has no children, so its squares must be built whatever the flags say.
        mGeometryChanged = true;
        UpdateGeometry(root);
        return root;
    }
    // A geometry rebuild recolours every node as well, so no separate colour pass is needed then.
    if (mGeometryChanged)
        UpdateGeometry(old);
    else if (mColorsChanged)
        UpdateColors(old);
    return old;
}

void CheckerFill::UpdateGeometry(QSGNode* root)
{
    const double w = width();
    const double h = height();
    const double s = mSquareSize;
    mGeometryChanged = false;
    mColorsChanged = false;
    // Sizes from data (a pasted frame, a zoomed canvas) can be anything: what
    // no picture could be draws nothing, rather than overflowing the counts below.
    if (!canDraw(w, h, s)) {
        removeChildrenAfter(root, nullptr);
        return;
    }

    const long long columns = static_cast<long long>(std::ceil(w / s));
    const long long rows = static_cast<long long>(std::ceil(h / s));
    const double remainder = std::fmod(w, s);

    // The walk below places, per pair of rows, one square per column; when the
    // width is a whole number of squares it also places a zero-width square at
    // the right edge of every other row. An item narrower than one square
    // gets one square per row: the rows that start beyond its edge place a
    // zero-width one there.
    const long long edgeColumn = (remainder > 0 && w >= s) ? 0 : 1;
    // Example 1: w 10, h 8 and s 4 give 3 columns, 2 rows, remainder 2 and edgeColumn 0, so
    // floor(2 × 3 × 0.5) = 3 squares, placed at column 1 of row 0 and at columns 0 and 2 of row 1.
    // Example 2: with w 8, remainder 0 makes edgeColumn 1, and floor(2 × 3 × 0.5) = 3 again, the
    // third square being the zero-width one at x = 8.
    const long long squares = static_cast<long long>(std::floor(rows * (columns + edgeColumn) * 0.5));
    if (squares > kMostSquareNodes) {
        drawPattern(root, w, h);
        return;
    }
    // One node more than the squares, for the background.
    const int wanted = int(squares) + 1;

    // A pattern node from a larger size goes; squares come back in its place.
    QSGNode* background = root->firstChild();
    if (background && background->nextSibling() && dynamic_cast<CheckerPatternNode*>(background->nextSibling()))
        removeChildrenAfter(root, background);
    // Nodes are reused. Surplus ones are deleted from the end, missing ones are appended, and all
    // are placed and coloured afresh below.
    while (root->childCount() > wanted) {
        QSGNode* last = root->lastChild();
        root->removeChildNode(last);
        delete last;
    }
    while (root->childCount() < wanted)
        root->appendChildNode(newQuadNode(mSecondaryColor));

    background = root->firstChild();
    placeQuad(background, 0, 0, w, h);
    colourQuad(background, mPrimaryColor);

    double x = s;
    double y = 0;
    bool oddRow = false;
    for (QSGNode* square = background->nextSibling(); square; square = square->nextSibling()) {
        // Each square is clipped to the item, so a square in the last column or row may be
        // narrower than the others.
        placeQuad(square, std::min(x, w), y, std::min(x + s, w), std::min(y + s, h));
        colourQuad(square, mSecondaryColor);
        // Steps two columns right while the next square still starts inside the width. Otherwise
        // the next row starts at column 0 or column 1 in turn.
        if (x + 2 * s <= w) {
            x += 2 * s;
        } else {
            x = oddRow ? s : 0;
            oddRow = !oddRow;
            y += s;
        }
    }
}

void CheckerFill::drawPattern(QSGNode* root, double w, double h)
{
    QSGNode* background = root->firstChild();
    if (!background) {
        background = newQuadNode(mPrimaryColor);
        root->appendChildNode(background);
    }
    placeQuad(background, 0, 0, w, h);
    colourQuad(background, mPrimaryColor);

    auto* pattern = background->nextSibling() ? dynamic_cast<CheckerPatternNode*>(background->nextSibling()) : nullptr;
    if (!pattern) {
        removeChildrenAfter(root, background);
        pattern = new CheckerPatternNode;
    } else {
        // The pattern node is taken out so that it goes back only if cover succeeds; otherwise it
        // is deleted.
        root->removeChildNode(pattern);
    }
    // Without a window (no scene graph) there is no texture: the background alone.
    if (pattern->cover(window(), QRectF(0, 0, w, h), mSquareSize, mSecondaryColor))
        root->appendChildNode(pattern);
    else
        delete pattern;
}

bool CheckerFill::canDraw(double w, double h, double squareSize)
{
    // Sides must be finite, non-negative and at most kLargestSide, and the square must be at least
    // 1. Anything else draws nothing.
    const auto fits = [](double side) { return std::isfinite(side) && side >= 0 && side <= kLargestSide; };
    return fits(w) && fits(h) && squareSize >= 1 && squareSize <= kLargestSide;
}

void CheckerFill::removeChildrenAfter(QSGNode* root, QSGNode* kept)
{
    // With no node kept, every child is removed.
    QSGNode* next = kept ? kept->nextSibling() : root->firstChild();
    while (next) {
        QSGNode* gone = next;
        next = next->nextSibling();
        root->removeChildNode(gone);
        delete gone;
    }
}

void CheckerFill::UpdateColors(QSGNode* root)
{
    for (QSGNode* child = root->firstChild(); child; child = child->nextSibling()) {
        // A pattern node is redrawn with the new secondary colour rather than recoloured.
        if (auto* pattern = dynamic_cast<CheckerPatternNode*>(child)) {
            pattern->cover(window(), QRectF(0, 0, width(), height()), mSquareSize, mSecondaryColor);
            continue;
        }
        // The first child is the background, and the rest are squares.
        colourQuad(child, child == root->firstChild() ? mPrimaryColor : mSecondaryColor);
        child->markDirty(QSGNode::DirtyMaterial);
    }
    mColorsChanged = false;
}

} // namespace Cellwright
