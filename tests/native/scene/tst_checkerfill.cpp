// The checkerboard: the nodes a layout makes for a size (squares cut at the
// edges, zero-width ones where the walk ends on an edge), reuse of nodes
// across resizes, the pixels a real window shows before and after changes, and
// values that must change nothing.
#include "app/cellwrightapplication.h"
#include "scene/checkerfill.h"
#include "shared/testutils.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

using namespace Cellwright;

namespace {

// Every pixel the board does not cover must show this clear colour, since checkerScene starts each
// expected picture from it.
const QColor windowColour(0, 0, 80);
// All fills sit at this offset in the window, so in the 100 x 80 window at most 88 x 71 pixels of
// any board can be seen.
const QPoint fillPosition(12, 9);

using Quads = QVector<QRectF>;

// Corners 0 and 2 are opposite in fan order (top-left and bottom-right), so they alone give the
// rectangle; this holds only once fanProblem has passed, which is why layoutNodes checks that
// first.
QRectF quadOf(QSGNode* node)
{
    // The cast assumes a geometry node; layoutNodes compares the node type before calling this.
    const QSGGeometry* geometry = static_cast<QSGGeometryNode*>(node)->geometry();
    const QSGGeometry::Point2D* corners = geometry->vertexDataAsPoint2D();
    return QRectF(QPointF(corners[0].x, corners[0].y), QPointF(corners[2].x, corners[2].y));
}

// Empty when the quad's corners are in fan order (top-left, bottom-left,
// bottom-right, top-right) and the geometry is a four-point fan.
QString fanProblem(QSGNode* node)
{
    const QSGGeometry* geometry = static_cast<QSGGeometryNode*>(node)->geometry();
    // A quad must be exactly four unindexed vertices drawn as a triangle fan.
    if (geometry->vertexCount() != 4 || geometry->indexCount() != 0 ||
        geometry->drawingMode() != QSGGeometry::DrawTriangleFan)
        return QStringLiteral("not a four-point fan");
    const QSGGeometry::Point2D* c = geometry->vertexDataAsPoint2D();
    // Corners 0 and 1 share the left edge, 2 and 3 the right, 0 and 3 the top and 1 and 2 the
    // bottom; a zero-width quad passes because all four x values are equal.
    if (c[0].x != c[1].x || c[2].x != c[3].x || c[0].y != c[3].y || c[1].y != c[2].y)
        return QStringLiteral("corners out of order");
    return QString();
}

QColor colourOf(QSGNode* node)
{
    // The cast assumes each node carries a flat colour material.
    return static_cast<QSGFlatColorMaterial*>(static_cast<QSGGeometryNode*>(node)->material())->color();
}

// Only direct children, in sibling order, which is the order the expected quads are listed in.
QList<QSGNode*> childrenOf(QSGNode* root)
{
    QList<QSGNode*> children;
    for (QSGNode* child = root->firstChild(); child; child = child->nextSibling())
        children << child;
    return children;
}

// The window with a checkerboard of `size` at fillPosition, drawn pixel by
// pixel from its definition.
QImage checkerScene(const QSize& windowSize, const QSize& size, int square, const QColor& primary,
                    const QColor& secondary)
{
    QImage scene(windowSize, QImage::Format_RGB32);
    scene.fill(windowColour);
    // Only what the window shows of a board larger than it.
    const int shownHeight = std::min(size.height(), windowSize.height() - fillPosition.y());
    const int shownWidth = std::min(size.width(), windowSize.width() - fillPosition.x());
    for (int y = 0; y < shownHeight; ++y)
        for (int x = 0; x < shownWidth; ++x)
            scene.setPixel(fillPosition.x() + x, fillPosition.y() + y,
                           ((x / square + y / square) % 2 ? secondary : primary).rgb());
    return scene;
}

QString differenceFrom(const QImage& grab, const QImage& scene)
{
    // A size mismatch is reported before any pixel is read, so the pixel loop never indexes
    // outside either image.
    if (grab.size() != scene.size())
        return QStringLiteral("grab of %1 x %2").arg(grab.width()).arg(grab.height());
    for (int y = 0; y < scene.height(); ++y)
        for (int x = 0; x < scene.width(); ++x)
            if ((grab.pixel(x, y) | 0xff000000u) != (scene.pixel(x, y) | 0xff000000u))
                return QStringLiteral("at (%1, %2): shown %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(grab.pixel(x, y)).name(), QColor(scene.pixel(x, y)).name());
    // An empty string means a match; tests compare it with QString() so a failure prints the first
    // differing pixel.
    return QString();
}

// Counts every descendant but not the node itself: a root holding a background and three squares
// gives 4.
int nodesBelow(QSGNode* node)
{
    int count = 0;
    for (QSGNode* child = node->firstChild(); child; child = child->nextSibling())
        count += 1 + nodesBelow(child);
    return count;
}

// Counts its paints, which the scene graph asks for only when the item
// scheduled one, and the nodes its last paint left.
class CountingFill : public CheckerFill
{
public:
    // Atomic because updatePaintNode may run on the scene graph's render thread while the test
    // thread reads the counts.
    std::atomic<int> paints{0};
    // Stays -1 until the first paint, so a test can tell that no paint ever happened.
    std::atomic<int> nodes{-1};

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override
    {
        ++paints;
        QSGNode* root = CheckerFill::updatePaintNode(old, data);
        // A null root counts as zero nodes, which is what an undrawn fill leaves.
        nodes = root ? nodesBelow(root) : 0;
        return root;
    }
};

} // namespace

// One window serves every test; each test parents a fill to its content item and drops it again,
// by destruction or by clearing its parent.
class TestCheckerFill : public QObject
{
    Q_OBJECT

