// What scripts learn about image files through CW: sizes and format names
// through the shared image provider, and local paths.
#include "scene/imageprovider.h"
#include "services/cw.h"
#include "services/qmlutil.h"
#include "shared/testutils.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Cellwright;

// Every picture gets its own name in mDir. The provider's cache is looked up by the URL's string,
// so a name reused across tests would find an earlier cached entry.
class TestImageQueries : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Every query goes to the instance from getInstance(); the QSignalSpy objects below watch that
    // same object.
    V1::CW* cw() const { return V1::CW::getInstance(); }

    // Writes a size-by-format image filled with a colour of alpha 128 and returns its file URL, or
    // an empty URL if saving fails. QImage::save picks the file type from the suffix of name.
    QUrl picture(const QString& name, QImage::Format format, const QSize& size = QSize(6, 4))
    {
        // A new QImage holds uninitialised pixels, so the fill is what makes the saved file the
        // same on every run.
        QImage image(size, format);
        image.fill(QColor(200, 100, 50, 128));
        const QString path = mDir.filePath(name);
        return image.save(path) ? QUrl::fromLocalFile(path) : QUrl();
    }

    // Writes raw content under a picture-like name, for files that claim to be pictures but do not
    // decode; returns an empty URL if writing fails.
    QUrl bytes(const QString& name, const QByteArray& content)
    {
        const QString path = mDir.filePath(name);
        return Test::writeFile(path, content) ? QUrl::fromLocalFile(path) : QUrl();
    }

private Q_SLOTS:
    void filePathFromUrl_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("path");
        // A file URL maps to its local path with the space decoded; a remote URL or an empty URL
        // gives an empty string.
        QTest::newRow("local file") << QUrl("file:///frames/walk 1.png") << "/frames/walk 1.png";
        QTest::newRow("remote") << QUrl("https://example.com/walk.png") << "";
        QTest::newRow("empty") << QUrl() << "";
    }
    void filePathFromUrl()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        // The CW method and QMLUtil must agree on every row.
        QCOMPARE(cw()->filePathFromURL(url), path);
        QCOMPARE(QMLUtil::filePathFromURL(url), path);
    }

    void imageSizeDecodesThroughTheProvider()
    {
        const QUrl url = picture("size.png", QImage::Format_ARGB32, QSize(13, 7));
        QCOMPARE(cw()->imageSize(url), QSize(13, 7));
        // A size query leaves the decoded picture in the provider's cache under the URL's string
        // form; the cached-file test below depends on this.
        QVERIFY(getImageProvider()->isCached(url.toString()));

        // The spy is attached after the good file, so it counts only the two failing queries.
        QSignalSpy errors(cw(), &V1::CW::postError);
        // A missing file and an undecodable one both give QSize(-1, -1), the invalid size.
        QCOMPARE(cw()->imageSize(QUrl::fromLocalFile(mDir.filePath("missing.png"))), QSize(-1, -1));
        QCOMPARE(cw()->imageSize(bytes("text.png", "not a picture")), QSize(-1, -1));
        QCOMPARE(errors.count(), 0); // sizes report nothing; the slice dialog bounds its fields with them
    }

    // A full request: the picture's size, or the placeholder's after a record.
    void testImageSize()
    {
        QCOMPARE(cw()->getTestImageSize(picture("test.png", QImage::Format_ARGB32, QSize(9, 3))), QSize(9, 3));
        QSignalSpy errors(cw(), &V1::CW::postError);
        // Bytes that start with the PNG signature and then break fail to decode. The request falls
        // back to an 8x8 placeholder and posts exactly one error record.
        QCOMPARE(cw()->getTestImageSize(bytes("broken.png", "\x89PNG\r\n\x1a\n broken")), QSize(8, 8));
        QCOMPARE(errors.count(), 1);
        // errors.first() is the argument list of the first emission; its first argument is the
        // record map whose title is compared.
        QCOMPARE(errors.first().first().toMap().value("title").toString(), QStringLiteral("Error: Request Image"));
    }

    void imageFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("expected");
        // Only pictures the provider has handed out have a known format: ARGB32 is named, an
        // opaque RGB32 picture gives an empty string, and an unrequested one gives Unknown.
        QTest::newRow("shown, with alpha") << "alpha.png" << int(QImage::Format_ARGB32) << true << "32-bit ARGB";
        QTest::newRow("shown, opaque") << "opaque.png" << int(QImage::Format_RGB32) << true << "";
        QTest::newRow("never shown") << "unseen.png" << int(QImage::Format_ARGB32) << false << "Unknown";
    }
    void imageFormat()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        QFETCH(bool, shown);
        QFETCH(QString, expected);
        const QUrl url = picture(name, QImage::Format(format));
        if (shown) // the way a frame tile asks for it
            getImageProvider()->requestImage(url.toString(), nullptr, QSize(-1, -1));
        // The unseen file exists on disk yet yields Unknown, so imageFormat answers from what
        // requestImage left behind, not by decoding the file itself.
        QCOMPARE(cw()->imageFormat(url), expected);
    }

    // The cache keeps a picture whose file has since become unreadable, or
    // a named pipe, which is never waited on.
    void imageFormatOfACachedFileQtCannotRead_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("no longer a picture") << false;
        QTest::newRow("a named pipe now") << true;
    }

    void imageFormatOfACachedFileQtCannotRead()
    {
        QFETCH(bool, pipe);
        const QUrl url = picture(pipe ? "piped.png" : "gone.png", QImage::Format_ARGB32);
        // This call caches the picture first; the file is then replaced so that any fresh decode
        // of it would fail.
        QCOMPARE(cw()->imageSize(url), QSize(6, 4));
        if (pipe) {
            QVERIFY(QFile::remove(url.toLocalFile()));
            // The picture file is removed first because mkfifo fails on an existing path; the path
            // is encoded with QFile::encodeName for the C call.
            QVERIFY(::mkfifo(QFile::encodeName(url.toLocalFile()).constData(), 0644) == 0);
        } else {
            QVERIFY(Test::writeFile(url.toLocalFile(), "no longer a picture"));
        }
        // Both rows expect Unknown even though the decoded picture is still in the cache.
        QCOMPARE(cw()->imageFormat(url), QStringLiteral("Unknown"));
    }
};

QTEST_GUILESS_MAIN(TestImageQueries)
#include "tst_imagequeries.moc"
