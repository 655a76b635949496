#pragma once

#include <QRect>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

namespace Cellwright {

class FreeImageConverter;
class Image;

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

    // Opens the source with `converter`; true when the converter then holds a
    // picture decoded from this very source, not one left from an earlier file.
    bool open(FreeImageConverter& converter) const;
    // The frame cut out of the converter's picture; call after a successful open.
    std::shared_ptr<Image> cut(const FreeImageConverter& converter) const;

    // Where a picture of `picture` pixels starts inside a cell of `cell`
    // pixels so that it sits in the middle: 0 when it does not fit.
    static int centringOffset(int cell, int picture);

private:
    QString mSourceText;
    QRect mClip;
    QRect mTrim;
};

} // namespace Cellwright
