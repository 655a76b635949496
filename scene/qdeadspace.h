#pragma once

#include <QMetaType>
#include <QObject>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <vector>

namespace Cellwright {

// Measures the content rectangles of frames for the grid's "Trim Frames"
// actions. Scripts pass one QImageModelItem per frame (its file and its
// rectangle in that file) and get one QRect per item back, in the file's
// picture coordinates. Elements that are not frame items produce no entry.
//
// A frame without content (fully transparent, or a single colour), or whose
// file gives no picture, gets its own rectangle back: a trim rectangle as
// large as the frame means "no trim" everywhere it is used.
//
// Pictures are decoded on worker threads ahead of the frame being measured,
// one decode for each run of frames from one file: pass frames cut from one
// sheet one after another and the sheet is decoded once. What decoding
// reports is posted in frame order. Interface thread only.
class QDeadSpace : public QObject
{
    Q_OBJECT

public:
    explicit QDeadSpace(QObject* parent = nullptr);
    // Values travel inside QVariant; a copy is a new object without a parent
    // and there is nothing else to copy.
    QDeadSpace(const QDeadSpace& other);
    QDeadSpace& operator=(const QDeadSpace& other);
    ~QDeadSpace() override;

    // Each frame trimmed to its own content.
    Q_INVOKABLE QVariantList extractRects(QVariantList rects);
    // Each frame trimmed to the union of the contents of all frames within its
    // rectangle, so the frames keep their places relative to one another.
    Q_INVOKABLE QVariantList extractRectsPreserveLocation(QVariantList rects);

    // The same for native callers: one frame of a file, one rectangle back for each.
    struct FrameArea
    {
        QUrl file;
        QRect frame;
    };
    static std::vector<QRect> contentRects(const std::vector<FrameArea>& frames);
    static std::vector<QRect> sharedContentRects(const std::vector<FrameArea>& frames);

    QString filePathFromURL(const QUrl& url);
};

} // namespace Cellwright

Q_DECLARE_METATYPE(Cellwright::QDeadSpace)
