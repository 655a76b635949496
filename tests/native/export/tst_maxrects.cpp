// The MaxRects packer: every rectangle placed inside its page's border, none
// closer to another than the spacing, the same packing for the same request,
// and a refusal for a rectangle no page holds. Checked here without the
// packer's own check.
#include "export/maxrectspacker.h"

#include <QRandomGenerator>
#include <QRect>
#include <QTest>

using namespace Cellwright;

namespace {

// Rebuilds the area a placement covers from the request alone. Empty sides count as one pixel
// through expandedTo(1, 1), so a 0 x 7 size covers 1 x 7. A turned placement swaps its sides, so a
// 10 x 30 size placed turned covers 30 x 10 from its corner.
QRect placedRect(const MaxRects::Request& request, const MaxRects::Packing& packing, size_t i)
{
    QSize size = request.sizes[i].expandedTo(QSize(1, 1));
    if (packing.placements[i].rotated)
        size.transpose();
    return QRect(packing.placements[i].at, size);
}

// A power of two has exactly one bit set, so clearing its lowest set bit with side & (side - 1)
// leaves nothing. For example, 64 & 63 is 0 but 48 & 47 is 32. The first test rejects zero and
// negative sides.
bool isPowerOfTwo(int side)
{
    return side > 0 && (side & (side - 1)) == 0;
}

} // namespace

