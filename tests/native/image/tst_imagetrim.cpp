/*
 * Qt Test cases for trimming, which finds the box around the content inside a rectangle, and for
 * the queries it rests on: chroma key, isAlpha and isBlank. Content is decided one of two ways. If
 * any pixel in the rectangle is translucent, every pixel with nonzero alpha counts; otherwise
 * every packed value that differs from the most frequent one counts. referenceChromaKey and
 * referenceTrim restate these rules with the public pixel walks, and the randomised test holds
 * trim, getChromaKey and multiTrim against them. Boxes are in picture coordinates with inclusive
 * ends, and emptyBox means no content.
 */
#include "imagefixtures.h"

#include "image/image.h"

#include <QRandomGenerator>
#include <QTest>

#include <cfloat>
#include <map>

using namespace Cellwright;
using namespace Cellwright::Test;

// Lets Image::Aabb serve as a QTest data column.
Q_DECLARE_METATYPE(Cellwright::Image::Aabb)

namespace {

const Bytes white{255, 255, 255, 255};
const Bytes red{0, 0, 255, 255}; // blue, green, red, alpha
// Zero alpha, so the alpha path treats it as background.
const Bytes clear{0, 0, 0, 0};

Image::Aabb box(float minX, float minY, float maxX, float maxY)
{
    return Image::Aabb{minX, minY, maxX, maxY};
}

// Minimums start at FLT_MAX and maximums at -FLT_MAX, so the first point extended into the box
// sets all four fields. A trim that finds no content returns this box.
const Image::Aabb emptyBox{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};

QString describe(const Image::Aabb& b)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(b.minX).arg(b.minY).arg(b.maxX).arg(b.maxY);
}

// Exact float comparison; every expected box holds whole pixel coordinates.
bool same(const Image::Aabb& a, const Image::Aabb& b)
{
    return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
}

// A QCOMPARE for boxes that prints both as (minX, minY, maxX, maxY) on failure.
#define COMPARE_BOX(actual, expected)                                                                                  \
    QVERIFY2(same(actual, expected), qPrintable(describe(actual) + QStringLiteral(" != ") + describe(expected)))

// Content at the given picture pixels on a transparent picture.
std::shared_ptr<Image> transparentWith(int width, int height, const QVector<QPoint>& content, const Bytes& colour = red)
{
    return makeImage(width, height, Type::RGBA_U8,
                     [&](int x, int y) { return content.contains(QPoint(x, y)) ? colour : clear; });
}

// The chroma key counted plainly in an ordered map.
unsigned int referenceChromaKey(const Image& image, const QRect& rect)
{
    // std::map iterates in ascending value order, and only a strictly larger count replaces the
    // best, so a tie goes to the smallest value. With no visited pixel the key stays 0.
    std::map<unsigned int, int> counts;
    image.forEach32(rect, [&](const Image::Point&, unsigned int value) {
        ++counts[value];
        return true;
    });
    unsigned int key = 0;
    int best = 0;
    for (const auto& [value, count] : counts) {
        if (count > best) {
            key = value;
            best = count;
        }
    }
    return key;
}

// Trimming written plainly from the pixel walks, to hold the real one against.
Image::Aabb referenceTrim(const Image& image, const QRect& rect, Image::Aabb result = emptyBox)
{
    // Grows result to take in p, one bound at a time.
    const auto extend = [&](const Image::Point& p) {
        if (p.x < result.minX)
            result.minX = p.x;
        if (p.y < result.minY)
            result.minY = p.y;
        if (p.x > result.maxX)
            result.maxX = p.x;
        if (p.y > result.maxY)
            result.maxY = p.y;
    };
    // Picks the path first. The walk stops at the first pixel with alpha below 1, so hasAlpha ends
    // true only if the rectangle holds a translucent pixel. Indexed rectangle walks pass alpha 1
    // everywhere, so indexed pictures take the chroma path.
    bool hasAlpha = false;
    image.forEach(rect, [&](const Image::Point&, float&, float&, float&, float& alpha) {
        hasAlpha = alpha < 1.0f;
        return !hasAlpha;
    });
    // Alpha path: any nonzero alpha counts, whatever the colour.
    if (hasAlpha) {
        image.forEach(rect, [&](const Image::Point& p, float&, float&, float&, float& alpha) {
            if (alpha > 0.0f)
                extend(p);
            return true;
        });
        return result;
    }
    // Chroma path. A picture the walks refuse gets key 0 and no visits, so result comes back
    // unchanged.
    const unsigned int key = referenceChromaKey(image, rect);
    image.forEach32(rect, [&](const Image::Point& p, unsigned int value) {
        if (value != key)
            extend(p);
        return true;
    });
    return result;
}

} // namespace

