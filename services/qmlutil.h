#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

namespace Cellwright {

// Facts about an image file for scripts: its size, a readable name of its
// pixel format and its local path. Stateless: the queries go through the
// shared image provider, so they share the tiles' decoding and cache.
class QMLUtil : public QObject
{
    Q_OBJECT

public:
    explicit QMLUtil(QObject* parent = nullptr);
    // Values travel inside QVariant; a copy is a new object without a parent.
    QMLUtil(const QMLUtil& other);
    QMLUtil& operator=(const QMLUtil& other);

    // The picture's size as the provider decodes it (or finds it cached);
    // (-1, -1) when the file is missing or cannot be decoded.
    Q_INVOKABLE static QSize imageSize(const QUrl& fileName);
    // The name of the pixel format of a picture the provider holds:
    // "32-bit ARGB", "Unknown", or the empty text for formats without a name.
    Q_INVOKABLE static QString imageFormat(const QUrl& fileName);
    // The local path with native separators; empty for a URL that is not a local file.
    Q_INVOKABLE static QString filePathFromURL(const QUrl& fileUrl);

    // The size of what the provider delivers for a full request: the
    // picture, or its 8 x 8 placeholder after an error record.
    static QSize testGetImageSize(const QUrl& fileName);
};

} // namespace Cellwright

Q_DECLARE_METATYPE(Cellwright::QMLUtil)
