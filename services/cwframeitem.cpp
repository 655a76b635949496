// Frame values for scripts: items for the trimming service, frames pasted
// from the clipboard, and the folder a frame's file lies in.
#include "services/cw.h"

#include "project/framepaste.h"

namespace Cellwright::V1 {

ImageModelv1::QImageModelItem CW::imageModelItem(QRect frame, QString url)
{
    return ImageModelv1::QImageModelItem::createImageModelItem(frame, std::move(url));
}

QVariantMap CW::framesFromClipboardText(const QString& text, int most)
{
    return FramePaste::framesFromText(text, most);
}

QString CW::framesToClipboardText(const QVariantList& frames)
{
    return FramePaste::textFromFrames(frames);
}

QUrl CW::folderToOpenForFrame(const QString& frameSource)
{
    return FramePaste::folderToOpen(frameSource);
}

} // namespace Cellwright::V1
