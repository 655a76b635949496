#include "services/qmlutil.h"

#include "formats/inputfile.h"
#include "scene/imageprovider.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>

namespace Cellwright {

namespace {

// Keyed by QImage::Format; looking up a format without a name adds it with the empty text.
QHash<int, QString> formatStringMap{
    {QImage::Format_ARGB32, QStringLiteral("32-bit ARGB")},
    {QImage::Format_Invalid, QStringLiteral("Unknown")},
};

} // namespace

QMLUtil::QMLUtil(QObject* parent) : QObject(parent) {}

QMLUtil::QMLUtil(const QMLUtil&) : QObject(nullptr) {}

QMLUtil& QMLUtil::operator=(const QMLUtil&)
{
    return *this;
}

QSize QMLUtil::imageSize(const QUrl& fileName)
{
    return getImageProvider()->CWImageSize(fileName.toString());
}

QSize QMLUtil::testGetImageSize(const QUrl& fileName)
{
    return getImageProvider()->requestImage(fileName.toString(), nullptr, QSize(-1, -1)).size();
}

QString QMLUtil::imageFormat(const QUrl& fileName)
{
    const QString path = filePathFromURL(fileName);
    // The frame tiles cache pictures under their URL's text; a native path
    // used as an id counts as well.
    ImageProvider* provider = getImageProvider();
    if (path.isEmpty() || !(provider->isCached(fileName.toString()) || provider->isCached(path)))
        return formatStringMap.value(QImage::Format_Invalid);
    // Read again by name: only when it is still a regular file.
    InputFile input(path);
    QFile file;
    if (!input.handTo(file))
        return formatStringMap.value(QImage::Format_Invalid);
    const QImage image = QImageReader(&file).read();
    return formatStringMap[image.format()];
}

QString QMLUtil::filePathFromURL(const QUrl& fileUrl)
{
    return QDir::toNativeSeparators(fileUrl.toLocalFile());
}

} // namespace Cellwright
