// The image provider and its decoded-image cache: what each entry point
// delivers for good, missing and undecodable files, the cache's bound and its
// never-refreshed entries, the request delegate, requested sizes, and requests
// from the thread pool.
//
// The cache is shared by the whole process and never cleared, so every test
// uses file names of its own.
#include "image/image.h"
#include "platform/ownedtemporaries.h"
#include "platform/temporaryorigins.h"
#include "scene/imageprovider.h"
#include "scene/objectcache.h"
#include "services/cw.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVector>

#include <atomic>
#include <memory>

using namespace Cellwright;
using Cellwright::V1::CW;

namespace {

// Title the provider puts on its error records; requestErrors keeps only records with this title,
// so errors posted under any other title do not count.
const QString requestErrorTitle = QStringLiteral("Error: Request Image");
// The user's file and the reason, in plain words.
QString requestErrorDescription(const QString& path, const QString& reason)
{
    // The expected description gives the path with native separators, so on Windows a path such as
    // C:/t/a.png appears as C:\t\a.png, followed by the reason.
    return QStringLiteral("Could not show ") + QDir::toNativeSeparators(path) + QStringLiteral(". ") + reason;
}
// Reason expected for a file that exists but does not decode.
const QString notAPicture = QStringLiteral("The file is damaged or is not a picture this program can read.");
// Both sides are below zero, so the request sets no size; the tests expect the whole picture back.
constexpr QSize noRequestedSize(-1, -1);

// Every pixel different, alpha included.
QImage patternPicture(int width, int height)
{
    // ARGB32 stores alpha unpremultiplied, so every channel value set here can be read back
    // exactly. For the largest sizes used (5 wide, 5 tall) the channels stay in range; for
    // example, pixel (4,4) gets alpha 255 - 8*11 = 167 and green 40 + 4*25 = 140.
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgba(20 + x * 30, 40 + y * 25, 200 - x * 7 - y * 5, 255 - (x + y) * 11));
    return picture;
}

QString idOf(const QString& path)
{
    return QUrl::fromLocalFile(path).toString();
}

// The error records posted with the provider's title.
QList<QVariantMap> requestErrors(const QSignalSpy& posted)
{
    QList<QVariantMap> records;
    for (const QList<QVariant>& arguments : posted) {
        // The first signal argument is read as a map; an argument of any other shape gives an
        // empty map, whose title never matches.
        const QVariantMap record = arguments.first().toMap();
        if (record.value(QStringLiteral("title")).toString() == requestErrorTitle)
            records << record;
    }
    return records;
}

bool isTransparentPlaceholder(const QImage& image)
{
    // The placeholder is exactly 8×8 with every alpha zero; a real decoded picture or a left-over
    // converter picture fails one of the two checks.
    if (image.size() != QSize(8, 8))
        return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// What a request of `requested` (sides above 0) makes of `picture`: the
// region anchored at the bottom-left corner, transparent black beyond it.
QImage expectedRegion(const QImage& picture, const QSize& requested)
{
    // For a 4×3 picture and a 2×2 request, shift is 1: region rows 0–1 take picture rows 1–2 in
    // columns 0–1. For a 6×5 request, shift is -2: rows 0–1 and columns 4–5 stay transparent, and
    // rows 2–4 take picture rows 0–2.
    QImage region(requested, QImage::Format_ARGB32);
    // Zero is transparent black, which is the value that pixels beyond the picture must match.
    region.fill(0);
    const int shift = picture.height() - requested.height();
    for (int y = 0; y < requested.height(); ++y)
        for (int x = 0; x < requested.width(); ++x)
            if (x < picture.width() && y + shift >= 0 && y + shift < picture.height())
                region.setPixel(x, y, picture.pixel(x, y + shift));
    return region;
}

} // namespace