class ImageTrimTest : public QObject
{
    Q_OBJECT

private slots:
    void trim_data();
    void trim();
    void chromaKey_data();
    void chromaKey();
    void isAlpha_data();
    void isAlpha();
    void multiTrimJoinsEachPicturesOwnContent();
    void isBlank_data();
    void isBlank();
    void trimAgreesWithThePixelWalks_data();
    void trimAgreesWithThePixelWalks();
};

// In "alpha path ignores colour" only (0, 0) is transparent, so every other pixel counts and the
// box spans all of 6 x 4 though that corner is empty. In "two colours tie" red packs to the
// smaller word and becomes the key, so the white column x = 0 is the content.
void ImageTrimTest::trim_data()
{
    QTest::addColumn<std::shared_ptr<Image>>("image");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<Image::Aabb>("expected");

    QTest::newRow("all transparent") << transparentWith(8, 8, {}) << QRect(0, 0, 8, 8) << emptyBox;
    QTest::newRow("alpha byte 1 counts as content")
        << transparentWith(10, 10, {{5, 7}}, Bytes{0, 0, 0, 1}) << QRect(0, 0, 10, 10) << box(5, 7, 5, 7);
    QTest::newRow("alpha path ignores colour") << makeImage(6, 4, Type::RGBA_U8, [](int x, int y) {
        return x == 0 && y == 0 ? Bytes{1, 2, 3, 0} : x >= 2 && x <= 3 && y >= 1 ? white : red;
    }) << QRect(0, 0, 6, 4) << box(0, 0, 5, 3);
    QTest::newRow("content block") << transparentWith(12, 9, {{3, 2}, {8, 2}, {5, 6}}) << QRect(0, 0, 12, 9)
                                   << box(3, 2, 8, 6);
    QTest::newRow("opaque white with one red pixel")
        << makeImage(10, 10, Type::RGBA_U8, [](int x, int y) { return x == 3 && y == 4 ? red : white; })
        << QRect(0, 0, 10, 10) << box(3, 4, 3, 4);
    QTest::newRow("opaque single colour")
        << makeImage(5, 5, Type::RGBA_U8, [](int, int) { return red; }) << QRect(0, 0, 5, 5) << emptyBox;
    QTest::newRow("two colours tie: key is the smaller value")
        << makeImage(2, 2, Type::RGBA_U8, [](int x, int) { return x == 0 ? white : red; }) << QRect(0, 0, 2, 2)
        << box(0, 0, 0, 1);
    QTest::newRow("rgb chroma path") << makeImage(6, 5, Type::RGB_U8, [](int x, int y) {
        return x == 4 && y == 1 ? Bytes{1, 2, 3, 0} : white;
    }) << QRect(0, 0, 6, 5) << box(4, 1, 4, 1);
    QTest::newRow("palette picture measured by colour")
        << makeIndexed(
               6, 4, [](int x, int y) { return x == 1 && y == 2   ? 5
                                               : x == 4 && y == 3 ? 6
                                                                  : 9; },
               [](int) {
                   return Bytes{10, 10, 10, 255};
               })
        << QRect(0, 0, 6, 4) << emptyBox; // three indices, one colour: nothing stands out
    // Entry e is e, 0, 0, 255, so indices 5 and 6 differ in colour from the background index 9.
    QTest::newRow("palette picture, distinct colours")
        << makeIndexed(
               6, 4, [](int x, int y) { return x == 1 && y == 2   ? 5
                                               : x == 4 && y == 3 ? 6
                                                                  : 9; },
               [](int entry) {
                   return Bytes{static_cast<unsigned char>(entry), 0, 0, 255};
               })
        << QRect(0, 0, 6, 4) << box(1, 2, 4, 3);
    // Content at (2, 2) lies left of the rectangle and is left out.
    QTest::newRow("rectangle at (20, 0) reports picture coordinates")
        << transparentWith(40, 10, {{2, 2}, {23, 4}, {26, 8}}) << QRect(20, 0, 10, 10) << box(23, 4, 26, 8);
    QTest::newRow("rectangle reaching outside is clipped")
        << transparentWith(4, 4, {{0, 3}, {3, 0}}) << QRect(-5, -5, 20, 20) << box(0, 0, 3, 3);
    // Column 0 is clear but outside the rectangle, so the chroma path runs. White holds 9 of the
    // 12 pixels and is the key, leaving red row 2 as content.
    QTest::newRow("transparency outside the rectangle does not count")
        << makeImage(4, 4, Type::RGBA_U8, [](int x, int y) { return x == 0   ? clear
                                                                    : y == 2 ? red
                                                                             : white; })
        << QRect(1, 0, 3, 4) << box(1, 2, 3, 2);
    QTest::newRow("recorded-only type") << makeImage(4, 4, Type::RGBA_F32) << QRect(0, 0, 4, 4) << emptyBox;
    QTest::newRow("no pixel memory") << makeImage(0, 4, Type::RGBA_U8) << QRect(0, 0, 4, 4) << emptyBox;
}

