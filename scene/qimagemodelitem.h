#pragma once

#include <QMetaType>
#include <QObject>
#include <QRect>
#include <QString>
#include <QUrl>

namespace Cellwright::ImageModelv1 {

// One frame as scripts hand it to native code: the file it comes from and its
// rectangle within that file's picture. A QObject for its properties, yet a
// value: copies and moves travel inside QVariant. A copy is a new object
// without a parent; assignment takes the two fields and keeps identity and parent.
class QImageModelItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QRect frameRect READ frameRect WRITE setFrameRect NOTIFY frameRectChanged)
    Q_PROPERTY(QUrl imageUrl READ imageUrl WRITE setImageUrl NOTIFY imageUrlChanged)

public:
    explicit QImageModelItem(QObject* parent = nullptr);
    // `url` may be a URL text or a plain local path (QUrl::fromUserInput).
    QImageModelItem(QRect frame, QString url, QObject* parent = nullptr);
    QImageModelItem(const QImageModelItem& other);
    QImageModelItem(QImageModelItem&& other) noexcept;
    QImageModelItem& operator=(const QImageModelItem& other);
    QImageModelItem& operator=(QImageModelItem&& other) noexcept;
    ~QImageModelItem() override;

    QRect frameRect() const { return mFrameRect; }
    void setFrameRect(QRect frame);
    QUrl imageUrl() const { return mImageUrl; }
    void setImageUrl(QUrl url);

    static QImageModelItem createImageModelItem(QRect frame, QString url);

Q_SIGNALS:
    void frameRectChanged(QRect frame);
    void imageUrlChanged(QUrl url);

private:
    QRect mFrameRect;
    QUrl mImageUrl;
};

} // namespace Cellwright::ImageModelv1

Q_DECLARE_METATYPE(Cellwright::ImageModelv1::QImageModelItem)
