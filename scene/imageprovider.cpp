#include "scene/imageprovider.h"

#include "core/errorreporting.h"
#include "formats/freeimageconverter.h"
#include "formats/getfic.h"
#include "formats/unreadablepicture.h"
#include "image/image.h"
#include "platform/missingpictures.h"
#include "platform/temporaryorigins.h"
#include "scene/picturecache.h"

#include <QFileInfo>
#include <QObject>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>

#include <memory>

namespace Cellwright {

namespace {

// Inside the provider's members "Image" names QQmlImageProviderBase::Image.
using ImageHandle = std::shared_ptr<Image>;

const std::unique_ptr<ImageProvider> cwImageProvider(new ImageProvider());

constexpr int placeholderSide = 8;

QSize sizeOf(const Image& image)
{
    return QSize(image.getWidth(), image.getHeight());
}

// Names the user's file (or the animation a frame came from) and the reason,
// never the provider's id, which may point into the program's temporary folder.
void reportRequestFailure(const QString& id)
{
    const QUrl url = QUrl::fromUserInput(id);
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    if (!path.isEmpty() && MissingPictures::isKnown(path))
        return;
    const QString name = path.isEmpty() ? id : TemporaryOrigins::nameForUser(path);
    const QString reason =
        path.isEmpty() ? QObject::tr("It is not a file on this computer.") : unreadablePictureReason(path);
    reportError(QObject::tr("Error: Request Image"), QObject::tr("Could not show %1. %2").arg(name, reason));
}

bool isExistingLocalFile(const QUrl& url)
{
    return QFileInfo::exists(url.toLocalFile());
}

} // namespace

ImageProvider::ImageProvider() : QQuickImageProvider(QQmlImageProviderBase::Pixmap) {}

ImageProvider::~ImageProvider() = default;

ImageHandle ImageProvider::requestCWImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    return PictureCache::picture(id, size, requestedSize);
}

QImage ImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    if (const ImageHandle image = requestCWImage(id, size, requestedSize)) {
        if (mRequestImageDelegate)
            mRequestImageDelegate(QVariant(id));
        return QImage(*image);
    }
    reportRequestFailure(id);
    QImage placeholder(placeholderSide, placeholderSide, QImage::Format_Alpha8);
    placeholder.fill(Qt::transparent);
    return placeholder;
}

QFuture<QImage> ImageProvider::requestImageAsync(const QString& id, const QSize& requestedSize)
{
    return QtConcurrent::run(QThreadPool::globalInstance(),
                             [this, id, requestedSize] { return requestImage(id, nullptr, requestedSize); });
}

QPixmap ImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QUrl url = QUrl::fromUserInput(id);
    ImageHandle image;
    // The shared converter keeps its previous picture when an open gives
    // nothing, so a missing file must not reach it.
    if (isExistingLocalFile(url)) {
        const std::shared_ptr<FreeImageConverter> converter = getFIC();
        converter->open(url);
        // Only a picture of this file: a file that gives none leaves the
        // converter holding the previous file's.
        const ImageHandle opened = converter->pictureUrl() == url ? converter->getImage() : ImageHandle();
        if (PictureCache::wantsRegion(requestedSize)) {
            if (opened)
                image = PictureCache::regionOf(*opened, requestedSize);
        } else {
            if (size && opened)
                *size = sizeOf(*opened);
            image = requestCWImage(id, size, requestedSize);
        }
    }
    if (image)
        return QPixmap::fromImage(QImage(*image));

    reportRequestFailure(id);
    QPixmap placeholder(placeholderSide, placeholderSide);
    placeholder.fill(Qt::transparent);
    // The engine takes this as the picture's implicit size.
    if (size)
        *size = placeholder.size();
    return placeholder;
}

QSize ImageProvider::CWImageSize(const QString& id)
{
    return PictureCache::pictureSize(id);
}

bool ImageProvider::isCached(const QString& id)
{
    return PictureCache::isCached(id);
}

void ImageProvider::setRequestImageDelegate(std::function<void(QVariant)> delegate)
{
    mRequestImageDelegate = std::move(delegate);
}

ImageProvider* getImageProvider()
{
    return cwImageProvider.get();
}

} // namespace Cellwright
