// The frame tile in a real window: which region of which picture it shows and
// where, its size, synchronous and asynchronous loads (the transparent
// placeholder while the pool works), what rectangle and source changes reload
// or only redraw, and unreadable files. Pixels are read back from the window.
//
// The decoded-image cache is shared by the whole process and never cleared,
// so every file a test can fail to read has a name of its own.
#include "app/cellwrightapplication.h"
#include "scene/imageprovider.h"
#include "scene/tileimage.h"
#include "services/cw.h"
#include "shared/testutils.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>

#include <memory>

using namespace Cellwright;
using Cellwright::V1::CW;

namespace {

// Black. sheetPicture's blue is 255 - x - y, which is at least 129, and otherPicture's green is at
// least 100, so no picture pixel can be mistaken for the window.
const QColor windowColour(0, 0, 0);
// Each tile is placed here, and each expected scene draws its content here too.
const QPoint tilePosition(30, 20);
// Only error records with this title are counted by requestErrorsFor.
const QString requestErrorTitle = QStringLiteral("Error: Request Image");

// Opaque, and every pixel different from the others and from the window.
QImage sheetPicture()
{
    // Red 4x and green 4y tell every pixel's place for x and y in 0..63 (4 * 63 = 252), so a
    // region shown one pixel off is caught.
    QImage picture(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 4, 255 - x - y));
    return picture;
}

QImage otherPicture()
{
    // At 40 x 30 its size differs from the sheet's, so imageSizeChanged tells which picture
    // arrived. Red 255 - 5x stays at 60 or above for x below 40.
    QImage picture(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(255 - x * 5, 100 + y * 3, 60));
    return picture;
}

// What the window should show: its colour everywhere but `content` at `at`.
QImage sceneWith(const QSize& windowSize, const QImage& content, QPoint at = tilePosition)
{
    // RGB32 has no alpha. Content drawn partly outside the window is clipped, as it would be on
    // screen.
    QImage scene(windowSize, QImage::Format_RGB32);
    scene.fill(windowColour);
    QPainter painter(&scene);
    painter.drawImage(at, content);
    return scene;
}

QImage emptyScene(const QSize& windowSize)
{
    // A null QImage draws nothing, which leaves only the window colour.
    return sceneWith(windowSize, QImage());
}

// Empty when the grab shows the scene; otherwise the first difference.
QString differenceFrom(const QImage& grab, const QImage& scene)
{
    // Sizes are compared before any pixel, so the loop reads only coordinates that lie inside both
    // images.
    if (grab.size() != scene.size())
        return QStringLiteral("grab of %1 x %2").arg(grab.width()).arg(grab.height());
    // Only colour counts: the grab's RGB is rebuilt as opaque, and the scene pixel gets its alpha
    // byte set with 0xff000000. For example, a scene pixel of 0x00102030 matches a grab pixel of
    // 0xff102030.
    for (int y = 0; y < scene.height(); ++y)
        for (int x = 0; x < scene.width(); ++x)
            if (qRgb(qRed(grab.pixel(x, y)), qGreen(grab.pixel(x, y)), qBlue(grab.pixel(x, y))) !=
                (scene.pixel(x, y) | 0xff000000u))
                return QStringLiteral("at (%1, %2): shown %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(grab.pixel(x, y)).name(), QColor(scene.pixel(x, y)).name());
    // The tests compare this with QString(), so a failure prints the text of the first difference.
    return QString();
}

// Holds the global pool's only thread until opened, so that asynchronous
// loads wait in its queue.
class PoolGate
{
public:
    // Waits for earlier jobs first, so that the blocker takes the single thread itself rather than
    // queueing behind a running job. Every job queued afterwards waits behind the blocker.
    PoolGate()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->waitForDone();
        mThreads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        // The semaphore starts with no permits, so the blocker holds the thread until open
        // releases one.
        mBlocker = QtConcurrent::run(pool, [this] { mGate.acquire(); });
    }
    // Opens the gate before waitForDone, which would otherwise wait on the blocker forever. It
    // then restores the thread count it saved.
    ~PoolGate()
    {
        open();
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->waitForDone();
        pool->setMaxThreadCount(mThreads);
    }
    // mOpened limits the release to one, even when a test opens the gate itself and the destructor
    // calls open again.
    void open()
    {
        if (!mOpened)
            mGate.release();
        mOpened = true;
    }

private:
    QSemaphore mGate;
    QFuture<void> mBlocker;
    int mThreads = 0;
    bool mOpened = false;
};

} // namespace