    QQmlEngine mEngine;
    std::unique_ptr<QQuickWindow> mWindow;

    // A checkerboard made the way scripts make one, shown in the test window.
    std::unique_ptr<CheckerFill> showFill(const QSize& size)
    {
        // The QML source uses the Views module, so registerTypes in initTestCase must run before
        // this; the empty URL is the component's base URL.
        QQmlComponent component(&mEngine);
        component.setData(QStringLiteral("import Views 1.0\nCheckerFill { x: %1; y: %2; width: %3; height: %4 }")
                              .arg(fillPosition.x())
                              .arg(fillPosition.y())
                              .arg(size.width())
                              .arg(size.height())
                              .toUtf8(),
                          QUrl());
        // The unique_ptr owns the created fill, which is deleted, and so leaves the window, when
        // the test returns; a null result is logged and returned for the caller's QVERIFY.
        std::unique_ptr<CheckerFill> fill(qobject_cast<CheckerFill*>(component.create()));
        if (!fill) {
            qWarning() << component.errorString();
            return fill;
        }
        fill->setParentItem(mWindow->contentItem());
        return fill;
    }

    // Each grab renders the window, so changes made just before it appear without any extra wait.
    QImage grab() { return mWindow->grabWindow(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Makes the Views types known to QML before showFill builds one.
        CellwrightApplication::registerTypes();
        mWindow = std::make_unique<QQuickWindow>();
        mWindow->setColor(windowColour);
        mWindow->resize(100, 80);
        mWindow->show();
        // Grabs would mean nothing until the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    }

    void cleanup()
    {
        // On failure a grab is saved under the test function and data tag, so a failing row can be
        // inspected.
        if (QTest::currentTestFailed())
            Test::saveWindowGrab(mWindow->contentItem(), QStringLiteral("failed-checker-%1-%2")
                                                             .arg(QString::fromLatin1(QTest::currentTestFunction()))
                                                             .arg(QString::fromLatin1(QTest::currentDataTag())));
    }

    void defaults()
    {
        CheckerFill fill;
        QCOMPARE(fill.primaryColor(), QColor(220, 220, 220));
        QCOMPARE(fill.secondaryColor(), QColor(255, 255, 255));
        QCOMPARE(fill.squareSize(), 15);
        // Without ItemHasContents the scene graph would never call updatePaintNode.
        QVERIFY(fill.flags() & QQuickItem::ItemHasContents);
    }

    void layoutNodes_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("square");
        // The background first, then the squares in walking order.
        QTest::addColumn<Quads>("quads");

        // Background in primary, then secondary squares: row 0 at x = 15; row 1 at x = 0 and at x
        // = 30, which is the right edge, hence width 0.
        QTest::newRow("30x30: a zero-width square closes the second row")
            << QSizeF(30, 30) << 15 << Quads{{0, 0, 30, 30}, {15, 0, 15, 15}, {0, 15, 15, 15}, {30, 15, 0, 15}};
        // Row 0's next secondary square would start at 45, past 40, so none; row 1 is only 5 high,
        // and its second square is cut from 15 to 10 wide.
        QTest::newRow("40x20: squares cut at the edges")
            << QSizeF(40, 20) << 15 << Quads{{0, 0, 40, 20}, {15, 0, 15, 15}, {0, 15, 15, 5}, {30, 15, 10, 5}};
        // The second secondary square starts at 45 and is cut to the 5 pixels left of 50.
        QTest::newRow("one row") << QSizeF(50, 15) << 15 << Quads{{0, 0, 50, 15}, {15, 0, 15, 15}, {45, 0, 5, 15}};
        // Row 1 is 7 - 4 = 3 high, and its square at x = 8 is cut to 1 pixel wide.
        QTest::newRow("small squares") << QSizeF(9, 7) << 4
                                       << Quads{{0, 0, 9, 7}, {4, 0, 4, 4}, {0, 4, 4, 3}, {8, 4, 1, 3}};
        // Rows that would start beyond the right edge get a zero-width square
        // on it, and every row its own square.
        QTest::newRow("narrower than a square")
            << QSizeF(10, 40) << 15 << Quads{{0, 0, 10, 40}, {10, 0, 0, 15}, {0, 15, 10, 15}, {10, 30, 0, 10}};
        // An empty size still leaves the background node, with zero size.
        QTest::newRow("empty") << QSizeF(0, 0) << 15 << Quads{{0, 0, 0, 0}};
    }

    void layoutNodes()
    {
        QFETCH(QSizeF, size);
        QFETCH(int, square);
        QFETCH(Quads, quads);

        CheckerFill fill;
        fill.setSize(size);
        fill.setSquareSize(square);
        QSGNode root;
        // UpdateGeometry works on a bare root, so the layout is checked without any window or
        // scene graph.
        fill.UpdateGeometry(&root);

        const QList<QSGNode*> children = childrenOf(&root);
        // The node count must match exactly, so stray or missing squares fail here.
        QCOMPARE(children.size(), quads.size());
        for (int i = 0; i < children.size(); ++i) {
            QCOMPARE(children[i]->type(), QSGNode::GeometryNodeType);
            QVERIFY(children[i]->flags() & QSGNode::OwnsGeometry);
            QVERIFY(children[i]->flags() & QSGNode::OwnsMaterial);
            QCOMPARE(fanProblem(children[i]), QString());
            QCOMPARE(quadOf(children[i]), quads[i]);
            // Only the first node, the background, is primary; every square is secondary.
            QCOMPARE(colourOf(children[i]), i == 0 ? fill.primaryColor() : fill.secondaryColor());
        }
    }

    void nodesAreReused()
    {
        CheckerFill fill;
        fill.setSize(QSizeF(60, 60));
        QSGNode root;
        fill.UpdateGeometry(&root);
        const QList<QSGNode*> large = childrenOf(&root);
        // 60 x 60 in 15-pixel squares: rows of 2, 3, 2 and 3 secondary squares (rows 1 and 3 end
        // with a zero-width square at x = 60), plus the background, make 11.
        QCOMPARE(large.size(), 11);

        // A colour change rewrites materials only.
        fill.setPrimaryColor(Qt::yellow);
        fill.UpdateColors(&root);
        // Compares node pointers, so the same nodes must remain, not new ones with the same
        // geometry.
        QCOMPARE(childrenOf(&root), large);
        QCOMPARE(colourOf(large[0]), QColor(Qt::yellow));
        QCOMPARE(quadOf(large[1]), QRectF(15, 0, 15, 15));

        // Shrinking drops nodes from the end; growing appends new ones in the
        // secondary colour of the moment.
        fill.setSize(QSizeF(30, 30));
        fill.UpdateGeometry(&root);
        // The 30 x 30 layout has four nodes, and they are the first four of the 60 x 60 one.
        QCOMPARE(childrenOf(&root), large.mid(0, 4));
        fill.setSecondaryColor(Qt::red);
        fill.setSize(QSizeF(60, 60));
        fill.UpdateGeometry(&root);
        const QList<QSGNode*> grown = childrenOf(&root);
        QCOMPARE(grown.size(), 11);
        QCOMPARE(grown.mid(0, 4), large.mid(0, 4));
        // Nodes 1 to 3 were reused, so the check also demands that reused squares carry the
        // secondary colour set before the geometry update.
        for (QSGNode* square : grown.mid(1))
            QCOMPARE(colourOf(square), QColor(Qt::red));
    }

    void drawsCheckerboard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("square");
        QTest::addColumn<QColor>("primary");
        QTest::addColumn<QColor>("secondary");

        // The default primary colour, as defaults() checks.
        const QColor gainsboro(220, 220, 220);
        const QColor white(255, 255, 255);
        QTest::newRow("defaults, 40x20") << QSize(40, 20) << 15 << gainsboro << white;
        QTest::newRow("defaults, 30x30") << QSize(30, 30) << 15 << gainsboro << white;
        QTest::newRow("defaults, narrower than a square") << QSize(10, 40) << 15 << gainsboro << white;
        QTest::newRow("red and blue 8px squares, 50x35")
            << QSize(50, 35) << 8 << QColor(200, 30, 30) << QColor(30, 60, 220);
    }