// The same box must come from trim, from multiTrim of one picture, and as the single box
// multiTrimVector returns.
void ImageTrimTest::trim()
{
    QFETCH(std::shared_ptr<Image>, image);
    QFETCH(QRect, rect);
    QFETCH(Image::Aabb, expected);
    COMPARE_BOX(image->trim(rect), expected);
    COMPARE_BOX(Image::multiTrim(rect, {image}), expected);
    const std::vector<Image::Aabb> boxes = Image::multiTrimVector(rect, {image});
    QCOMPARE(boxes.size(), size_t(1));
    COMPARE_BOX(boxes.front(), expected);
}

// The three-way tie packs to 0xFF000009, 0xFF000008 and 0xFF000007, two pixels each, and the
// smallest wins. The RGB and palette rows show keys packed with alpha 0xFF. A rectangle off the
// picture gives 0.
void ImageTrimTest::chromaKey_data()
{
    QTest::addColumn<std::shared_ptr<Image>>("image");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<unsigned int>("key");

    QTest::newRow("most frequent") << makeImage(10, 10, Type::RGBA_U8, [](int x, int y) {
        return x == 3 && y == 4 ? red : white;
    }) << QRect(0, 0, 10, 10) << word(white);
    QTest::newRow("tie goes to the smaller value")
        << makeImage(2, 2, Type::RGBA_U8, [](int, int y) { return y == 0 ? white : red; }) << QRect(0, 0, 2, 2)
        << word(red);
    QTest::newRow("three-way tie, values scattered") << makeImage(3, 2, Type::RGBA_U8, [](int x, int) {
        return Bytes{static_cast<unsigned char>(9 - x), 0, 0, 255};
    }) << QRect(0, 0, 3, 2) << 0xFF000007u;
    QTest::newRow("only the rectangle counts")
        << makeImage(4, 1, Type::RGBA_U8, [](int x, int) { return x < 3 ? white : red; }) << QRect(3, 0, 1, 1)
        << word(red);
    QTest::newRow("rgb packs opaque") << makeImage(2, 1, Type::RGB_U8, [](int, int) {
        return Bytes{1, 2, 3, 0};
    }) << QRect(0, 0, 2, 1) << 0xFF030201u;
    QTest::newRow("palette colour") << makeIndexed(
                                           3, 1, [](int x, int) { return x == 0 ? 1 : 2; },
                                           [](int entry) {
                                               return Bytes{static_cast<unsigned char>(entry), 0, 0, 255};
                                           })
                                    << QRect(0, 0, 3, 1) << 0xFF000002u;
    QTest::newRow("nothing visited") << makeImage(2, 2, Type::RGBA_U8, [](int, int) { return red; })
                                     << QRect(5, 5, 2, 2) << 0u;
}

void ImageTrimTest::chromaKey()
{
    QFETCH(std::shared_ptr<Image>, image);
    QFETCH(QRect, rect);
    QFETCH(unsigned int, key);
    QCOMPARE(image->getChromaKey(rect), key);
}