// One window, engine and temporary folder serve every test. Each test makes its own tile, and init
// clears what earlier tests recorded.
class TestTileImage : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QQmlEngine mEngine;
    std::unique_ptr<QQuickWindow> mWindow;
    QString mSheet;
    QString mOther;

    // Ids the shared provider delivered a picture for; the provider calls
    // this from pool threads and the render thread.
    QMutex mLoadsLock;
    // Ids in the order they were delivered. Read only through loads(), under mLoadsLock.
    QStringList mLoads;
    // Error records, received on this thread.
    QList<QVariantMap> mErrors;
    // As the context object of the postError connection, it runs the lambda in this object's
    // thread and ends the connection when the test object is destroyed.
    QObject mErrorReceiver;

    // File URL text: the same form handed to setImageSource and recorded by the delegate, so it
    // can be compared with loads() directly.
    QString idOf(const QString& name) const { return QUrl::fromLocalFile(mDir.filePath(name)).toString(); }

    // QVERIFY returns void and so cannot be used in a function that returns a value. A failed
    // write is therefore only warned about, and the pixel comparisons that follow then fail.
    QString writePicture(const QString& name, const QImage& picture)
    {
        if (!picture.save(mDir.filePath(name), "PNG"))
            qWarning() << "could not write" << name;
        return idOf(name);
    }

    // Returns a copy made under the lock, because pool threads may append while a test reads.
    QStringList loads()
    {
        QMutexLocker lock(&mLoadsLock);
        return mLoads;
    }

    // The records that name the file of `id` as the one that could not be shown.
    int requestErrorsFor(const QString& id) const
    {
        // This builds the start of the expected description, "Could not show " plus the native
        // local path plus ". ". fromUserInput turns the URL text back into a local path for that.
        const QString shown = QStringLiteral("Could not show ") +
                              QDir::toNativeSeparators(QUrl::fromUserInput(id).toLocalFile()) + QStringLiteral(". ");
        int count = 0;
        for (const QVariantMap& record : mErrors)
            if (record.value(QStringLiteral("title")).toString() == requestErrorTitle &&
                record.value(QStringLiteral("description")).toString().startsWith(shown))
                ++count;
        return count;
    }

    // A tile made the way scripts make one, shown in the test window.
    std::unique_ptr<TileImage> showTile(bool async)
    {
        // For an asynchronous tile the text becomes "import Views 1.0\nTile { x: 30; y: 20; async:
        // true }", placed at tilePosition.
        QQmlComponent component(&mEngine);
        component.setData(QByteArrayLiteral("import Views 1.0\nTile { x: ") + QByteArray::number(tilePosition.x()) +
                              "; y: " + QByteArray::number(tilePosition.y()) +
                              "; async: " + (async ? "true" : "false") + " }",
                          QUrl());
        // The unique_ptr owns the created object. qobject_cast gives null when creation failed or
        // the object is not a TileImage, and the errors are then printed.
        std::unique_ptr<TileImage> tile(qobject_cast<TileImage*>(component.create()));
        if (!tile) {
            qWarning() << component.errorString();
            return tile;
        }
        // setParentItem only puts the tile into the window's scene. The unique_ptr stays the
        // owner, so the tile leaves the window when the test drops it.
        tile->setParentItem(mWindow->contentItem());
        return tile;
    }

    QImage grab() { return mWindow->grabWindow(); }
    QSize windowSize() const { return mWindow->size(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        CellwrightApplication::registerTypes();
        mSheet = writePicture(QStringLiteral("sheet.png"), sheetPicture());
        mOther = writePicture(QStringLiteral("other.png"), otherPicture());

        // This replaces the shared provider's delegate. The lambda captures this, so
        // cleanupTestCase removes it again before the test object ends.
        getImageProvider()->setRequestImageDelegate([this](QVariant id) {
            QMutexLocker lock(&mLoadsLock);
            mLoads << id.toString();
        });
        connect(CW::getInstance(), &CW::postError, &mErrorReceiver,
                [this](QVariant record) { mErrors << record.toMap(); });

        mWindow = std::make_unique<QQuickWindow>();
        mWindow->setColor(windowColour);
        mWindow->resize(160, 120);
        mWindow->show();
        // Grabs taken before the window is exposed would have nothing rendered to compare.
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    }

    void cleanupTestCase() { getImageProvider()->setRequestImageDelegate({}); }

    // Waits for pool jobs left over from the previous test and delivers their events, so their
    // late deliveries and errors land before the lists are cleared rather than in the next test's
    // counts.
    void init()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QMutexLocker lock(&mLoadsLock);
        mLoads.clear();
        mErrors.clear();
    }

    void cleanup()
    {
        // A grab is saved only for failed tests, named after the function and the data tag.
        if (QTest::currentTestFailed())
            Test::saveWindowGrab(mWindow->contentItem(), QStringLiteral("failed-tile-%1-%2")
                                                             .arg(QString::fromLatin1(QTest::currentTestFunction()))
                                                             .arg(QString::fromLatin1(QTest::currentDataTag())));
    }

    void showsItsRegion_data()
    {
        QTest::addColumn<bool>("async");
        QTest::addColumn<QRect>("imageRect");
        QTest::addColumn<QRect>("trimRect");
        QTest::addColumn<QRect>("shown");

        // In these rows a trim that is invalid, or not smaller than the frame in either direction,
        // shows the frame instead. A trim smaller in one direction, such as 20 x 32 inside a 32 x
        // 32 frame, is shown as it is.
        const QList<std::tuple<const char*, QRect, QRect, QRect>> cases{
            {"whole picture", QRect(0, 0, 64, 64), QRect(), QRect(0, 0, 64, 64)},
            {"cell of a sheet", QRect(16, 8, 24, 20), QRect(), QRect(16, 8, 24, 20)},
            {"trimmed", QRect(0, 0, 64, 64), QRect(10, 12, 20, 30), QRect(10, 12, 20, 30)},
            {"trimmed in width only", QRect(0, 0, 32, 32), QRect(4, 0, 20, 32), QRect(4, 0, 20, 32)},
            {"trimmed in height only", QRect(8, 0, 32, 32), QRect(8, 6, 32, 10), QRect(8, 6, 32, 10)},
            {"trim as large as the frame", QRect(0, 0, 32, 32), QRect(8, 8, 32, 32), QRect(0, 0, 32, 32)},
            {"trim larger than the frame", QRect(8, 8, 16, 16), QRect(0, 0, 40, 40), QRect(8, 8, 16, 16)},
            {"invalid trim", QRect(0, 0, 32, 32), QRect(5, 5, 0, 0), QRect(0, 0, 32, 32)},
        };
        // Every case is added twice, with tags such as "trimmed, sync" and "trimmed, async".
        for (bool async : {false, true})
            for (const auto& [name, imageRect, trimRect, shown] : cases)
                QTest::addRow("%s, %s", name, async ? "async" : "sync") << async << imageRect << trimRect << shown;
    }

    void showsItsRegion()
    {
        QFETCH(bool, async);
        QFETCH(QRect, imageRect);
        QFETCH(QRect, trimRect);
        QFETCH(QRect, shown);

        auto tile = showTile(async);
        QVERIFY(tile);
        QSignalSpy sized(tile.get(), &TileImage::imageSizeChanged);
        // The rectangles are set before the source, so the first load already knows which region
        // to show.
        tile->setImageRect(imageRect);
        tile->setTrimRect(trimRect);
        tile->setImageSource(mSheet);
        // hasTrim is true exactly when the shown region differs from the frame. In "trim larger
        // than the frame" it is false, because the frame is what is shown.
        QCOMPARE(tile->hasTrim(), shown != imageRect);

        const QImage scene = sceneWith(windowSize(), sheetPicture().copy(shown));
        // QTRY retries the grab until the load and the render have caught up, which async rows
        // need.
        QTRY_COMPARE(differenceFrom(grab(), scene), QString());
        QTRY_COMPARE(tile->size(), QSizeF(shown.size()));
        // The size signal comes once and carries the whole picture's 64 x 64, not the region's
        // size.
        QTRY_COMPARE(sized.count(), 1);
        QCOMPARE(sized.first().first().toSize(), QSize(64, 64));
        // Every row expects one delivery of the sheet, even though earlier rows have already
        // cached it.
        QCOMPARE(loads(), QStringList{mSheet});
        QVERIFY(getImageProvider()->isCached(mSheet));

        // The prefix "trimmed," matches only the "trimmed, sync" and "trimmed, async" tags, not
        // "trimmed in width only".
        if (QByteArray(QTest::currentDataTag()).startsWith("trimmed,"))
            Test::saveWindowGrabOnRequest(tile.get(), QStringLiteral("tile-trimmed-%1").arg(async ? "async" : "sync"));
    }

    void sourceWithoutFrameLoadsButShowsNothing_data()
    {
        QTest::addColumn<bool>("async");
        QTest::newRow("sync") << false;
        QTest::newRow("async") << true;
    }

    // With no frame rectangle the source still loads and announces its size, but the tile stays 0
    // x 0 and draws nothing.
    void sourceWithoutFrameLoadsButShowsNothing()
    {
        QFETCH(bool, async);
        auto tile = showTile(async);
        QVERIFY(tile);
        QSignalSpy sized(tile.get(), &TileImage::imageSizeChanged);
        tile->setImageSource(mSheet);

        QTRY_COMPARE(differenceFrom(grab(), emptyScene(windowSize())), QString());
        QTRY_COMPARE(sized.count(), 1);
        QCOMPARE(loads().size(), 1);
        QCOMPARE(tile->size(), QSizeF(0, 0));

        tile->setImageRect(QRect(16, 8, 24, 20));
        // With the picture already loaded, a new rectangle shows in the very next grab, without
        // retries. Loads and size signals both stay at one.
        QCOMPARE(differenceFrom(grab(), sceneWith(windowSize(), sheetPicture().copy(16, 8, 24, 20))), QString());
        QTRY_COMPARE(tile->size(), QSizeF(24, 20));
        QCOMPARE(loads().size(), 1);
        QCOMPARE(sized.count(), 1);

        // Taking the frame away takes the drawing away, and the picture stays.
        tile->setImageRect(QRect());
        QCOMPARE(differenceFrom(grab(), emptyScene(windowSize())), QString());
        // The empty rectangle kept the picture, so this rectangle needs no second load.
        tile->setImageRect(QRect(0, 0, 8, 8));
        QCOMPARE(differenceFrom(grab(), sceneWith(windowSize(), sheetPicture().copy(0, 0, 8, 8))), QString());
        QCOMPARE(loads().size(), 1);
    }

    void newRectanglesRedrawWithoutLoading()
    {
        auto tile = showTile(true);
        QVERIFY(tile);
        QSignalSpy sized(tile.get(), &TileImage::imageSizeChanged);
        tile->setImageRect(QRect(0, 0, 64, 64));
        tile->setImageSource(mSheet);
        QTRY_COMPARE(differenceFrom(grab(), sceneWith(windowSize(), sheetPicture())), QString());

        struct Step
        {
            QRect imageRect;
            QRect trimRect;
            QRect shown;
        };
        const QList<Step> steps{
            {QRect(16, 8, 24, 20), QRect(), QRect(16, 8, 24, 20)},
            {QRect(16, 8, 24, 20), QRect(20, 10, 8, 6), QRect(20, 10, 8, 6)},
            {QRect(16, 8, 24, 20), QRect(), QRect(16, 8, 24, 20)},
            {QRect(0, 0, 64, 64), QRect(10, 12, 20, 30), QRect(10, 12, 20, 30)},
            {QRect(0, 0, 20, 30), QRect(10, 12, 20, 30), QRect(0, 0, 20, 30)},
        };
        // In the last step the trim reaches x 29, beyond the frame's right edge at 19, so the
        // frame itself is shown.
        for (const Step& step : steps) {
            tile->setImageRect(step.imageRect);
            tile->setTrimRect(step.trimRect);
            QCOMPARE(differenceFrom(grab(), sceneWith(windowSize(), sheetPicture().copy(step.shown))), QString());
            QTRY_COMPARE(tile->size(), QSizeF(step.shown.size()));
        }
        // Five rectangle changes bring no load and no size signal beyond the first.
        QCOMPARE(loads().size(), 1);
        QCOMPARE(sized.count(), 1);
    }

    void newSourceLoadsItsPicture_data()
    {
        QTest::addColumn<bool>("async");
        QTest::newRow("sync") << false;
        QTest::newRow("async") << true;
    }

    void newSourceLoadsItsPicture()
    {
        QFETCH(bool, async);
        auto tile = showTile(async);
        QVERIFY(tile);
        QSignalSpy sized(tile.get(), &TileImage::imageSizeChanged);
        tile->setImageRect(QRect(0, 0, 40, 30));
        tile->setImageSource(mSheet);
        QTRY_COMPARE(differenceFrom(grab(), sceneWith(windowSize(), sheetPicture().copy(0, 0, 40, 30))), QString());

        tile->setImageSource(mOther);
        // The 40 x 30 frame covers all of otherPicture, so the whole picture is expected.
        QTRY_COMPARE(differenceFrom(grab(), sceneWith(windowSize(), otherPicture())), QString());
        QCOMPARE(loads(), (QStringList{mSheet, mOther}));
        // The second signal carries the new picture's own 40 x 30.
        QTRY_COMPARE(sized.count(), 2);
        QCOMPARE(sized.last().first().toSize(), QSize(40, 30));
    }

    void asyncShowsPlaceholderUntilLoaded()
    {
        // The gate holds the pool's only thread, so the tile's load waits in the queue until open.
        PoolGate gate;
        auto tile = showTile(true);
        QVERIFY(tile);
        QSignalSpy sized(tile.get(), &TileImage::imageSizeChanged);
        tile->setImageRect(QRect(16, 8, 24, 20));
        tile->setImageSource(mSheet);

        // The transparent placeholder stands in for the picture, at the frame's size.
        QCOMPARE(differenceFrom(grab(), emptyScene(windowSize())), QString());
        // The tile takes the frame's size before the picture arrives.
        QTRY_COMPARE(tile->size(), QSizeF(24, 20));
        QCOMPARE(differenceFrom(grab(), emptyScene(windowSize())), QString());
        // No size is announced while only the placeholder is shown.
        QCOMPARE(sized.count(), 0);

        gate.open();
        QTRY_COMPARE(differenceFrom(grab(), sceneWith(windowSize(), sheetPicture().copy(16, 8, 24, 20))), QString());
        QTRY_COMPARE(sized.count(), 1);
        QCOMPARE(sized.first().first().toSize(), QSize(64, 64));

        // Later paints take no second picture and announce nothing.
        tile->setImageRect(QRect(0, 0, 8, 8));
        QCOMPARE(differenceFrom(grab(), sceneWith(windowSize(), sheetPicture().copy(0, 0, 8, 8))), QString());
        QCOMPARE(sized.count(), 1);
        QCOMPARE(loads().size(), 1);
    }

    // Both loads queue behind the gate. The tile must show only the later source and announce only
    // its size.
    void newSourceDuringLoadReplacesIt()
    {
        PoolGate gate;
        auto tile = showTile(true);
        QVERIFY(tile);
        QSignalSpy sized(tile.get(), &TileImage::imageSizeChanged);
        tile->setImageRect(QRect(0, 0, 40, 30));
        tile->setImageSource(mSheet);
        QCOMPARE(differenceFrom(grab(), emptyScene(windowSize())), QString());

        tile->setImageSource(mOther);
        QCOMPARE(differenceFrom(grab(), emptyScene(windowSize())), QString());

        gate.open();
        QTRY_COMPARE(differenceFrom(grab(), sceneWith(windowSize(), otherPicture())), QString());
        QTRY_COMPARE(sized.count(), 1);
        QCOMPARE(sized.first().first().toSize(), QSize(40, 30));

        // The first load finished too, unheard.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(loads().size(), 2);
        // Delivers anything the late first load posted, before the last check.
        QCoreApplication::processEvents();
        QCOMPARE(differenceFrom(grab(), sceneWith(windowSize(), otherPicture())), QString());
        QCOMPARE(sized.count(), 1);
    }

    // The tile is destroyed while its load waits. The test expects the load to finish afterwards
    // and the window to keep only its colour.
    void destroyedDuringLoad()
    {
        PoolGate gate;
        auto tile = showTile(true);
        QVERIFY(tile);
        tile->setImageRect(QRect(0, 0, 40, 30));
        tile->setImageSource(mOther);
        QCOMPARE(differenceFrom(grab(), emptyScene(windowSize())), QString());

        // Reset before open, so the load can only finish after the tile is gone.
        tile.reset();
        gate.open();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(differenceFrom(grab(), emptyScene(windowSize())), QString());
    }

    void unreadableFileShowsPlaceholder_data()
    {
        QTest::addColumn<bool>("async");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing, sync") << false << false;
        QTest::newRow("missing, async") << true << false;
        QTest::newRow("undecodable, sync") << false << true;
        QTest::newRow("undecodable, async") << true << true;
    }

    void unreadableFileShowsPlaceholder()
    {
        QFETCH(bool, async);
        QFETCH(bool, exists);
        // The flags turn into digits, for example "unreadable-1-0.png" for the undecodable,
        // synchronous row, so no row finds another row's entry in the shared cache.
        const QString name = QStringLiteral("unreadable-%1-%2.png").arg(exists).arg(async);
        if (exists) {
            QFile file(mDir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The PNG signature followed by 64 filler bytes: the file looks like a PNG but cannot
            // be decoded.
            file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\x5a'));
        }
        const QString id = idOf(name);

        auto tile = showTile(async);
        QVERIFY(tile);
        QSignalSpy sized(tile.get(), &TileImage::imageSizeChanged);
        tile->setImageRect(QRect(0, 0, 20, 10));
        tile->setImageSource(id);

        QTRY_COMPARE(sized.count(), 1);
        // A failed file still gives one size signal, carrying 8 x 8.
        QCOMPARE(sized.first().first().toSize(), QSize(8, 8));
        // There must be exactly one error record naming this file.
        QTRY_COMPARE(requestErrorsFor(id), 1);
        QCOMPARE(differenceFrom(grab(), emptyScene(windowSize())), QString());
        QTRY_COMPARE(tile->size(), QSizeF(20, 10));
        // The delegate hears only of delivered pictures, so a failed file leaves it silent.
        QVERIFY(loads().isEmpty());
    }

    // Across these rows the result is the smallest of 1, 1/2, 1/4 and so on that is not below the
    // display scale, capped at 1. So 0.3 gives 0.5, and 0.056 gives 0.0625 because 0.03125 would
    // lie below it. Zero and NaN give 1.
    void pictureScaleFor_data()
    {
        QTest::addColumn<qreal>("displayScale");
        QTest::addColumn<qreal>("pictureScale");
        QTest::newRow("whole") << 1.0 << 1.0;
        QTest::newRow("zoomed in") << 3.0 << 1.0;
        QTest::newRow("just below 1") << 0.9 << 1.0;
        QTest::newRow("a half") << 0.5 << 0.5;
        QTest::newRow("a third") << 0.3 << 0.5;
        QTest::newRow("zoomed far out") << 0.056 << 0.0625;
        QTest::newRow("nothing") << 0.0 << 1.0;
        QTest::newRow("not a number") << qQNaN() << 1.0;
    }

    void pictureScaleFor()
    {
        QFETCH(qreal, displayScale);
        QFETCH(qreal, pictureScale);
        QCOMPARE(TileImage::pictureScaleFor(displayScale), pictureScale);
    }

    // Shown at a quarter of its size, a tile keeps a quarter-size picture and
    // still shows every part of the picture where it belongs.
    void zoomedOutTileShowsItsScaledPicture()
    {
        QImage quarters(64, 64, QImage::Format_ARGB32);
        const QRgb colours[] = {qRgb(230, 20, 20), qRgb(20, 200, 40), qRgb(20, 60, 230), qRgb(240, 220, 30)};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                quarters.setPixel(x, y, colours[(y / 32) * 2 + x / 32]);
        const QString id = writePicture(QStringLiteral("quarters.png"), quarters);
        auto tile = showTile(true);
        QVERIFY(tile);
        // Without TopLeft the item scales about its centre and would move away from tilePosition.
        tile->setTransformOrigin(QQuickItem::TopLeft);
        tile->setScale(0.25);
        tile->setDisplayScale(0.25);
        QSignalSpy sized(tile.get(), &TileImage::imageSizeChanged);
        tile->setImageRect(QRect(0, 0, 64, 64));
        tile->setImageSource(id);
        // Waits for both the size signal and the end of loading, because the scaled picture may
        // arrive after the signal.
        QTRY_VERIFY(!sized.isEmpty() && !tile->loading());
        // The picture's own size is told, not the scaled one's.
        QCOMPARE(sized.last().first().toSize(), QSize(64, 64));
        QCOMPARE(tile->size(), QSizeF(64, 64));
        QTRY_VERIFY(QColor(grab().pixel(tilePosition + QPoint(4, 4))).name() == QColor(colours[0]).name());
        const QImage shown = grab();
        for (int quarter = 0; quarter < 4; ++quarter) {
            // Drawn at scale 0.25, each 32 x 32 block covers 8 x 8 window pixels. Quarter q is
            // sampled at (4 + (q % 2) * 8, 4 + (q / 2) * 8), which puts q = 3 at (12, 12), inside
            // the bottom-right block.
            const QPoint at = tilePosition + QPoint(4 + (quarter % 2) * 8, 4 + (quarter / 2) * 8);
            QCOMPARE(QColor(shown.pixel(at)).name(), QColor(colours[quarter]).name());
        }
        // Back to full size: the whole picture again.
        tile->setScale(1);
        tile->setDisplayScale(1);
        // At full size the boundary between colours 0 and 1 must sit exactly between x 31 and x
        // 32, as it does in the picture.
        QTRY_COMPARE(QColor(grab().pixel(tilePosition + QPoint(31, 31))).name(), QColor(colours[0]).name());
        QCOMPARE(QColor(grab().pixel(tilePosition + QPoint(32, 31))).name(), QColor(colours[1]).name());
    }

    // Small pictures share an atlas texture: a tile zoomed and drawn smoothly
    // shows its own edge pixels up to its edges, never its neighbours' there.
    void zoomedSmoothTileKeepsToItsOwnPixels()
    {
        const QRgb colours[] = {qRgb(230, 20, 20), qRgb(20, 60, 230)};
        std::vector<std::unique_ptr<TileImage>> tiles;
        // Two 6 x 6 solid pictures in separate tiles, each drawn at scale 5 as a 30 x 30 square,
        // 40 pixels apart.
        for (int i = 0; i < 2; ++i) {
            QImage solid(6, 6, QImage::Format_ARGB32);
            solid.fill(colours[i]);
            const QString id = writePicture(QStringLiteral("solid-%1.png").arg(i), solid);
            auto tile = showTile(false);
            QVERIFY(tile);
            tile->setTransformOrigin(QQuickItem::TopLeft);
            tile->setPosition(QPointF(tilePosition.x() + i * 40, tilePosition.y()));
            tile->setScale(5);
            tile->setImageRect(QRect(0, 0, 6, 6));
            tile->setImageSource(id);
            tiles.push_back(std::move(tile));
        }
        // The centres of the two squares, (15, 15) and (55, 15), are waited for first.
        QTRY_COMPARE(QColor(grab().pixel(tilePosition + QPoint(15, 15))).name(), QColor(colours[0]).name());
        QTRY_COMPARE(QColor(grab().pixel(tilePosition + QPoint(55, 15))).name(), QColor(colours[1]).name());
        const QImage shown = grab();
        for (int i = 0; i < 2; ++i) {
            // Inside the drawn 30 x 30 square, its edges included.
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 30; ++x) {
                    // Smooth sampling that reached into a neighbour in a shared texture would
                    // blend colours into the edge rows and columns, so every pixel up to the edges
                    // is checked.
                    const QPoint at = tilePosition + QPoint(i * 40 + x, y);
                    QCOMPARE(QColor(shown.pixel(at)).name(), QColor(colours[i]).name());
                }
        }
    }

    void settersSignalChangesOnly()
    {
        auto tile = showTile(true);
        QVERIFY(tile);
        tile->setImageRect(QRect(1, 2, 3, 4));
        tile->setTrimRect(QRect(1, 2, 3, 3));
        tile->setImageSource(mSheet);
        // The spies start after the first set of calls, so only the calls below are counted.
        QSignalSpy imageRect(tile.get(), &TileImage::imageRectChanged);
        QSignalSpy trimRect(tile.get(), &TileImage::trimRectChanged);
        QSignalSpy source(tile.get(), &TileImage::imageSourceChanged);
        QSignalSpy async(tile.get(), &TileImage::asyncChanged);

        // Setting the values the tile already holds again must emit nothing.
        tile->setImageRect(QRect(1, 2, 3, 4));
        tile->setTrimRect(QRect(1, 2, 3, 3));
        tile->setImageSource(mSheet);
        QCOMPARE(imageRect.count(), 0);
        QCOMPARE(trimRect.count(), 0);
        QCOMPARE(source.count(), 0);

        // The same size elsewhere is a different rectangle.
        tile->setImageRect(QRect(2, 2, 3, 4));
        // Clearing a trim is a change too: its signal carries the null rectangle.
        tile->setTrimRect(QRect());
        tile->setImageSource(mOther);
        QCOMPARE(imageRect.count(), 1);
        QCOMPARE(imageRect.first().first().toRect(), QRect(2, 2, 3, 4));
        QCOMPARE(trimRect.count(), 1);
        QCOMPARE(trimRect.first().first().toRect(), QRect());
        QCOMPARE(source.count(), 1);
        QCOMPARE(source.first().first().toString(), mOther);

        // asyncChanged is announced on every call, even without a change.
        tile->setAsync(true);
        // showTile(true) already made the tile asynchronous, so this call sets the same value and
        // still emits once.
        QCOMPARE(async.count(), 1);
        QCOMPARE(async.first().first().toBool(), true);
    }
};

QTEST_MAIN(TestTileImage)

#include "tst_tileimage.moc"
