/*
 * Reads one frame-list element (a map) into its source text, clipping rectangle and trimmed
 * rectangle, then answers which part of the source to cut and where a picture sits centred in a
 * cell. The constructor fills the three fields once; every other method only reads them.
 */
#include "export/framepicture.h"

#include "export/exportrecord.h"

namespace Cellwright {

namespace {

// A frame counts as trimmed while its content rectangle is a proper part of
// its clipping rectangle.
bool hasTrim(const QRect& trim, const QRect& clip)
{
    // An invalid trimmed rectangle always falls back to the clipping one. Example: clip 64x64 and
    // trim 40x64 count as trimmed, while a trim as wide and high as the clip does not.
    return trim.isValid() && (clip.width() > trim.width() || clip.height() > trim.height());
}

} // namespace

FramePicture::FramePicture(const QVariant& element)
{
    const QVariantMap values = element.toMap();
    mSourceText = values.value(QStringLiteral("source")).toString();
    mClip = ExportRecord::rect(values, QStringLiteral("imageSheetClippingRect"));
    mTrim = ExportRecord::rect(values, QStringLiteral("imageTrimRect"));
}

QUrl FramePicture::sourceUrl() const
{
    return QUrl(mSourceText, QUrl::TolerantMode);
}

QRect FramePicture::sourceRect() const
{
    return hasTrim(mTrim, mClip) ? mTrim : mClip;
}

QSize FramePicture::cutSize() const
{
    const QRect rect = sourceRect();
    return QSize(static_cast<unsigned short>(rect.width()), static_cast<unsigned short>(rect.height()));
}

int FramePicture::centringOffset(int cell, int picture)
{
    // Each side is halved on its own, rounding down. Example: cell 10 and picture 5 give 5 - 2 =
    // 3.
    return cell > picture ? cell / 2 - picture / 2 : 0;
}

} // namespace Cellwright