// One alpha of 254 is enough. The RGB row, the indexed row (even with a palette of clear entries)
// and a rectangle off the picture report false.
void ImageTrimTest::isAlpha_data()
{
    QTest::addColumn<std::shared_ptr<Image>>("image");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("alpha");
    const auto lastTranslucent = [](int x, int y) { return x == 3 && y == 3 ? Bytes{0, 0, 0, 254} : white; };
    QTest::newRow("one translucent pixel")
        << makeImage(4, 4, Type::RGBA_U8, lastTranslucent) << QRect(0, 0, 4, 4) << true;
    QTest::newRow("translucent pixel outside the rectangle")
        << makeImage(4, 4, Type::RGBA_U8, lastTranslucent) << QRect(0, 0, 3, 4) << false;
    QTest::newRow("opaque rgba") << makeImage(4, 4, Type::RGBA_U8, [](int, int) { return white; }) << QRect(0, 0, 4, 4)
                                 << false;
    QTest::newRow("rgb") << makeImage(4, 4, Type::RGB_U8) << QRect(0, 0, 4, 4) << false;
    QTest::newRow("palette") << makeIndexed(
                                    2, 2, [](int, int) { return 0; }, [](int) { return clear; })
                             << QRect(0, 0, 2, 2) << false;
    QTest::newRow("empty rectangle") << makeImage(4, 4, Type::RGBA_U8) << QRect(10, 10, 2, 2) << false;
}

void ImageTrimTest::isAlpha()
{
    QFETCH(std::shared_ptr<Image>, image);
    QFETCH(QRect, rect);
    QFETCH(bool, alpha);
    QCOMPARE(image->isAlpha(rect), alpha);
}

// Left content spans (2, 1) to (3, 4) and right spans (6, 2) to (9, 3), joined as (2, 1, 9, 4).
// The opaque picture adds (5, 5) by its own white key, not by alpha. An empty list gives emptyBox,
// and multiTrimVector returns one box per picture in input order.
void ImageTrimTest::multiTrimJoinsEachPicturesOwnContent()
{
    const QRect rect(0, 0, 12, 6);
    const auto left = transparentWith(12, 6, {{2, 1}, {3, 4}});
    const auto right = transparentWith(12, 6, {{6, 2}, {9, 3}});
    // An opaque picture decides by its own key: white background, red mark at (5, 5).
    const auto opaque = makeImage(12, 6, Type::RGBA_U8, [](int x, int y) { return x == 5 && y == 5 ? red : white; });

    COMPARE_BOX(Image::multiTrim(rect, {left, right}), box(2, 1, 9, 4));
    COMPARE_BOX(Image::multiTrim(rect, {left, right, opaque}), box(2, 1, 9, 5));
    COMPARE_BOX(Image::multiTrim(rect, {}), emptyBox);

    const std::vector<Image::Aabb> boxes = Image::multiTrimVector(rect, {right, left, opaque});
    QCOMPARE(boxes.size(), size_t(3));
    COMPARE_BOX(boxes[0], box(6, 2, 9, 3));
    COMPARE_BOX(boxes[1], box(2, 1, 3, 4));
    COMPARE_BOX(boxes[2], box(5, 5, 5, 5));
}

// A zero-width picture counts as blank; a single pixel of alpha 1 makes a picture not blank.
void ImageTrimTest::isBlank_data()
{
    QTest::addColumn<std::shared_ptr<Image>>("image");
    QTest::addColumn<bool>("blank");
    QTest::newRow("no pixel memory") << makeImage(0, 3, Type::RGBA_U8) << true;
    QTest::newRow("opaque") << makeImage(3, 3, Type::RGBA_U8, [](int, int) { return white; }) << false;
    QTest::newRow("opaque rgb") << makeImage(3, 3, Type::RGB_U8) << false;
    QTest::newRow("fully transparent") << transparentWith(3, 3, {}) << true;
    QTest::newRow("one visible pixel") << transparentWith(3, 3, {{2, 2}}, Bytes{0, 0, 0, 1}) << false;
}

void ImageTrimTest::isBlank()
{
    QFETCH(std::shared_ptr<Image>, image);
    QFETCH(bool, blank);
    QCOMPARE(image->isBlank(), blank);
}

// transparentShare is the percent chance that an RGBA pixel gets alpha 0.
void ImageTrimTest::trimAgreesWithThePixelWalks_data()
{
    QTest::addColumn<Type>("type");
    QTest::addColumn<int>("transparentShare"); // in percent, for RGBA_U8
    QTest::newRow("rgba with alpha") << Type::RGBA_U8 << 60;
    QTest::newRow("rgba sparse alpha") << Type::RGBA_U8 << 2;
    QTest::newRow("rgba few visible pixels") << Type::RGBA_U8 << 97;
    QTest::newRow("rgba opaque") << Type::RGBA_U8 << 0;
    QTest::newRow("rgb") << Type::RGB_U8 << 0;
    QTest::newRow("indexed") << Type::INDEXED_U8 << 0;
}