    void drawsCheckerboard()
    {
        QFETCH(QSize, size);
        QFETCH(int, square);
        QFETCH(QColor, primary);
        QFETCH(QColor, secondary);

        // The setters run after showFill, so the grab also shows that changes made before the
        // first frame are picked up.
        auto fill = showFill(size);
        QVERIFY(fill);
        fill->setSquareSize(square);
        fill->setPrimaryColor(primary);
        fill->setSecondaryColor(secondary);
        QCOMPARE(differenceFrom(grab(), checkerScene(mWindow->size(), size, square, primary, secondary)), QString());
        // Only the red and blue row may keep its grab, and only when saving is requested.
        if (QByteArray(QTest::currentDataTag()).startsWith("red and blue"))
            Test::saveWindowGrabOnRequest(fill.get(), QStringLiteral("checkerfill-red-blue"));
    }

    // Each row gives the state the fill is changed to after starting as the default 40 x 20 board.
    void repaintsAfterChanges_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("square");
        QTest::addColumn<QColor>("primary");
        QTest::addColumn<QColor>("secondary");

        const QColor gainsboro(220, 220, 220);
        const QColor white(255, 255, 255);
        const QColor green(40, 160, 60);
        const QColor black(0, 0, 0);
        QTest::newRow("primary colour") << QSize(40, 20) << 15 << green << white;
        QTest::newRow("secondary colour") << QSize(40, 20) << 15 << gainsboro << black;
        QTest::newRow("square size") << QSize(40, 20) << 6 << gainsboro << white;
        QTest::newRow("grown") << QSize(70, 50) << 15 << gainsboro << white;
        QTest::newRow("shrunk") << QSize(16, 14) << 15 << gainsboro << white;
        QTest::newRow("colours and square size together") << QSize(40, 20) << 7 << black << green;
        QTest::newRow("size and colour together") << QSize(61, 33) << 15 << gainsboro << green;
        // Far past what the window shows, so only its top-left 88 x 71 pixels are compared.
        QTest::newRow("grown past the square nodes") << QSize(3000, 2000) << 15 << gainsboro << white;
        QTest::newRow("largest canvas in colours") << QSize(65535, 65535) << 7 << black << green;
    }