// Each test writes its files into the one temporary folder owned by this object. The folder is
// removed when the object is destroyed, after all tests have run.
class TestImageProvider : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString pathOf(const QString& name) const { return dir.filePath(name); }

    // Writes the picture and returns its id.
    QString writePicture(const QString& name, const QImage& picture, const char* format = "PNG")
    {
        const QString path = pathOf(name);
        // A failed save only warns, so the test then fails at a later comparison instead of here.
        if (!picture.save(path, format))
            qWarning() << "could not write" << path;
        return idOf(path);
    }

    // A file with a PNG signature that no decoder can make a picture of.
    QString writeBrokenPng(const QString& name)
    {
        QFile file(pathOf(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qWarning() << "could not write" << file.fileName();
        // The file has the eight signature bytes followed by 64 filler bytes. The explicit length
        // makes the signature exactly as written, and nothing decodable follows it.
        file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\x5a'));
        return idOf(file.fileName());
    }

private Q_SLOTS:
    // Every test writes into dir, so the run stops here if the folder could not be made.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void objectCacheKeepsOneLessThanItsBound()
    {
        // With a bound of 4, at most three entries stay.
        ObjectCache<int, 4> cache;
        // add returns the entry it stored.
        QCOMPARE(cache.add(1, 10)->value, 10);
        cache.add(2, 20);
        cache.add(3, 30);
        QCOMPARE(cache.size(), std::size_t(3));

        // A second entry for key 2: the fourth entry pushes out the oldest, and
        // lookups find the newer duplicate.
        const auto* added = cache.add(2, 21);
        QCOMPARE(added->value, 21);
        QCOMPARE(cache.size(), std::size_t(3));
        QVERIFY(!cache.find(1));
        // The older entry for key 2 still takes a slot: after the eviction the entries are 2, 3
        // and the newer 2, which makes the size 3.
        QCOMPARE(cache.find(2)->value, 21);
        QCOMPARE(cache.find(3)->value, 30);
    }

    void cacheKeepsThe99NewestIds_data()
    {
        QTest::addColumn<bool>("hitFirstAgain");
        QTest::newRow("in order") << false;
        // A hit does not make an entry younger.
        QTest::newRow("first id hit again before the last") << true;
    }

    void cacheKeepsThe99NewestIds()
    {
        QFETCH(bool, hitFirstAgain);
        // The data tag makes each row's file names distinct, for example "in order" becomes
        // in-order, because cached ids from an earlier row would change the count.
        const QString prefix = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        QStringList ids;
        for (int i = 0; i < 100; ++i)
            ids << writePicture(QStringLiteral("bound-%1-%2.png").arg(prefix).arg(i), patternPicture(1, 1));

        ImageProvider provider;
        // 99 requests fill the cache to what it keeps.
        for (int i = 0; i < 99; ++i)
            QVERIFY(provider.requestCWImage(ids[i], nullptr, noRequestedSize));
        if (hitFirstAgain) {
            QVERIFY(provider.isCached(ids[0]));
            // This request is answered from the cache, yet ids[0] is still the first evicted, so
            // entries age by when they were added, not by when they were last used.
            QVERIFY(provider.requestCWImage(ids[0], nullptr, noRequestedSize));
        }
        // The 100th id pushes out the oldest entry.
        QVERIFY(provider.requestCWImage(ids[99], nullptr, noRequestedSize));

        QVERIFY(!provider.isCached(ids[0]));
        QVERIFY(provider.isCached(ids[1]));
        QVERIFY(provider.isCached(ids[99]));
        int cached = 0;
        for (const QString& id : ids)
            cached += provider.isCached(id) ? 1 : 0;
        QCOMPARE(cached, 99);
    }

    // Every instance answers from the one cache, and an entry is never
    // refreshed from the file.
    void aPictureIsDecodedOnce()
    {
        const QImage first = patternPicture(2, 2);
        const QString id = writePicture(QStringLiteral("decoded-once.png"), first);
        // The temporary provider is destroyed at once, but the decoded entry stays in the shared
        // cache.
        QCOMPARE(ImageProvider().CWImageSize(id), QSize(2, 2));

        // The same path and id now hold a 3×3 picture, which the cache must not see.
        writePicture(QStringLiteral("decoded-once.png"), patternPicture(3, 3));
        ImageProvider other;
        QSize size;
        const QImage again = other.requestImage(id, &size, noRequestedSize);
        QCOMPARE(size, QSize(2, 2));
        QCOMPARE(again, first);
        // The same answer comes through the instance returned by getImageProvider.
        QCOMPARE(getImageProvider()->CWImageSize(id), QSize(2, 2));
    }

    void anUndecodableFileIsReportedEveryTimeButDecodedOnce()
    {
        const QString id = writeBrokenPng(QStringLiteral("undecodable.png"));
        ImageProvider provider;
        // The spy is made before the first request so both error records are captured.
        QSignalSpy posted(CW::getInstance(), &CW::postError);

        QVERIFY(isTransparentPlaceholder(provider.requestImage(id, nullptr, noRequestedSize)));
        // The failed decode is still cached, unlike a missing file.
        QVERIFY(provider.isCached(id));

        // Good content now, but the empty result of the first decode answers.
        writePicture(QStringLiteral("undecodable.png"), patternPicture(2, 2));
        QVERIFY(isTransparentPlaceholder(provider.requestImage(id, nullptr, noRequestedSize)));
        // The cached empty result reports the invalid size -1 by -1.
        QCOMPARE(provider.CWImageSize(id), QSize(-1, -1));

        const QList<QVariantMap> errors = requestErrors(posted);
        // One error for each request, including the one answered from the cache.
        QCOMPARE(errors.size(), 2);
        QCOMPARE(errors.first().value(QStringLiteral("description")).toString(),
                 requestErrorDescription(pathOf(QStringLiteral("undecodable.png")), notAPicture));
    }

    void temporaryCopiesAreNamedAsTheUserKnowsThem_data()
    {
        QTest::addColumn<QString>("name");   // in one of the program's temporary folders
        QTest::addColumn<QString>("origin"); // remembered as frame 3 of it; empty: nothing remembered
        QTest::addColumn<bool>("present");   // written as an undecodable file, or missing
        QTest::addColumn<QString>("expected");
        // Reason used for every row whose file is missing.
        const QString gone = QStringLiteral("The program's copy of it is gone; import the file again.");
        // With a remembered origin, the error names the full origin path and frame 3. Without one,
        // the frame number and source name are taken from the -frameNNN file name, so frame004
        // becomes "frame 4 of walk.gif".
        QTest::newRow("remembered frame, gone")
            << "walk.gif-frame003.png"
            << "/home/ann/walk.gif" << false << "Could not show frame 3 of /home/ann/walk.gif. " + gone;
        QTest::newRow("frame of another run, gone")
            << "walk.gif-frame004.png" << QString() << false << "Could not show frame 4 of walk.gif. " + gone;
        QTest::newRow("unknown file, gone") << "fake.png" << QString() << false << "Could not show fake.png. " + gone;
        // A damaged file that is present gives the undecodable reason instead of the missing one.
        QTest::newRow("remembered frame, damaged")
            << "run.webm-frame003.png"
            << "/home/ann/run.webm" << true << "Could not show frame 3 of /home/ann/run.webm. " + notAPicture;
    }

    void temporaryCopiesAreNamedAsTheUserKnowsThem()
    {
        QFETCH(QString, name);
        QFETCH(QString, origin);
        QFETCH(bool, present);
        QFETCH(QString, expected);
        // The folder is made from OwnedTemporaries' template, so it counts as one of the program's
        // temporary folders.
        QTemporaryDir programFolder(OwnedTemporaries::locationTemplate());
        QVERIFY(programFolder.isValid());
        const QString path = programFolder.filePath(name);
        if (!origin.isEmpty())
            TemporaryOrigins::rememberFrame(path, origin, 3);
        if (present) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A PNG signature followed by text, which cannot decode.
            file.write("\x89PNG\r\n\x1a\n not really");
        }
        QSignalSpy posted(CW::getInstance(), &CW::postError);
        ImageProvider provider;
        QVERIFY(isTransparentPlaceholder(provider.requestImage(idOf(path), nullptr, noRequestedSize)));
        const QList<QVariantMap> errors = requestErrors(posted);
        QCOMPARE(errors.size(), 1);
        const QString description = errors.first().value(QStringLiteral("description")).toString();
        QCOMPARE(description, expected);
        // The program's folder path must never reach the user.
        QVERIFY(!description.contains(programFolder.path()));
    }

    void missingFileGivesThePlaceholder_data()
    {
        QTest::addColumn<bool>("throughPixmap");
        QTest::addColumn<QSize>("requestedSize");
        QTest::addColumn<QSize>("expectedSize");
        // -7 is a sentinel that shows whether the provider wrote the size at all.
        const QSize untouched(-7, -7);
        // requestImage leaves the size unwritten for a missing file, even when a size was
        // requested.
        QTest::newRow("requestImage") << false << noRequestedSize << untouched;
        QTest::newRow("requestImage, requested size") << false << QSize(2, 2) << untouched;
        // The pixmap's size goes back to the engine as the picture's size.
        QTest::newRow("requestPixmap") << true << noRequestedSize << QSize(8, 8);
        QTest::newRow("requestPixmap, requested size") << true << QSize(2, 2) << QSize(8, 8);
    }

    void missingFileGivesThePlaceholder()
    {
        QFETCH(bool, throughPixmap);
        QFETCH(QSize, requestedSize);
        QFETCH(QSize, expectedSize);
        // For example "requestImage, requested size" becomes requestImage-requested-size, so each
        // row uses its own missing file.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(',');
        const QString missing = pathOf(QStringLiteral("missing-%1.png").arg(tag));
        const QString id = idOf(missing);

        ImageProvider provider;
        int delegateCalls = 0;
        // The delegate must stay silent, because a failed request is not announced.
        provider.setRequestImageDelegate([&](QVariant) { ++delegateCalls; });
        // The shared converter has a picture of its own; it must not stand in
        // for the missing file.
        QVERIFY(!provider
                     .requestPixmap(writePicture(QStringLiteral("before-%1.png").arg(tag), patternPicture(3, 3)),
                                    nullptr, noRequestedSize)
                     .isNull());

        // The spy starts after the priming request, so only the missing file's error is counted.
        QSignalSpy posted(CW::getInstance(), &CW::postError);
        QSize size(-7, -7);
        QImage delivered;
        if (throughPixmap) {
            delivered = provider.requestPixmap(id, &size, requestedSize).toImage();
        } else {
            delivered = provider.requestImage(id, &size, requestedSize);
            // requestImage's placeholder is an Alpha8 image.
            QCOMPARE(delivered.format(), QImage::Format_Alpha8);
        }
        QVERIFY(isTransparentPlaceholder(delivered));
        QCOMPARE(size, expectedSize);

        // The count includes records of any title, so nothing besides the one error may be posted.
        QCOMPARE(posted.count(), 1);
        const QVariantMap record = posted.first().first().toMap();
        QCOMPARE(record.value(QStringLiteral("title")).toString(), requestErrorTitle);
        QCOMPARE(record.value(QStringLiteral("description")).toString(),
                 requestErrorDescription(missing, QStringLiteral("The file does not exist.")));
        QCOMPARE(delegateCalls, 0);
        // A missing file leaves no cache entry, so a file created later can still be decoded.
        QVERIFY(!provider.isCached(id));
    }

    // The engine's entry opens with the shared converter, which keeps the
    // last good picture when a file gives none: that picture must not be
    // shown for the broken file, whole or as a region.
    void undecodableFileThroughPixmapShowsThePlaceholder_data()
    {
        QTest::addColumn<QSize>("requestedSize");
        QTest::newRow("whole") << noRequestedSize;
        QTest::newRow("requested size") << QSize(2, 2);
    }
    void undecodableFileThroughPixmapShowsThePlaceholder()
    {
        QFETCH(QSize, requestedSize);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        ImageProvider provider;
        QVERIFY(!provider
                     .requestPixmap(writePicture(QStringLiteral("good-before-%1.png").arg(tag), patternPicture(3, 3)),
                                    nullptr, noRequestedSize)
                     .isNull());
        // The broken file is written after priming, so the converter still holds the good 3×3
        // picture.
        const QString broken = writeBrokenPng(QStringLiteral("broken-%1.png").arg(tag));

        QSignalSpy posted(CW::getInstance(), &CW::postError);
        QSize size(-7, -7);
        const QImage delivered = provider.requestPixmap(broken, &size, requestedSize).toImage();
        QVERIFY(isTransparentPlaceholder(delivered));
        // Even for a requested region, the pixmap entry reports the placeholder's 8×8 size.
        QCOMPARE(size, QSize(8, 8));
        QCOMPARE(requestErrors(posted).size(), 1);
    }

    void sizeOfNoFileIsInvalidAndNotCached_data()
    {
        QTest::addColumn<QString>("id");
        // Neither a missing local file, a non-file URL nor an empty id yields a file to measure.
        QTest::newRow("missing file") << idOf(pathOf(QStringLiteral("missing-size.png")));
        QTest::newRow("remote url") << QStringLiteral("http://example.invalid/size.png");
        QTest::newRow("empty id") << QString();
    }

    void sizeOfNoFileIsInvalidAndNotCached()
    {
        QFETCH(QString, id);
        ImageProvider provider;
        QSignalSpy posted(CW::getInstance(), &CW::postError);
        QCOMPARE(provider.CWImageSize(id), QSize(-1, -1));
        QVERIFY(!provider.isCached(id));
        // Asking for a size posts no error, even when there is no file.
        QCOMPARE(posted.count(), 0);
    }

    // Each successful requestImage is announced with its id; the engine's
    // entry and failed requests are not.
    void delegateHearsSuccessfulImageRequests()
    {
        const QString id = writePicture(QStringLiteral("delegate.png"), patternPicture(3, 2));
        ImageProvider provider;
        QVariantList heard;
        provider.setRequestImageDelegate([&](QVariant requested) { heard << requested; });

        QSize size;
        // The engine's entry decodes and caches the picture but does not call the delegate.
        QVERIFY(!provider.requestPixmap(id, &size, noRequestedSize).isNull());
        QCOMPARE(size, QSize(3, 2));
        QVERIFY(provider.isCached(id));
        QVERIFY(heard.isEmpty());

        QVERIFY(!provider.requestImage(id, nullptr, noRequestedSize).isNull());
        QCOMPARE(heard.size(), 1);
        // The delegate receives the id itself, as a QString inside the QVariant.
        QCOMPARE(heard.first().userType(), int(QMetaType::QString));
        QCOMPARE(heard.first().toString(), id);

        // From the cache as well.
        provider.requestImage(id, nullptr, noRequestedSize);
        QCOMPARE(heard.size(), 2);

        int replacementCalls = 0;
        // Setting a delegate replaces the previous one; the earlier lambda is not called again.
        provider.setRequestImageDelegate([&](QVariant) { ++replacementCalls; });
        provider.requestImage(id, nullptr, noRequestedSize);
        QCOMPARE(heard.size(), 2);
        QCOMPARE(replacementCalls, 1);
    }

    void decodedPixelsMatchTheFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("asynchronous");
        QTest::newRow("png with alpha") << "pixels.png" << QByteArray("PNG") << patternPicture(5, 3) << false;
        QTest::newRow("png with alpha, from the pool")
            << "pixels-async.png" << QByteArray("PNG") << patternPicture(5, 3) << true;
        // BMP content is decoded in the decoder process.
        QTest::newRow("opaque bmp, from the pool")
            << "pixels-async.bmp" << QByteArray("BMP") << patternPicture(4, 3).convertToFormat(QImage::Format_RGB32)
            << true;
    }

    void decodedPixelsMatchTheFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, format);
        QFETCH(QImage, picture);
        QFETCH(bool, asynchronous);
        const QString id = writePicture(fileName, picture, format.constData());
        // Comparisons are made in ARGB32 because the delivered format may differ from the file's.
        const QImage expected = picture.convertToFormat(QImage::Format_ARGB32);

        ImageProvider provider;
        QImage delivered;
        if (asynchronous) {
            // The future finishes on a pool thread; waitForFinished blocks until the result is
            // ready.
            QFuture<QImage> future = provider.requestImageAsync(id, noRequestedSize);
            future.waitForFinished();
            delivered = future.result();
            // The asynchronous and synchronous entries must agree pixel for pixel.
            QCOMPARE(delivered, provider.requestImage(id, nullptr, noRequestedSize));
        } else {
            QSize size;
            delivered = provider.requestImage(id, &size, noRequestedSize);
            QCOMPARE(size, picture.size());
        }
        QCOMPARE(delivered.convertToFormat(QImage::Format_ARGB32), expected);
    }

    void requestedSizeTakesTheBottomLeftRegion_data()
    {
        QTest::addColumn<bool>("throughPixmap");
        QTest::addColumn<QSize>("requestedSize");
        QTest::addColumn<QSize>("regionSize");
        QTest::newRow("smaller") << false << QSize(2, 2) << QSize(2, 2);
        QTest::newRow("larger: transparent beyond") << false << QSize(6, 5) << QSize(6, 5);
        // A side left unset keeps the picture's extent.
        QTest::newRow("width only") << false << QSize(2, -1) << QSize(2, 3);
        QTest::newRow("height only") << false << QSize(0, 2) << QSize(4, 2);
        QTest::newRow("smaller, pixmap") << true << QSize(2, 2) << QSize(2, 2);
        QTest::newRow("larger, pixmap") << true << QSize(6, 5) << QSize(6, 5);
    }

    void requestedSizeTakesTheBottomLeftRegion()
    {
        QFETCH(bool, throughPixmap);
        QFETCH(QSize, requestedSize);
        QFETCH(QSize, regionSize);
        const QImage picture = patternPicture(4, 3);
        // The colon in "larger: transparent beyond" is removed along with commas so the tag can be
        // part of a file name.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(',').remove(':');
        const QString id = writePicture(QStringLiteral("region-%1.png").arg(tag), picture);

        ImageProvider provider;
        QSize size(-7, -7);
        // regionSize is used rather than requestedSize, because unset sides are already replaced
        // by the picture's extent.
        QImage expected = expectedRegion(picture, regionSize);
        QImage delivered;
        if (throughPixmap) {
            delivered = provider.requestPixmap(id, &size, requestedSize).toImage();
            // Pixmaps hold premultiplied pixels.
            expected = QPixmap::fromImage(expected).toImage();
        } else {
            delivered = provider.requestImage(id, &size, requestedSize);
        }
        QCOMPARE(delivered.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
        // The engine's entry reports no size for a region.
        QCOMPARE(size, throughPixmap ? QSize(-7, -7) : regionSize);
    }

    // Many ids, each requested several times at once, some of them missing.
    void concurrentRequestsFromThePool()
    {
        ImageProvider provider;
        // Atomic because the delegate runs on pool threads at the same time.
        std::atomic<int> heard{0};
        provider.setRequestImageDelegate([&](QVariant) { ++heard; });

        QStringList ids;
        QVector<QImage> pictures;
        for (int i = 0; i < 40; ++i) {
            // Sizes run from 1 to 5 on each side; for example i = 13 gives 4×2.
            pictures << patternPicture(1 + i % 5, 1 + i / 8);
            ids << writePicture(QStringLiteral("pool-%1.png").arg(i), pictures.last());
        }
        // Two missing ids bring the total to 42.
        ids << idOf(pathOf(QStringLiteral("pool-missing-1.png"))) << idOf(pathOf(QStringLiteral("pool-missing-2.png")));

        QVector<QFuture<QImage>> futures;
        // 200 requests cycle through the 42 ids: ids 0–31 are requested five times and ids 32–41
        // four times. The two missing ids, at 40 and 41, fail 8 times in all, and 192 requests
        // succeed.
        for (int k = 0; k < 200; ++k)
            futures << provider.requestImageAsync(ids[k % ids.size()], noRequestedSize);

        int decoded = 0;
        for (int k = 0; k < futures.size(); ++k) {
            futures[k].waitForFinished();
            const int index = k % ids.size();
            const QImage delivered = futures[k].result();
            if (index < pictures.size()) {
                // patternPicture is already ARGB32, so the file's picture compares directly.
                QCOMPARE(delivered.convertToFormat(QImage::Format_ARGB32), pictures[index]);
                ++decoded;
            } else {
                QCOMPARE(delivered.format(), QImage::Format_Alpha8);
                QVERIFY(isTransparentPlaceholder(delivered));
            }
        }
        // The delegate is called once per successful request, 192 times, and never for the missing
        // ids.
        QCOMPARE(heard.load(), decoded);
    }
};

// Generates main, which runs every private slot of the class as a test.
QTEST_MAIN(TestImageProvider)

#include "tst_imageprovider.moc"