// The trimming loops scan rows from the edges inward and skip what the box
// already covers instead of walking every pixel; on many small random
// pictures and rectangles, alone and joined, they must give the boxes that
// the plain walk gives.
void ImageTrimTest::trimAgreesWithThePixelWalks()
{
    QFETCH(Type, type);
    QFETCH(int, transparentShare);
    // The seed depends only on the row, so a failure repeats with the same pictures.
    QRandomGenerator random(1234 + static_cast<int>(type) + transparentShare);
    std::vector<std::shared_ptr<Image>> pictures;
    for (int round = 0; round < 60; ++round) {
        // bounded(1, 14) excludes 14, so sides run 1 to 13.
        const int width = random.bounded(1, 14);
        const int height = random.bounded(1, 14);
        // A background colour with a scattering of a few others.
        const auto colourAt = [&](int, int) {
            const int roll = random.bounded(100);
            // 70 percent of pixels take shade 200, the rest 0, 50, 100 or 150. Pixels not made
            // transparent get alpha 128 one time in ten and 255 otherwise, so even the share-0
            // rows can hold translucent pixels and take the alpha path.
            const auto shade = static_cast<unsigned char>(roll < 70 ? 200 : 50 * random.bounded(4));
            const auto alpha = static_cast<unsigned char>(random.bounded(100) < transparentShare ? 0
                                                          : random.bounded(10) == 0              ? 128
                                                                                                 : 255);
            return Bytes{shade, static_cast<unsigned char>(shade / 2), 7, alpha};
        };
        std::shared_ptr<Image> picture;
        if (type == Type::INDEXED_U8) {
            // Index 3 about 70 percent of the time, else 0 to 5. Entry e is coloured e % 4, so
            // indices 0 and 4, and 1 and 5, share a colour; trimming must compare colours, not
            // indices.
            picture = makeIndexed(
                width, height,
                [&](int, int) { return static_cast<unsigned char>(random.bounded(100) < 70 ? 3 : random.bounded(6)); },
                [](int entry) {
                    return Bytes{static_cast<unsigned char>(entry % 4), 0, 0, 255};
                });
        } else {
            picture = makeImage(width, height, type, colourAt);
        }
        pictures.push_back(picture);

        for (int r = 0; r < 4; ++r) {
            // x and y run from -3 to one before the far edge, and width and height from 0 to side
            // + 3, so a rectangle may start outside, reach past the picture or be empty.
            const QRect rect(random.bounded(-3, width), random.bounded(-3, height), random.bounded(0, width + 4),
                             random.bounded(0, height + 4));
            const Image::Aabb expected = referenceTrim(*picture, rect);
            const Image::Aabb actual = picture->trim(rect);
            QVERIFY2(same(actual, expected), qPrintable(QStringLiteral("%1x%2 in (%3,%4 %5x%6): %7 != %8")
                                                            .arg(width)
                                                            .arg(height)
                                                            .arg(rect.x())
                                                            .arg(rect.y())
                                                            .arg(rect.width())
                                                            .arg(rect.height())
                                                            .arg(describe(actual), describe(expected))));
            QCOMPARE(picture->getChromaKey(rect), referenceChromaKey(*picture, rect));
            // Joined with the picture before: the second one grows the first one's box.
            if (pictures.size() > 1) {
                // The previous picture's reference box seeds the second referenceTrim, giving the
                // union that multiTrim must return.
                const std::shared_ptr<Image>& previous = pictures[pictures.size() - 2];
                const Image::Aabb joined = referenceTrim(*picture, rect, referenceTrim(*previous, rect));
                COMPARE_BOX(Image::multiTrim(rect, {previous, picture}), joined);
            }
        }
    }

    // Last, all 60 pictures are joined in one call over a shared 8 x 8 rectangle, against the
    // reference boxes folded in the same order.
    const QRect shared(0, 0, 8, 8);
    Image::Aabb expected = emptyBox;
    for (const auto& picture : pictures)
        expected = referenceTrim(*picture, shared, expected);
    COMPARE_BOX(Image::multiTrim(shared, pictures), expected);
}

QTEST_GUILESS_MAIN(ImageTrimTest)
#include "tst_imagetrim.moc"