    void repaintsAfterChanges()
    {
        QFETCH(QSize, size);
        QFETCH(int, square);
        QFETCH(QColor, primary);
        QFETCH(QColor, secondary);

        // The default board is grabbed and checked first, so the second grab tests a repaint and
        // not a first paint.
        auto fill = showFill(QSize(40, 20));
        QVERIFY(fill);
        QCOMPARE(differenceFrom(grab(), checkerScene(mWindow->size(), QSize(40, 20), 15, QColor(220, 220, 220),
                                                     QColor(255, 255, 255))),
                 QString());

        // All four setters run in every row, including those whose value already matches, so
        // unchanged values sit beside changed ones.
        fill->setSize(size);
        fill->setSquareSize(square);
        fill->setPrimaryColor(primary);
        fill->setSecondaryColor(secondary);
        QCOMPARE(differenceFrom(grab(), checkerScene(mWindow->size(), size, square, primary, secondary)), QString());
    }

    // Sizes and square sizes from data: any of them draws with a bounded
    // number of nodes, and what no picture could be draws nothing.
    void boundedNodesForAnySize_data()
    {
        const double notANumber = std::numeric_limits<double>::quiet_NaN();
        const double infinite = std::numeric_limits<double>::infinity();
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("square");
        QTest::addColumn<int>("mostNodes");
        QTest::addColumn<bool>("drawn");
        // A drawable board must fit in at most two nodes however many squares it holds: 65535 in
        // 15-pixel squares is about 4369 squares a side.
        QTest::newRow("largest canvas") << 65535.0 << 65535.0 << 15 << 2 << true;
        QTest::newRow("largest canvas in 1-pixel squares") << 65535.0 << 65535.0 << 1 << 2 << true;
        QTest::newRow("largest square") << 100.0 << 80.0 << 65535 << 2 << true;
        QTest::newRow("a thousand frames in a column") << 128.0 << 128000.0 << 42 << 2 << true;
        QTest::newRow("largest zoomed canvas") << 16777216.0 << 640.0 << 420 << 2 << true;
        // Zero and NaN sizes may leave one node, the other undrawable rows none; every undrawable
        // row must show only the window colour.
        QTest::newRow("zero") << 0.0 << 0.0 << 15 << 1 << false;
        QTest::newRow("NaN") << notANumber << notANumber << 15 << 1 << false;
        QTest::newRow("1e308") << 1e308 << 1e308 << 15 << 0 << false;
        QTest::newRow("infinite width") << infinite << 40.0 << 15 << 0 << false;
        QTest::newRow("past the largest canvas") << 16777217.0 << 40.0 << 15 << 0 << false;
        QTest::newRow("negative width") << -40.0 << 30.0 << 15 << 0 << false;
        QTest::newRow("square past the largest canvas") << 100.0 << 80.0 << 16777217 << 0 << false;
    }

