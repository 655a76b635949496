#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QImage>
#include <QQuickItem>
#include <QRect>
#include <QSize>
#include <QString>

class QSGTexture;

namespace Cellwright {

// Draws one frame: a region of a decoded picture at one screen pixel per
// picture pixel, and sizes itself to that region. The region is `imageRect`
// (the frame within its source picture), or `trimRect` when that is a real
// trim of it. Pictures come from the shared image provider, so every load goes
// through the decoded-image cache; asynchronous loads run on the global thread
// pool and show a transparent placeholder until they finish. The item's
// `smooth` chooses how it is scaled: smoothly, or (false) by nearest pixel, as
// pixel art is judged.
//
// The setters run on the interface thread; updatePaintNode runs on the render
// thread while the interface thread is blocked, so the fields need no lock.
class TileImage : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QRect trimRect READ trimRect WRITE setTrimRect NOTIFY trimRectChanged)
    Q_PROPERTY(QRect imageRect READ imageRect WRITE setImageRect NOTIFY imageRectChanged)
    Q_PROPERTY(QString imageSource READ imageSource WRITE setImageSource NOTIFY imageSourceChanged)
    Q_PROPERTY(bool async READ async WRITE setAsync NOTIFY asyncChanged)
    // True from the start of an asynchronous load until its picture is shown.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The scale the item is shown at (the grid's zoom). Below 1 the item keeps
    // a picture scaled down to the next power of two above it, not the whole
    // picture: a zoomed-out grid of large frames costs what it shows.
    Q_PROPERTY(qreal displayScale READ displayScale WRITE setDisplayScale NOTIFY displayScaleChanged)

public:
    TileImage();
    explicit TileImage(QQuickItem* parent);
    ~TileImage() override;

    QRect trimRect() const { return mTrimRect; }
    QRect imageRect() const { return mImageRect; }
    QString imageSource() const { return mImageSource; }
    bool async() const { return mAsync; }
    bool loading() const { return mLoading; }
    qreal displayScale() const { return mDisplayScale; }

    void setTrimRect(QRect trimRect);
    void setImageRect(QRect imageRect);
    void setImageSource(QString imageSource);
    void setAsync(bool async);
    void setDisplayScale(qreal displayScale);

    // A picture as a tile keeps it: scaled by `scale`, with the size of the
    // whole picture it was made from.
    struct Picture
    {
        QImage image;
        QSize fullSize;
        qreal scale = 1;
    };
    // The scale a tile shown at `displayScale` keeps its picture at: 1, 1/2, 1/4, ...
    static qreal pictureScaleFor(qreal displayScale);

    // True when trimRect is valid and narrower or lower than imageRect.
    Q_INVOKABLE bool hasTrim() const;

Q_SIGNALS:
    void trimRectChanged(QRect newTrimRect);
    void imageRectChanged(QRect newTrimRect);
    void imageSourceChanged(QString newImageSource);
    void asyncChanged(bool newAsync);
    void loadingChanged(bool newLoading);
    void displayScaleChanged(qreal newDisplayScale);
    // Once per finished load, with the decoded picture's size (never the
    // loading placeholder's).
    void imageSizeChanged(QSize newImageSize);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    // Loads or keeps loading mImageSource; true when mPicture was replaced.
    bool load();
    bool loadAsync();
    void announceImageSize(QSize size);
    void announceLoading(bool loading);
    // Runs `change` now on the item's own thread, or queues it there from the
    // render thread.
    template <typename Change> void onItemThread(Change change);

    Picture mPicture;
    QFuture<Picture> mFuture;
    QFutureWatcher<Picture> mWatcher;
    // The scale of the picture the texture was made from.
    qreal mTextureScale = 1;
    // Whether the texture is part of a shared atlas one.
    bool mTextureShared = false;
    qreal mDisplayScale = 1;
    // Owned by the image node that shows it, so that it goes with the node on
    // the render thread. Null when the node holding it was dropped.
    QSGTexture* mTexture = nullptr;
    QRect mTrimRect;
    QRect mImageRect;
    QString mImageSource;
    // The source, scale and scaling mFuture loads; a result for others is dropped.
    QString mPendingSource;
    qreal mPendingScale = 1;
    bool mPendingSmooth = true;
    // The source mPicture was made from; empty for the loading placeholder.
    QString mPictureSource;
    bool mDirty = true;
    bool mPending = false;
    bool mAsync = true;
    // Read and written on the item's thread only.
    bool mLoading = false;
};

} // namespace Cellwright
