/*
 * Builds and refreshes the single textured quad that draws the secondary squares of a large
 * checkerboard. The constructor sets up a four-vertex triangle strip and a texture material that
 * repeats its texture both ways and samples the nearest texel, so each texel shows as a hard-edged
 * square. cover makes the 2 x 2 texture when there is none or the colour changed, then stretches
 * the quad over the area with texture coordinates that count repeats.
 */
#include "scene/checkerpatternnode.h"

#include <QImage>
#include <QQuickWindow>
#include <QSGTexture>
#include <QSGTextureMaterial>

namespace Cellwright {

CheckerPatternNode::CheckerPatternNode()
{
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4);
    geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    setGeometry(geometry);
    auto* material = new QSGTextureMaterial;
    material->setFiltering(QSGTexture::Nearest);
    material->setMipmapFiltering(QSGTexture::None);
    material->setHorizontalWrapMode(QSGTexture::Repeat);
    material->setVerticalWrapMode(QSGTexture::Repeat);
    setMaterial(material);
    setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
}

CheckerPatternNode::~CheckerPatternNode()
{
    delete mTexture;
}

bool CheckerPatternNode::cover(QQuickWindow* window, const QRectF& area, double squareSize, const QColor& secondary)
{
    // A missing window or failed creation returns before anything changes, so an existing texture
    // and its colour stay.
    if (!mTexture || secondary != mColour) {
        if (!window)
            return false;
        QImage pattern(2, 2, QImage::Format_ARGB32_Premultiplied);
        pattern.fill(Qt::transparent);
        pattern.setPixelColor(1, 0, secondary);
        pattern.setPixelColor(0, 1, secondary);
        // Not in an atlas: a texture that is part of a larger one cannot repeat.
        QSGTexture* texture = window->createTextureFromImage(pattern, QQuickWindow::CreateTextureOptions());
        if (!texture)
            return false;
        delete mTexture;
        mTexture = texture;
        mColour = secondary;
        static_cast<QSGTextureMaterial*>(material())->setTexture(mTexture);
        markDirty(QSGNode::DirtyMaterial);
    }
    // One texture repeat spans two squares each way.
    const QRectF repeats(0, 0, area.width() / (2 * squareSize), area.height() / (2 * squareSize));
    QSGGeometry::updateTexturedRectGeometry(geometry(), area, repeats);
    markDirty(QSGNode::DirtyGeometry);
    return true;
}

} // namespace Cellwright
