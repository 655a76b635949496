#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace Cellwright {

// One element of an export's frame list: where its picture comes from and
// which part of that picture it shows. The frame takes its trimmed rectangle
// while that is smaller than its clipping rectangle, the clipping rectangle
// otherwise. Both are in the decoded source's picture coordinates.
class FramePicture
{
public:
    explicit FramePicture(const QVariant& element);

    const QString& sourceText() const { return mSourceText; }
    QUrl sourceUrl() const;
    QRect clippingRect() const { return mClip; }
    QRect trimRect() const { return mTrim; }
    QRect sourceRect() const;

    // The size of the frame's picture once cut out of its source: the source
    // rectangle's, with sides taken as 16-bit values as copyRect takes them.
    QSize cutSize() const;

    // Where a picture of `picture` pixels starts inside a cell of `cell`
    // pixels so that it sits in the middle: 0 when it does not fit.
    static int centringOffset(int cell, int picture);

private:
    QString mSourceText;
    QRect mClip;
    QRect mTrim;
};

} // namespace Cellwright
