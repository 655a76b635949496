#include "scene/picturecache.h"

#include "formats/converters.h"
#include "formats/freeimageconverter.h"
#include "image/image.h"
#include "scene/objectcache.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace Cellwright::PictureCache {

namespace {

Q_LOGGING_CATEGORY(lcPictureCache, "cellwright.scene.provider", QtWarningMsg)

using ImageHandle = std::shared_ptr<Image>;

// The lock is held for one lookup or one addition, never while decoding, so
// pictures decode in parallel; two concurrent misses for one id both decode
// and the later addition is found first.
ObjectCache<ImageHandle, 100> objectCache;
std::mutex cacheMutex;

std::uint64_t cacheKey(const QString& id)
{
    const QByteArray bytes = id.toLatin1();
    return Converters::key(bytes.constData(), static_cast<unsigned long>(bytes.size()));
}

ImageHandle cachedImage(std::uint64_t key, bool& found)
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    const auto* entry = objectCache.find(key);
    found = entry != nullptr;
    return found ? entry->value : ImageHandle();
}

QSize sizeOf(const Image& image)
{
    return QSize(image.getWidth(), image.getHeight());
}

} // namespace

bool wantsRegion(const QSize& requestedSize)
{
    return requestedSize.width() > 0 || requestedSize.height() > 0;
}

ImageHandle regionOf(const Image& image, const QSize& requestedSize)
{
    // Not wrapping round to a 65535-pixel side.
    const auto side = [](int requested, int own) {
        return static_cast<unsigned short>(std::min<int>(requested > 0 ? requested : own, Image::maxSide));
    };
    return image.copyRect(0, 0, side(requestedSize.width(), image.getWidth()),
                          side(requestedSize.height(), image.getHeight()));
}

ImageHandle picture(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QUrl url = QUrl::fromUserInput(id);
    if (!QFileInfo::exists(url.toLocalFile()))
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
        qCDebug(lcPictureCache) << "decoded" << id << (value ? "" : "(nothing)");
        std::lock_guard<std::mutex> lock(cacheMutex);
        objectCache.add(key, value);
    }
    if (size && value)
        *size = sizeOf(*value);
    return value;
}

QSize pictureSize(const QString& id)
{
    const ImageHandle image = picture(id, nullptr, QSize(-1, -1));
    return image ? sizeOf(*image) : QSize(-1, -1);
}

bool isCached(const QString& id)
{
    bool found = false;
    cachedImage(cacheKey(id), found);
    return found;
}

} // namespace Cellwright::PictureCache