class TestMaxRects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row sets how many random sizes to make, an exclusive upper bound for their sides, the
    // spacing, the border, the page's largest side, whether turning is allowed, whether pages must
    // be powers of two, and the seed that fixes the sizes. Rows with a largest side of 200 or 256
    // cannot fit everything on one page.
    void everyRectangleIsPlacedApart_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("largest");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("border");
        QTest::addColumn<int>("largestSide");
        QTest::addColumn<bool>("rotate");
        QTest::addColumn<bool>("powerOfTwo");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("one rectangle") << 1 << 40 << 0 << 0 << 16384 << false << false << 1u;
        QTest::newRow("many, touching") << 300 << 60 << 0 << 0 << 16384 << false << false << 2u;
        QTest::newRow("spacing and border") << 200 << 50 << 3 << 5 << 16384 << false << false << 3u;
        QTest::newRow("turned where better") << 200 << 80 << 1 << 0 << 16384 << true << false << 4u;
        QTest::newRow("power-of-two pages") << 150 << 70 << 2 << 2 << 16384 << false << true << 5u;
        QTest::newRow("several pages") << 120 << 60 << 2 << 4 << 200 << false << false << 6u;
        QTest::newRow("several power-of-two pages, turned") << 120 << 60 << 1 << 1 << 256 << true << true << 7u;
        // Pages must be powers of two and also at most 200, so no side may exceed 128.
        QTest::newRow("power-of-two pages below a largest side that is not one")
            << 120 << 60 << 1 << 1 << 200 << false << true << 9u;
        // bounded(1) only ever returns 0, so every size here is 0 x 0 and each one is checked as a
        // single pixel.
        QTest::newRow("empty rectangles count as a pixel") << 20 << 1 << 1 << 0 << 16384 << false << false << 8u;
    }

    void everyRectangleIsPlacedApart()
    {
        QFETCH(int, count);
        QFETCH(int, largest);
        QFETCH(int, spacing);
        QFETCH(int, border);
        QFETCH(int, largestSide);
        QFETCH(bool, rotate);
        QFETCH(bool, powerOfTwo);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        MaxRects::Request request;
        for (int i = 0; i < count; ++i)
            request.sizes.push_back(QSize(int(random.bounded(largest)), int(random.bounded(largest))));
        request.spacing = spacing;
        request.border = border;
        request.largestSide = largestSide;
        request.rotate = rotate;
        request.powerOfTwo = powerOfTwo;

        const std::optional<MaxRects::Packing> packing = MaxRects::pack(request);
        QVERIFY(packing);
        QCOMPARE(packing->placements.size(), request.sizes.size());
        for (const QSize& page : packing->pages) {
            QVERIFY(page.width() <= largestSide && page.height() <= largestSide);
            if (powerOfTwo)
                QVERIFY2(isPowerOfTwo(page.width()) && isPowerOfTwo(page.height()), "a page's side");
        }
        for (size_t i = 0; i < request.sizes.size(); ++i) {
            const MaxRects::Placement& placed = packing->placements[i];
            QVERIFY(placed.page >= 0 && placed.page < int(packing->pages.size()));
            if (!rotate)
                QVERIFY(!placed.rotated);
            const QSize page = packing->pages[size_t(placed.page)];
            // The usable part of a page is the page shrunk by the border on every side. A 200-wide
            // page with border 4 gives x from 4 with width 192.
            const QRect inside(border, border, page.width() - 2 * border, page.height() - 2 * border);
            QVERIFY2(inside.contains(placedRect(request, *packing, i)), qPrintable(QString::number(i)));
            // Only rectangles on the same page are compared, each pair once, with j below i.
            for (size_t j = 0; j < i; ++j) {
                if (packing->placements[j].page != placed.page)
                    continue;
                const QRect a = placedRect(request, *packing, i), b = placedRect(request, *packing, j);
                // adjusted() grows a rectangle only rightwards and downwards, so both directions
                // are tested to cover gaps on every side. With spacing 0, rectangles that merely
                // share an edge pass, since QRect::intersects needs a shared pixel.
                const bool apart = !a.adjusted(0, 0, spacing, spacing).intersects(b) &&
                                   !b.adjusted(0, 0, spacing, spacing).intersects(a);
                QVERIFY2(apart, qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
            }
        }
        // The packer's own check must agree with the independent checks above.
        QVERIFY(MaxRects::isValid(request, *packing));

        // The same request, the same packing.
        const std::optional<MaxRects::Packing> again = MaxRects::pack(request);
        // Placements are compared field by field, and a second pack of an unchanged request must
        // match exactly, down to page sizes.
        QVERIFY(again);
        QCOMPARE(again->pages, packing->pages);
        for (size_t i = 0; i < request.sizes.size(); ++i) {
            QCOMPARE(again->placements[i].at, packing->placements[i].at);
            QCOMPARE(again->placements[i].page, packing->placements[i].page);
            QCOMPARE(again->placements[i].rotated, packing->placements[i].rotated);
        }
    }

    void oneSquarePageIsFilledTight()
    {
        // Sixteen squares of 16 make a page of 64 x 64 and nothing larger.
        MaxRects::Request request;
        // Sixteen squares of 16 x 16 add up to 4096 pixels, so any page with that area has no
        // unused pixel.
        request.sizes.assign(16, QSize(16, 16));
        const std::optional<MaxRects::Packing> packing = MaxRects::pack(request);
        QVERIFY(packing);
        QCOMPARE(packing->pages.size(), size_t(1));
        // The area is computed in qint64 and compared, not the sides, so any page of 4096 pixels
        // is accepted.
        QCOMPARE(qint64(packing->pages[0].width()) * packing->pages[0].height(), qint64(64 * 64));
    }

    // With a largest side of 100, 101 x 10 fits neither way round, even turned, since it becomes
    // 10 x 101. For 10 x 95 with border 3, the height needs 95 + 2 * 3 = 101.
    void rectangleNoPageHoldsIsRefused_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("border");
        QTest::newRow("wider than a page") << QSize(101, 10) << 0;
        QTest::newRow("higher with the border") << QSize(10, 95) << 3;
    }

    void rectangleNoPageHoldsIsRefused()
    {
        QFETCH(QSize, size);
        QFETCH(int, border);
        MaxRects::Request request;
        request.sizes = {QSize(10, 10), size};
        request.border = border;
        request.largestSide = 100;
        request.rotate = true;
        // The whole request is refused, even though the first 10 x 10 rectangle would fit alone.
        QVERIFY(!MaxRects::pack(request));
    }
};

// The packer tests need no windows, so a GUI-less application runs them.
QTEST_GUILESS_MAIN(TestMaxRects)
#include "tst_maxrects.moc"
