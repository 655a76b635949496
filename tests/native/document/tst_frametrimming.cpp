// The document's trimming, as the window's Trim commands and the command
// line's --trim run it: over real picture files, each frame to its own box or
// all to one shared box, one undo step that undo takes back, and none when
// there is nothing to trim.
#include "document/frametrimming.h"
#include "document/imagetilemodel.h"
#include "document/undohistory.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <vector>

using namespace Cellwright;

namespace {

using Rects = QVector<QRect>;

// One picture of a frame: its size and the box of its opaque pixels (all of
// it when the box is the picture's own).
struct Picture
{
    QSize size;
    QRect content;
};
using Pictures = QVector<Picture>;

} // namespace

Q_DECLARE_METATYPE(Picture)

class TestFrameTrimming : public QObject
{
    Q_OBJECT

    QTemporaryDir mFolder;
    int mWritten = 0;

    // The pictures written as files, as the URL texts frames name them by.
    QStringList write(const Pictures& pictures)
    {
        QStringList sources;
        for (const Picture& picture : pictures) {
            QImage image(picture.size, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            for (int y = picture.content.top(); y <= picture.content.bottom(); ++y)
                for (int x = picture.content.left(); x <= picture.content.right(); ++x)
                    image.setPixel(x, y, qRgba(40, 180, 90, 255));
            const QString path = mFolder.filePath(QStringLiteral("p%1.png").arg(mWritten++));
            if (!image.save(path))
                return {};
            sources << QUrl::fromLocalFile(path).toString();
        }
        return sources;
    }

    static Rects trimRects(const ImageTileModel& frames)
    {
        Rects rects;
        for (const FrameRecord& frame : frames.frames())
            rects << frame.trimRect.toRect();
        return rects;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(mFolder.isValid()); }

    void trims_data()
    {
        QTest::addColumn<Pictures>("pictures");
        QTest::addColumn<bool>("perFrame");
        QTest::addColumn<bool>("customCell");
        QTest::addColumn<Rects>("trimmed");
        QTest::addColumn<bool>("oneStep");
        const Picture left{{32, 32}, QRect(2, 4, 9, 9)};
        const Picture right{{32, 32}, QRect(8, 10, 13, 3)};
        const Picture full{{20, 12}, QRect(0, 0, 20, 12)};
        QTest::newRow("each frame to its own box")
            << Pictures{left, right} << true << false << Rects{left.content, right.content} << true;
        QTest::newRow("every frame to the shared box")
            << Pictures{left, right} << false << false << Rects{QRect(2, 4, 19, 9), QRect(2, 4, 19, 9)} << true;
        QTest::newRow("nothing to trim gives no undo step")
            << Pictures{full, full} << true << false << Rects{full.content, full.content} << false;
        QTest::newRow("nothing to trim together gives no undo step")
            << Pictures{full} << false << false << Rects{full.content} << false;
        // The custom cell gives way to the frames' own size: that is a change.
        QTest::newRow("a custom cell with nothing to trim")
            << Pictures{full} << true << true << Rects{full.content} << true;
        QTest::newRow("an empty frame keeps its rectangle")
            << Pictures{{{16, 16}, QRect()}, left} << true << false << Rects{QRect(0, 0, 16, 16), left.content}
            << true;
    }

    void trims()
    {
        QFETCH(Pictures, pictures);
        QFETCH(bool, perFrame);
        QFETCH(bool, customCell);
        QFETCH(Rects, trimmed);
        QFETCH(bool, oneStep);
        UndoHistory undo;
        ImageTileModel frames;
        frames.setUndoStack(&undo);
        const QStringList sources = write(pictures);
        QCOMPARE(sources.size(), pictures.size());
        std::vector<QSizeF> sizes;
        for (const Picture& picture : pictures)
            sizes.push_back(QSizeF(picture.size));
        frames.addMeasured(sources, sizes);
        if (customCell) {
            frames.setOverideLargestFrameSize(true);
            QVERIFY(frames.updateCellWidth(100));
        }
        const Rects before = trimRects(frames);
        undo.clear();

        FrameTrimming::trimFrames(frames, &undo, perFrame);
        QCOMPARE(trimRects(frames), trimmed);
        QCOMPARE(undo.canUndo(), oneStep);
        QCOMPARE(frames.overideLargestFrameSize(), false);
        if (!oneStep)
            return;
        QCOMPARE(undo.undoString(), QStringLiteral("Trim Frames"));
        // The cell is the largest trimmed frame's.
        int widest = 0;
        for (const QRect& rect : trimmed)
            widest = qMax(widest, rect.width());
        QCOMPARE(frames.cellWidth(), double(widest));
        undo.undo();
        QCOMPARE(trimRects(frames), before);
        QVERIFY(!undo.canUndo());
    }

    // A frame just added waits for its tile to measure its picture: trimming
    // measures it first instead of trimming the 1 x 1 placeholder.
    void aFrameWaitingForItsSizeIsMeasuredFirst()
    {
        UndoHistory undo;
        ImageTileModel frames;
        frames.setUndoStack(&undo);
        const QStringList sources = write({{{24, 18}, QRect(5, 3, 6, 7)}});
        frames.addImages({sources.first()}, QVariant());
        QVERIFY(frames.waitsForImageSize(0));
        FrameTrimming::trimFrames(frames, &undo, true);
        QVERIFY(!frames.waitsForImageSize(0));
        QCOMPARE(frames.frameAt(0).imageSize, QSizeF(24, 18));
        QCOMPARE(trimRects(frames), Rects{QRect(5, 3, 6, 7)});
    }

    // A picture gone since it was added cannot be trimmed: its frame keeps
    // what it had, and the others are trimmed all the same.
    void aMissingPictureKeepsItsFrame()
    {
        UndoHistory undo;
        ImageTileModel frames;
        frames.setUndoStack(&undo);
        const QStringList sources = write({{{32, 32}, QRect(2, 4, 9, 9)}, {{10, 10}, QRect(1, 1, 2, 2)}});
        frames.addMeasured(sources, {QSizeF(32, 32), QSizeF(10, 10)});
        QVERIFY(QFile::remove(QUrl(sources.last()).toLocalFile()));
        FrameTrimming::trimFrames(frames, &undo, true);
        QCOMPARE(trimRects(frames), (Rects{QRect(2, 4, 9, 9), QRect(0, 0, 10, 10)}));
    }

    void anEmptyDocumentIsLeftAlone()
    {
        UndoHistory undo;
        ImageTileModel frames;
        frames.setUndoStack(&undo);
        FrameTrimming::trimFrames(frames, &undo, false);
        QCOMPARE(frames.count(), 0);
        QVERIFY(!undo.canUndo());
    }
};

QTEST_GUILESS_MAIN(TestFrameTrimming)
#include "tst_frametrimming.moc"
