#pragma once

#include <QFuture>
#include <QImage>
#include <QPixmap>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace Cellwright {

class Image;

// Turns image ids (the text of a local file URL, as in
// "image://cwImageProvider/file:///frames/walk.png") into pictures for the
// interface. Decoded pictures come from the process's picture cache
// (scene/picturecache.h), shared by every instance.
class ImageProvider : public QQuickImageProvider
{
public:
    ImageProvider();
    ~ImageProvider() override;

    // The engine's entry; interface thread only (it opens the shared converter).
    // Does not call the request delegate.
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
    // Any thread. On success the delegate, when set, hears the id first.
    // Failures are reported and give an 8 x 8 transparent Alpha8 image.
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    // requestImage on the global thread pool.
    QFuture<QImage> requestImageAsync(const QString& id, const QSize& requestedSize);

    // The decoded picture through the cache; empty when the id names no
    // existing local file or the file could not be decoded. A requested size
    // (either side above 0) takes a region of that size from storage position
    // (0, 0), the bottom-left corner, rather than scaling.
    // (QQmlImageProviderBase has an enumerator named Image, hence the namespace.)
    std::shared_ptr<Cellwright::Image> requestCWImage(const QString& id, QSize* size, const QSize& requestedSize);
    // (-1, -1) when there is no picture.
    QSize CWImageSize(const QString& id);
    bool isCached(const QString& id);

    void setRequestImageDelegate(std::function<void(QVariant)> delegate);

private:
    std::function<void(QVariant)> mRequestImageDelegate;
};

// The process-wide instance for native callers; the one the engine serves
// "image://" URLs with is a different instance, without a delegate.
ImageProvider* getImageProvider();

} // namespace Cellwright
