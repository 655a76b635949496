/*
 * Implements a frame rectangle plus image URL that is both a QObject with change signals and a
 * value type. Copies and moves build a new parentless object from the two fields. Assignments copy
 * only the fields and keep the target's parent. Setters signal only when a value really changes.
 */
#include "scene/qimagemodelitem.h"

#include <utility>

namespace Cellwright::ImageModelv1 {

QImageModelItem::QImageModelItem(QObject* parent) : QObject(parent) {}

// The text goes through QUrl::fromUserInput, so a plain local path becomes a file URL.
QImageModelItem::QImageModelItem(QRect frame, QString url, QObject* parent)
    : QObject(parent), mFrameRect(frame), mImageUrl(QUrl::fromUserInput(url))
{
}

// QObject cannot be copied, so the copy gets a fresh base with no parent.
QImageModelItem::QImageModelItem(const QImageModelItem& other)
    : QObject(nullptr), mFrameRect(other.mFrameRect), mImageUrl(other.mImageUrl)
{
}

QImageModelItem::QImageModelItem(QImageModelItem&& other) noexcept
    : QObject(nullptr), mFrameRect(other.mFrameRect), mImageUrl(std::move(other.mImageUrl))
{
}

// No change signals are emitted here, so bindings on the target learn nothing of the new values.
QImageModelItem& QImageModelItem::operator=(const QImageModelItem& other)
{
    mFrameRect = other.mFrameRect;
    mImageUrl = other.mImageUrl;
    return *this;
}

QImageModelItem& QImageModelItem::operator=(QImageModelItem&& other) noexcept
{
    mFrameRect = other.mFrameRect;
    mImageUrl = std::move(other.mImageUrl);
    return *this;
}

QImageModelItem::~QImageModelItem() = default;

void QImageModelItem::setFrameRect(QRect frame)
{
    // An equal rectangle returns before the signal, which stops binding loops.
    if (frame == mFrameRect)
        return;
    mFrameRect = frame;
    Q_EMIT frameRectChanged(frame);
}

void QImageModelItem::setImageUrl(QUrl url)
{
    if (url == mImageUrl)
        return;
    mImageUrl = url;
    Q_EMIT imageUrlChanged(url);
}

QImageModelItem QImageModelItem::createImageModelItem(QRect frame, QString url)
{
    return QImageModelItem(frame, std::move(url));
}

} // namespace Cellwright::ImageModelv1
