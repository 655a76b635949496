#include "scene/tileimage.h"

#include "scene/imageprovider.h"

#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtMath>

#include <utility>

namespace Cellwright {

namespace {

constexpr QSize naturalSize(-1, -1);

// Drawn while an asynchronous load runs.
TileImage::Picture loadingPlaceholder()
{
    QImage placeholder(1, 1, QImage::Format_ARGB32);
    placeholder.fill(QColor(QStringLiteral("transparent")));
    return {placeholder, placeholder.size(), 1};
}

// The provider's picture for `id`, scaled down by `scale` when that is below
// 1: smoothly, or by picking pixels, as pixel art is judged.
TileImage::Picture pictureFor(const QString& id, qreal scale, bool smooth)
{
    const QImage whole = getImageProvider()->requestImage(id, nullptr, naturalSize);
    if (scale >= 1 || whole.isNull())
        return {whole, whole.size(), 1};
    const QSize scaled(qMax(1, qCeil(whole.width() * scale)), qMax(1, qCeil(whole.height() * scale)));
    return {whole.scaled(scaled, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation),
            whole.size(), scale};
}

// Pictures up to this side share the scene graph's atlas textures, so that the
// tiles on screen are drawn together rather than one by one.
constexpr int kLargestAtlasSide = 256;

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
    // A picture kept scaled down was scaled the other way.
    connect(this, &QQuickItem::smoothChanged, this, [this] {
        if (pictureScaleFor(mDisplayScale) < 1 && !mImageSource.isEmpty())
            mDirty = true;
        update();
    });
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

qreal TileImage::pictureScaleFor(qreal displayScale)
{
    if (!(displayScale > 0) || displayScale >= 1)
        return 1;
    // Powers of two: zooming changes the picture kept only now and then.
    return std::max(qPow(2, qCeil(std::log2(displayScale))), 1.0 / 1024);
}

void TileImage::setDisplayScale(qreal displayScale)
{
    if (qFuzzyCompare(displayScale, mDisplayScale))
        return;
    const bool newPicture = pictureScaleFor(displayScale) != pictureScaleFor(mDisplayScale);
    mDisplayScale = displayScale;
    emit displayScaleChanged(mDisplayScale);
    if (newPicture && !mImageSource.isEmpty()) {
        mDirty = true;
        update();
    }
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
    mPicture = pictureFor(mImageSource, pictureScaleFor(mDisplayScale), smooth());
    mPictureSource = mImageSource;
    mDirty = false;
    mPending = false;
    announceImageSize(mPicture.fullSize);
    return true;
}

bool TileImage::loadAsync()
{
    const qreal scale = pictureScaleFor(mDisplayScale);
    const bool smoothly = smooth();
    // A load for an earlier source or scale is left to finish unheard.
    if (!mPending || mPendingSource != mImageSource || mPendingScale != scale || mPendingSmooth != smoothly) {
        mFuture = QtConcurrent::run(QThreadPool::globalInstance(), pictureFor, mImageSource, scale, smoothly);
        mPendingSource = mImageSource;
        mPendingScale = scale;
        mPendingSmooth = smoothly;
    }
    if (mFuture.isFinished()) {
        mPicture = mFuture.result();
        mPictureSource = mPendingSource;
        mDirty = false;
        mPending = false;
        announceImageSize(mPicture.fullSize);
        announceLoading(false);
        return true;
    }
    mWatcher.setFuture(mFuture);
    mPending = true;
    announceLoading(true);
    // The same source at another scale keeps showing until the new picture comes.
    if (!mPicture.image.isNull() && mPictureSource == mImageSource)
        return false;
    mPicture = loadingPlaceholder();
    mPictureSource.clear();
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
    }
    // Without smoothing a zoomed tile shows each pixel as a square.
    const QSGTexture::Filtering filtering = smooth() ? QSGTexture::Linear : QSGTexture::Nearest;
    if (node->filtering() != filtering) {
        node->setFiltering(filtering);
        node->markDirty(QSGNode::DirtyMaterial);
    }

    bool delivered = false;
    if (mImageSource.isEmpty()) {
        if (mPicture.image.isNull())
            return nodeWithContent(node);
    } else if (mDirty) {
        delivered = load();
    }

    if (mPicture.image.isNull())
        return nodeWithContent(node);
    const QRect region = hasTrim() ? mTrimRect : mImageRect;
    // A small picture whose region lies inside it shares an atlas texture;
    // one sampled beyond its edges (the placeholder of a frame still to come)
    // needs a texture of its own, which clamps to its edge there.
    const auto sampledAt = [&region](qreal scale) {
        return QRectF(region.left() * scale, region.top() * scale, region.width() * scale, region.height() * scale);
    };
    const bool shared = mPicture.image.width() <= kLargestAtlasSide && mPicture.image.height() <= kLargestAtlasSide &&
                        QRectF(mPicture.image.rect()).contains(sampledAt(mPicture.scale));
    if (delivered || !mTexture || shared != mTextureShared) {
        QSGTexture* texture = shared ? window()->createTextureFromImage(mPicture.image, QQuickWindow::TextureCanUseAtlas)
                                     : window()->createTextureFromImage(mPicture.image);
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
        mTextureScale = mPicture.scale;
        mTextureShared = shared;
        // The node turns its source rectangle into texture coordinates only
        // when the rectangle changes; with a texture of another size the same
        // rectangle must be worked out again (a placeholder of 1 x 1 pixel is
        // followed by the picture).
        node->setSourceRect(QRectF());
    }

    // The region in the picture the texture holds, which may be scaled down.
    node->setSourceRect(sampledAt(mTextureScale));
    node->setRect(QRectF(0, 0, region.width(), region.height()));
    const QSizeF size(region.width(), region.height());
    onItemThread([this, size] { setSize(size); });
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

} // namespace Cellwright
