// Frame values for scripts: items for the trimming service, the document's
// trimming and export data, frames pasted from the clipboard, and the folder
// a frame's file lies in.
#include "services/cw.h"

#include "document/exportdata.h"
#include "document/frametrimming.h"
#include "document/imagetilemodel.h"
#include "document/undohistory.h"
#include "project/framepaste.h"

namespace Cellwright::V1 {

ImageModelv1::QImageModelItem CW::imageModelItem(QRect frame, QString url)
{
    return ImageModelv1::QImageModelItem::createImageModelItem(frame, std::move(url));
}

void CW::trimFrames(QObject* frames, QObject* undoStack, bool perFrame)
{
    if (auto* model = qobject_cast<ImageTileModel*>(frames))
        FrameTrimming::trimFrames(*model, qobject_cast<UndoHistory*>(undoStack), perFrame);
}

QVariantMap CW::documentExportData(QObject* frames)
{
    const auto* model = qobject_cast<ImageTileModel*>(frames);
    return model ? Cellwright::documentExportData(*model) : QVariantMap();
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
