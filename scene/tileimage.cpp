#include "scene/tileimage.h"

#include "scene/imageprovider.h"

#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QThread>

#include <utility>

namespace Cellwright {

namespace {

constexpr QSize naturalSize(-1, -1);

// Drawn while an asynchronous load runs.
QImage loadingPlaceholder()
{
    QImage placeholder(1, 1, QImage::Format_ARGB32);
    placeholder.fill(QColor(QStringLiteral("transparent")));
    return placeholder;
}

// A fresh image node has nothing to sample until a texture is set; such a
// node is not handed to the scene graph.
QSGNode* nodeWithContent(QSGImageNode* node)
{
    if (node->texture())
        return node;
    delete node;
    return nullptr;
}

} // namespace

TileImage::TileImage() : TileImage(nullptr) {}

TileImage::TileImage(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setFlag(ItemAcceptsDrops);
    // A finished load brings the paint that takes its picture.
    connect(&mWatcher, &QFutureWatcherBase::finished, this, &QQuickItem::update);
}

// The texture goes with the image node, which the scene graph destroys on its
// own thread; a load still running is not waited for and its result is dropped.
TileImage::~TileImage() = default;

void TileImage::setTrimRect(QRect trimRect)
{
    if (trimRect == mTrimRect)
        return;
    mTrimRect = trimRect;
    emit trimRectChanged(mTrimRect);
    update();
}

void TileImage::setImageRect(QRect imageRect)
{
    if (imageRect == mImageRect)
        return;
    mImageRect = imageRect;
    emit imageRectChanged(mImageRect);
    update();
}

void TileImage::setImageSource(QString imageSource)
{
    if (imageSource == mImageSource)
        return;
    mImageSource = std::move(imageSource);
    emit imageSourceChanged(mImageSource);
    mDirty = true;
    update();
}

void TileImage::setAsync(bool async)
{
    mAsync = async;
    emit asyncChanged(mAsync);
}

bool TileImage::hasTrim() const
{
    return mTrimRect.isValid() && (mTrimRect.right() - mTrimRect.left() < mImageRect.right() - mImageRect.left() ||
                                   mTrimRect.bottom() - mTrimRect.top() < mImageRect.bottom() - mImageRect.top());
}

template <typename Change> void TileImage::onItemThread(Change change)
{
    // Size changes and signals reach bindings and script handlers, which
    // belong to the interface thread; with a render thread they wait for it.
    if (QThread::currentThread() == thread())
        change();
    else
        QMetaObject::invokeMethod(this, std::move(change), Qt::QueuedConnection);
}

void TileImage::announceImageSize(QSize size)
{
    onItemThread([this, size] { emit imageSizeChanged(size); });
}

void TileImage::announceLoading(bool loading)
{
    onItemThread([this, loading] {
        if (mLoading == loading)
            return;
        mLoading = loading;
        emit loadingChanged(mLoading);
    });
}

bool TileImage::load()
{
    if (mAsync)
        return loadAsync();
    mPicture = getImageProvider()->requestImage(mImageSource, nullptr, naturalSize);
    mDirty = false;
    mPending = false;
    announceImageSize(mPicture.size());
    return true;
}

bool TileImage::loadAsync()
{
    // A load for an earlier source is left to finish unheard.
    if (!mPending || mPendingSource != mImageSource) {
        mFuture = getImageProvider()->requestImageAsync(mImageSource, naturalSize);
        mPendingSource = mImageSource;
    }
    if (mFuture.isFinished()) {
        mPicture = mFuture.result();
        mDirty = false;
        mPending = false;
        announceImageSize(mPicture.size());
        announceLoading(false);
        return true;
    }
    mWatcher.setFuture(mFuture);
    mPending = true;
    mPicture = loadingPlaceholder();
    announceLoading(true);
    return true;
}

QSGNode* TileImage::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    // Without a node, the texture went with the node that held it.
    if (!old)
        mTexture = nullptr;

    if (mPending && !mFuture.isFinished() && mPendingSource == mImageSource)
        return old;

    if (!mImageRect.isValid()) {
        if (!mImageSource.isEmpty() && mDirty)
            load();
        delete old;
        mTexture = nullptr;
        return nullptr;
    }

    QSGImageNode* node = static_cast<QSGImageNode*>(old);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }

    bool delivered = false;
    if (mImageSource.isEmpty()) {
        if (mPicture.isNull())
            return nodeWithContent(node);
    } else if (mDirty) {
        delivered = load();
    }

    if (mPicture.isNull())
        return nodeWithContent(node);
    if (delivered || !mTexture) {
        QSGTexture* texture = window()->createTextureFromImage(mPicture);
        if (!texture || texture->textureSize() == QSize(-1, -1)) {
            // The node keeps what it showed until a texture can be made.
            delete texture;
            node->markDirty(QSGNode::DirtyMaterial);
            return nodeWithContent(node);
        }
        // An owning image node deletes the texture it replaces (Qt's OpenGL
        // one does); one that survives is still ours to delete.
        QPointer<QSGTexture> previous = node->texture();
        node->setTexture(texture);
        if (previous && previous != texture)
            delete previous.data();
        mTexture = texture;
        // The node turns its source rectangle into texture coordinates only
        // when the rectangle changes; with a texture of another size the same
        // rectangle must be worked out again (a placeholder of 1 x 1 pixel is
        // followed by the picture).
        node->setSourceRect(QRectF());
    }

    const QRect region = hasTrim() ? mTrimRect : mImageRect;
    node->setSourceRect(QRectF(region.left(), region.top(), region.width(), region.height()));
    node->setRect(QRectF(0, 0, region.width(), region.height()));
    const QSizeF size(region.width(), region.height());
    onItemThread([this, size] { setSize(size); });
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

} // namespace Cellwright
