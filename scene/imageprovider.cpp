#include "scene/imageprovider.h"

#include "core/errorreporting.h"
#include "formats/converters.h"
#include "formats/freeimageconverter.h"
#include "formats/getfic.h"
#include "formats/unreadablepicture.h"
#include "image/image.h"
#include "platform/missingpictures.h"
#include "platform/temporaryorigins.h"
#include "scene/objectcache.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QObject>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace Cellwright {

namespace {

Q_LOGGING_CATEGORY(lcImageProvider, "cellwright.scene.provider", QtWarningMsg)

// Inside the provider's members "Image" names QQmlImageProviderBase::Image.
using ImageHandle = std::shared_ptr<Image>;

// Shared by every provider instance. The lock is held for one lookup or one
// addition, never while decoding, so tiles decode in parallel; two concurrent
// misses for one id both decode and the later addition is found first.
ObjectCache<ImageHandle, 100> objectCache;
std::mutex mCache_mutex;

// Declared after the cache so that it goes before it at exit.
const std::unique_ptr<ImageProvider> cwImageProvider(new ImageProvider());

constexpr int placeholderSide = 8;

std::uint64_t cacheKey(const QString& id)
{
    const QByteArray bytes = id.toLatin1();
    return Converters::key(bytes.constData(), static_cast<unsigned long>(bytes.size()));
}

ImageHandle cachedImage(std::uint64_t key, bool& found)
{
    std::lock_guard<std::mutex> lock(mCache_mutex);
    const auto* entry = objectCache.find(key);
    found = entry != nullptr;
    return found ? entry->value : ImageHandle();
}

bool wantsRegion(const QSize& requestedSize)
{
    return requestedSize.width() > 0 || requestedSize.height() > 0;
}

// The region of the requested size at storage position (0, 0). A side asked
// for as 0 or less keeps the picture's own extent instead of wrapping round to
// a 65535-pixel side.
ImageHandle regionOf(const Image& image, const QSize& requestedSize)
{
    const auto side = [](int requested, int own) {
        return static_cast<unsigned short>(std::min<int>(requested > 0 ? requested : own, Image::maxSide));
    };
    return image.copyRect(0, 0, side(requestedSize.width(), image.getWidth()),
                          side(requestedSize.height(), image.getHeight()));
}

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
    const QUrl url = QUrl::fromUserInput(id);
    if (!isExistingLocalFile(url))
        return {};

    const std::uint64_t key = cacheKey(id);
    bool found = false;
    ImageHandle value = cachedImage(key, found);
    if (!found) {
        // A converter of our own: this runs on pool threads, and the shared
        // converter belongs to the interface thread.
        FreeImageConverter converter;
        converter.open(url);
        value = converter.getImage();
        if (value && wantsRegion(requestedSize))
            value = regionOf(*value, requestedSize);
        qCDebug(lcImageProvider) << "decoded" << id << (value ? "" : "(nothing)");
        std::lock_guard<std::mutex> lock(mCache_mutex);
        objectCache.add(key, value);
    }
    if (size && value)
        *size = sizeOf(*value);
    return value;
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
        if (wantsRegion(requestedSize)) {
            if (opened)
                image = regionOf(*opened, requestedSize);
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
    const ImageHandle image = requestCWImage(id, nullptr, QSize(-1, -1));
    return image ? sizeOf(*image) : QSize(-1, -1);
}

bool ImageProvider::isCached(const QString& id)
{
    bool found = false;
    cachedImage(cacheKey(id), found);
    return found;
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