    void boundedNodesForAnySize()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, square);
        QFETCH(int, mostNodes);
        QFETCH(bool, drawn);
        CountingFill fill;
        fill.setPosition(fillPosition);
        fill.setSquareSize(square);
        fill.setWidth(width);
        fill.setHeight(height);
        // The properties are set before the fill joins the window, so its first paint already sees
        // the size under test.
        fill.setParentItem(mWindow->contentItem());
        const QImage shot = grab();
        // Detached right after the grab; the shot already holds what was drawn.
        fill.setParentItem(nullptr);
        // At least one paint means nodes holds a real count and not -1.
        QVERIFY(fill.paints > 0);
        QVERIFY2(fill.nodes >= 0 && fill.nodes <= mostNodes, qPrintable(QString::number(fill.nodes)));
        // Caps at 1000 before the conversion to int, still more than the window shows: 16777216 x
        // 640 becomes 1000 x 640; undrawable rows use an invalid size, so no board pixels are
        // expected.
        const QSize shown = drawn ? QSize(int(std::min(width, 1000.0)), int(std::min(height, 1000.0))) : QSize();
        QCOMPARE(differenceFrom(
                     shot, checkerScene(mWindow->size(), shown, square, QColor(220, 220, 220), QColor(255, 255, 255))),
                 QString());
    }

    // From a board drawn as one pattern back to squares, and colour changes
    // on the pattern.
    void patternGivesWayToSquares()
    {
        const QColor gainsboro(220, 220, 220);
        const QColor red(200, 30, 30);
        // The 3000 x 2000 board is drawn as one pattern; a colour change on it and a shrink back
        // to squares follow.
        auto fill = showFill(QSize(3000, 2000));
        QVERIFY(fill);
        QCOMPARE(differenceFrom(grab(), checkerScene(mWindow->size(), QSize(3000, 2000), 15, gainsboro, Qt::white)),
                 QString());
        fill->setSecondaryColor(red);
        QCOMPARE(differenceFrom(grab(), checkerScene(mWindow->size(), QSize(3000, 2000), 15, gainsboro, red)),
                 QString());
        fill->setSize(QSizeF(40, 20));
        QCOMPARE(differenceFrom(grab(), checkerScene(mWindow->size(), QSize(40, 20), 15, gainsboro, red)), QString());

        QSGNode root;
        fill->UpdateGeometry(&root);
        // Four nodes, as the 40 x 20 layout gives (background and three squares), so the shrink
        // left nothing of the pattern behind.
        QCOMPARE(childrenOf(&root).size(), 4);
    }

    void unchangedValuesDoNothing()
    {
        CountingFill fill;
        fill.setPosition(fillPosition);
        fill.setSize(QSizeF(40, 20));
        fill.setParentItem(mWindow->contentItem());
        grab();
        // Paints after the first grab; later grabs must add to this only when something changed.
        const int paints = fill.paints;
        QVERIFY(paints > 0);
        QSignalSpy primary(&fill, &CheckerFill::primaryColorChanged);
        QSignalSpy secondary(&fill, &CheckerFill::secondaryColorChanged);
        QSignalSpy square(&fill, &CheckerFill::squareSizeChanged);

        // Each value equals what the fill already holds (gainsboro is 220, 220, 220), and square
        // sizes of 0 and -3 are refused, leaving 15.
        fill.setPrimaryColor(QColor(QStringLiteral("gainsboro")));
        fill.setSecondaryColor(Qt::white);
        fill.setSquareSize(15);
        fill.setSquareSize(0);
        fill.setSquareSize(-3);
        grab();
        // No paint was scheduled and no change signal was emitted.
        QCOMPARE(fill.paints, paints);
        QCOMPARE(primary.count() + secondary.count() + square.count(), 0);
        QCOMPARE(fill.squareSize(), 15);

        fill.setSecondaryColor(Qt::black);
        fill.setSquareSize(1);
        grab();
        // Two changes before one grab give a single paint.
        QCOMPARE(fill.paints, paints + 1);
        QCOMPARE(secondary.count(), 1);
        // The signal carries the new value as its first argument.
        QCOMPARE(secondary.first().first().value<QColor>(), QColor(Qt::black));
        QCOMPARE(square.count(), 1);
        QCOMPARE(square.first().first().toInt(), 1);
        fill.setParentItem(nullptr);
    }
};

// QTEST_MAIN rather than the GUI-less form because the tests show a real window.
QTEST_MAIN(TestCheckerFill)

#include "tst_checkerfill.moc"
