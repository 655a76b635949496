// Frames pasted from the clipboard: only records that look like the grid's
// own frames come through, as rect and size values; everything else is
// counted. And the folder a double click may open.
#include "fuzz/pastedframecheck.h"
#include "services/cw.h"
#include "shared/testutils.h"

#include <QDir>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

using Cellwright::V1::CW;

namespace {

// A rectangle as four JSON numbers, the shape the paste reads; each one is stored as a double.
QJsonObject rect(double x, double y, double width, double height)
{
    return {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

// A frame record as Copy writes it; rectangles in the script engine's form.
QJsonObject copiedFrame(const QString& source = QStringLiteral("file:///tmp/frames/walk.png"))
{
    // The edges agree with x and width (0 + 16 = 16) and with y and height, as they do in a rect
    // value the script engine writes out.
    QJsonObject frame = rect(0, 0, 16, 16);
    frame.insert("left", 0);
    frame.insert("right", 16);
    frame.insert("top", 0);
    frame.insert("bottom", 16);
    return {
        {"name", "Green"},
        {"colorCode", "green"},
        {"imageFrame", source},
        {"objID", 3},
        {"frameRect", frame},
        {"imageSize", QJsonObject{{"width", 16}, {"height", 16}}},
        {"imageSheetClippingRect", frame},
        {"imageClippingRect", rect(0, 0, 0, 0)},
        {"imageTrimRect", rect(2, 3, 10, 12)},
    };
}

// `json` (one JSON value) as a value, or undefined for "-", which removes the field.
QJsonValue jsonValue(const QString& json)
{
    // A lone "-" is not valid JSON, so it cannot clash with a value that a row means literally.
    if (json == QLatin1String("-"))
        return QJsonValue(QJsonValue::Undefined);
    // The brackets let a bare scalar such as 5, null or a quoted string parse as the first
    // element. Text that fails to parse gives an empty array, and at(0) then yields Undefined,
    // which removes the field just as "-" does.
    return QJsonDocument::fromJson(("[" + json + "]").toUtf8()).array().at(0);
}

// The copied frame with `field` (a key, or key.key) set to `json`.
QJsonObject changedFrame(const QString& field, const QString& json)
{
    QJsonObject frame = copiedFrame();
    const QJsonValue value = jsonValue(json);
    // For "frameRect.width" the key is "frameRect" and inner is "width"; for a plain "name" inner
    // comes out empty.
    const QString key = field.section('.', 0, 0);
    const QString inner = field.section('.', 1);
    if (inner.isEmpty()) {
        if (value.isUndefined())
            frame.remove(key);
        else
            frame.insert(key, value);
        return frame;
    }
    // value() hands back a copy, so the inner object is changed and then inserted again; a key
    // that holds no object starts from an empty one.
    QJsonObject part = frame.value(key).toObject();
    if (value.isUndefined())
        part.remove(inner);
    else
        part.insert(inner, value);
    frame.insert(key, part);
    return frame;
}

QString text(const QJsonArray& records)
{
    return QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
}

} // namespace

// paste passes only the text; framesPastTheMostAreLeftOut calls framesFromClipboardText with an
// explicit most instead.
class TestFramePaste : public QObject
{
    Q_OBJECT

    QVariantMap paste(const QString& clipboard) { return CW::getInstance()->framesFromClipboardText(clipboard); }

private Q_SLOTS:
    void records_data()
    {
        // Each row changes one field of the copied frame. An accepted record comes back as one
        // frame; a refused one is counted as one skipped.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("json"); // "-" removes the field
        QTest::addColumn<bool>("accepted");

        QTest::newRow("as Copy writes it") << "name" << "\"Green\"" << true;
        QTest::newRow("rectangle without its edges") << "frameRect" << "{\"x\":1,\"y\":2,\"width\":3,\"height\":4}"
                                                     << true;
        // 65535 is the largest coordinate a frame may have.
        QTest::newRow("largest canvas") << "frameRect.width" << "65535" << true;
        QTest::newRow("fractions") << "imageTrimRect.x" << "0.5" << true;
        // A width and height of -1 are accepted only in addRect, where they stand for the whole
        // picture; the same -1 in frameRect, and -2 in addRect, are refused.
        QTest::newRow("whole-picture add rectangle")
            << "addRect" << "{\"x\":0,\"y\":0,\"width\":-1,\"height\":-1}" << true;
        // The id must fit a signed 32-bit int: -2147483648 passes and 2147483648 does not.
        QTest::newRow("lowest id") << "objID" << "-2147483648" << true;
        // A percent-encoded space is accepted; the source is still a local file URL.
        QTest::newRow("space in the file name") << "imageFrame" << "\"file:///tmp/my%20frames/a.png\"" << true;

        // Sources that are not local files.
        QTest::newRow("http") << "imageFrame" << "\"http://example.com/a.png\"" << false;
        QTest::newRow("smb") << "imageFrame" << "\"smb://server/share/a.png\"" << false;
        QTest::newRow("javascript") << "imageFrame" << "\"javascript:alert(1)\"" << false;
        // Only an empty host is accepted: a named server, and even localhost, are refused.
        QTest::newRow("file on another host") << "imageFrame" << "\"file://server/share/a.png\"" << false;
        QTest::newRow("file at localhost") << "imageFrame" << "\"file://localhost/tmp/a.png\"" << false;
        QTest::newRow("network share behind four slashes")
            << "imageFrame" << "\"file:////server/share/a.png\"" << false;
        // The source has to be an absolute file URL, not a relative one and not a bare path.
        QTest::newRow("relative file URL") << "imageFrame" << "\"file:frames/a.png\"" << false;
        QTest::newRow("relative path") << "imageFrame" << "\"frames/a.png\"" << false;
        QTest::newRow("plain absolute path") << "imageFrame" << "\"/tmp/frames/a.png\"" << false;
        // A trailing slash names a folder, not a picture, so the record is refused.
        QTest::newRow("folder") << "imageFrame" << "\"file:///tmp/frames/\"" << false;
        QTest::newRow("query") << "imageFrame" << "\"file:///tmp/a.png?x=1\"" << false;
        QTest::newRow("NUL in the path") << "imageFrame" << "\"file:///tmp/a%00.png\"" << false;
        QTest::newRow("empty source") << "imageFrame" << "\"\"" << false;
        QTest::newRow("source that is a number") << "imageFrame" << "7" << false;

        // Geometry outside any picture.
        QTest::newRow("huge width") << "frameRect.width" << "1e308" << false;
        // 65536 is one past the largest canvas. The 1e308 above is a finite double but far past
        // it, and both records are refused rather than clamped.
        QTest::newRow("past the largest canvas") << "imageSheetClippingRect.height" << "65536" << false;
        QTest::newRow("negative position") << "imageTrimRect.x" << "-5" << false;
        QTest::newRow("whole picture outside addRect") << "frameRect.width" << "-1" << false;
        QTest::newRow("add rectangle below -1") << "addRect" << "{\"x\":0,\"y\":0,\"width\":-2,\"height\":4}"
                                                << false;
        // An edge far out of range still passes. The rect value that comes back is built from x,
        // y, width and height, as the script test's right of 31 (1 + 30) shows even where the
        // copied map had no edges.
        QTest::newRow("huge edge") << "frameRect.right" << "1e308" << true;
        QTest::newRow("huge size") << "imageSize.height" << "1e308" << false;
        QTest::newRow("negative size") << "imageSize.width" << "-16" << false;

        // Wrong types and missing or unknown parts.
        QTest::newRow("width as text") << "frameRect.width" << "\"16\"" << false;
        // Types are strict: a number written as text, null, a list in place of a rectangle, or an
        // id with a fraction is refused rather than converted.
        QTest::newRow("width null") << "imageClippingRect.width" << "null" << false;
        QTest::newRow("rectangle as a list") << "imageTrimRect" << "[0,0,4,4]" << false;
        QTest::newRow("size as text") << "imageSize" << "\"16x16\"" << false;
        QTest::newRow("id with a fraction") << "objID" << "3.5" << false;
        QTest::newRow("id as text") << "objID" << "\"3\"" << false;
        QTest::newRow("id past 32 bits") << "objID" << "2147483648" << false;
        QTest::newRow("name as a number") << "name" << "5" << false;
        QTest::newRow("colour code null") << "colorCode" << "null" << false;
        // Only known keys are allowed, at the top level and inside rectangles and sizes alike.
        QTest::newRow("unknown field") << "script" << "\"Qt.quit()\"" << false;
        QTest::newRow("unknown rectangle key") << "frameRect.z" << "1" << false;
        QTest::newRow("unknown size key") << "imageSize.depth" << "1" << false;
        QTest::newRow("rectangle without height") << "frameRect.height" << "-" << false;
        // How long the frame shows: whole milliseconds a movie can keep, or no key at all.
        QTest::newRow("duration") << "duration" << "80" << true;
        QTest::newRow("longest duration") << "duration" << "65535" << true;
        QTest::newRow("duration past the longest") << "duration" << "65536" << false;
        QTest::newRow("huge duration") << "duration" << "1e308" << false;
        QTest::newRow("negative duration") << "duration" << "-80" << false;
        // A duration must be a whole number from 1 to 65535, so 0 is refused as well as anything
        // past the top.
        QTest::newRow("duration 0") << "duration" << "0" << false;
        QTest::newRow("duration with a fraction") << "duration" << "80.5" << false;
        QTest::newRow("duration as text") << "duration" << "\"80\"" << false;
        QTest::newRow("duration null") << "duration" << "null" << false;
        // Removing any one of these nine keys refuses the record; addRect and duration, which the
        // copied frame lacks, are optional.
        for (const char* field : {"name", "colorCode", "imageFrame", "objID", "frameRect", "imageSize",
                                  "imageSheetClippingRect", "imageClippingRect", "imageTrimRect"})
            QTest::newRow(qPrintable(QStringLiteral("without ") + field)) << field << "-" << false;
    }

    void records()
    {
        QFETCH(QString, field);
        QFETCH(QString, json);
        QFETCH(bool, accepted);
        const QVariantMap result = paste(text({changedFrame(field, json)}));
        // valid stays true even for a refused record: the text was still a list, and a bad record
        // only moves from frames to skipped.
        QCOMPARE(result.value("valid").toBool(), true);
        QCOMPARE(result.value("frames").toList().size(), accepted ? 1 : 0);
        QCOMPARE(result.value("skipped").toInt(), accepted ? 0 : 1);
        if (!accepted)
            return;
        const QVariantMap frame = result.value("frames").toList().first().toMap();
        // Rectangles come back as QRectF and the size as QSizeF rather than as maps, while the
        // source stays a QString rather than a QUrl.
        for (const char* key : {"frameRect", "imageSheetClippingRect", "imageClippingRect", "imageTrimRect"})
            QCOMPARE(frame.value(key).userType(), int(QMetaType::QRectF));
        QCOMPARE(frame.value("imageSize").userType(), int(QMetaType::QSizeF));
        QCOMPARE(frame.value("imageFrame").userType(), int(QMetaType::QString));
    }

    void valuesComeThroughAsTheyWere()
    {
        // "%25" is an encoded percent sign; the check further down shows it comes back still
        // encoded, not turned into "%".
        QJsonObject withAddRect = copiedFrame(QStringLiteral("file:///tmp/100%25/a.png"));
        withAddRect.insert("addRect", rect(4, 5, -1, 7));
        // Of the six entries, the number, the string, the empty list and the null are not frame
        // records and make up the four skipped; both objects pass, in their order.
        const QVariantMap result =
            paste(text({copiedFrame(), QJsonValue(5), QJsonValue("frame"), QJsonArray(), withAddRect, QJsonValue()}));
        QCOMPARE(result.value("skipped").toInt(), 4);
        const QVariantList frames = result.value("frames").toList();
        QCOMPARE(frames.size(), 2);
        const QVariantMap first = frames.at(0).toMap();
        QCOMPARE(first.value("name").toString(), QStringLiteral("Green"));
        QCOMPARE(first.value("colorCode").toString(), QStringLiteral("green"));
        QCOMPARE(first.value("imageFrame").toString(), QStringLiteral("file:///tmp/frames/walk.png"));
        QCOMPARE(first.value("objID").toInt(), 3);
        QCOMPARE(first.value("frameRect").toRectF(), QRectF(0, 0, 16, 16));
        QCOMPARE(first.value("imageSize").toSizeF(), QSizeF(16, 16));
        QCOMPARE(first.value("imageTrimRect").toRectF(), QRectF(2, 3, 10, 12));
        QVERIFY(!first.contains("addRect"));
        const QVariantMap second = frames.at(1).toMap();
        QCOMPARE(second.value("imageFrame").toString(), QStringLiteral("file:///tmp/100%25/a.png"));
        // The -1 width survives in the QRectF and is not normalized.
        QCOMPARE(second.value("addRect").toRectF(), QRectF(4, 5, -1, 7));
    }

    // Copy writes a frame's duration, and only when it has one; pasting,
    // here or in another running program, gives it back.
    void durationsGoThroughTheClipboard()
    {
        // Starts from a pasted frame, so its rectangles and size are the QRectF and QSizeF values
        // the grid holds.
        QVariantMap timed = paste(text({copiedFrame()})).value("frames").toList().first().toMap();
        const QVariantMap plain = timed;
        timed.insert("duration", 80);
        const QString copied = CW::getInstance()->framesToClipboardText({timed, plain});
        // Exactly one compact "duration":80 appears: the timed frame writes it, the plain one
        // writes none, and the match shows the text has no space after the colon.
        QCOMPARE(copied.count(QStringLiteral("\"duration\":80")), 1);
        const QVariantList pasted = paste(copied).value("frames").toList();
        QCOMPARE(pasted.size(), 2);
        QCOMPARE(pasted.at(0).toMap().value("duration").toInt(), 80);
        QVERIFY(!pasted.at(1).toMap().contains("duration"));
    }

    void textThatIsNoListPastesNothing_data()
    {
        // Unlike a refused record, text that is not a list of records sets valid to false and
        // counts nothing as skipped.
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("empty") << "";
        QTest::newRow("prose") << "three frames, please";
        QTest::newRow("object") << "{\"name\":\"Green\"}";
        QTest::newRow("number") << "42";
        QTest::newRow("cut short") << "[{\"name\":";
        // 1e999 overflows a double, so the whole text is refused, not just one record.
        QTest::newRow("too large a number") << "[1e999]";
        // Lists Copy never writes, which Qt's parser would leak memory on.
        QTest::newRow("key given twice") << "[{\"imageFrame\":[1],\"imageFrame\":\"file:///a.png\"}]";
        QTest::newRow("key given twice, spelled apart") << "[{\"name\":{},\"n\\u0061me\":\"Green\"}]";
        // Six hundred nested lists; the whole text is refused.
        QTest::newRow("lists nested too deep") << QString(600, '[') + QString(600, ']');
    }

    void textThatIsNoListPastesNothing()
    {
        QFETCH(QString, clipboard);
        const QVariantMap result = paste(clipboard);
        QCOMPARE(result.value("valid").toBool(), false);
        QCOMPARE(result.value("frames").toList().size(), 0);
        QCOMPARE(result.value("skipped").toInt(), 0);
    }

    // The clipboard text the grid's Copy makes, read back by a script:
    // rectangles and sizes arrive as values again, whether Copy was handed
    // rect values or maps of their numbers; text made by JSON.stringify (as
    // earlier versions copied) still pastes.
    void scriptsCopyAndPasteRealValues_data()
    {
        QTest::addColumn<QString>("copy");
        // copy is the script expression that turns the list into clipboard text; rects is the
        // template each rectangle is written with.
        QTest::addColumn<QString>("rects");
        QTest::newRow("rect values") << "CW.framesToClipboardText(copied)"
                                     << "Qt.rect(%1, %2, %3, %4)";
        QTest::newRow("maps of numbers") << "CW.framesToClipboardText(copied)"
                                         << "({x: %1, y: %2, width: %3, height: %4})";
        QTest::newRow("earlier versions' text") << "JSON.stringify(copied)" << "Qt.rect(%1, %2, %3, %4)";
    }
    void scriptsCopyAndPasteRealValues()
    {
        QFETCH(QString, copy);
        QFETCH(QString, rects);
        // Fills %1 to %4 of the template, e.g. r(1, 2, 30, 40) gives Qt.rect(1, 2, 30, 40) in the
        // first row.
        const auto r = [&](int x, int y, int width, int height) { return rects.arg(x).arg(y).arg(width).arg(height); };
        QQmlEngine engine;
        // Without C++ ownership, the engine would take an unparented object handed to newQObject
        // as its own and could delete the singleton when it collects garbage or is destroyed.
        QQmlEngine::setObjectOwnership(CW::getInstance(), QQmlEngine::CppOwnership);
        engine.globalObject().setProperty("CW", engine.newQObject(CW::getInstance()));
        const QJSValue outcome = engine.evaluate(
            "(function() {"
            "  const copied = [{ name: 'Green', colorCode: 'green', imageFrame: 'file:///tmp/walk.png', objID: 9,"
            "    frameRect: " + r(1, 2, 30, 40) + ", imageSize: Qt.size(64, 48),"
            "    imageSheetClippingRect: " + r(1, 2, 30, 40) + ", imageClippingRect: " + r(0, 0, 0, 0) + ","
            "    imageTrimRect: " + r(0, 0, 30, 40) + ", addRect: " + r(1, 2, -1, -1) + " }];"
            "  const pasted = CW.framesFromClipboardText(" + copy + ");"
            "  const frame = pasted.frames[0];"
            "  return [pasted.valid, pasted.skipped, pasted.frames.length, frame.frameRect.y + frame.frameRect.width,"
            "          frame.imageSize.height, frame.addRect.width, frame.frameRect.right].join(',');"
            "})()");
        QVERIFY2(!outcome.isError(), qPrintable(outcome.toString()));
        // valid, 0 skipped, one frame. y + width is 2 + 30 = 32, so the values add as numbers, and
        // height is 48. addRect keeps its width of -1. right is 31 (1 + 30), which exists only
        // because frameRect came back as a rect value, since the maps of numbers have no right.
        QCOMPARE(outcome.toString(), QStringLiteral("true,0,1,32,48,-1,31"));
    }

    // Past a handful of keys the check for a repeated one works another way.
    void manyKeysInOneRecord_data()
    {
        QTest::addColumn<int>("repeated"); // the key that comes again at the end; -1: none
        QTest::addColumn<bool>("valid");
        QTest::newRow("thirty keys") << -1 << true;
        QTest::newRow("an early key again") << 3 << false;
        QTest::newRow("a late key again") << 25 << false;
    }

    void manyKeysInOneRecord()
    {
        QFETCH(int, repeated);
        QFETCH(bool, valid);
        // Thirty keys, key0 to key29, each holding a list, then one more. Ending with "last" gives
        // a record of unknown keys: valid text with one skipped record. Repeating key3 or key25
        // makes the whole text invalid, with nothing skipped.
        QString record = QStringLiteral("{");
        for (int i = 0; i < 30; ++i)
            record += QStringLiteral("\"key%1\":[%1],").arg(i);
        record += repeated >= 0 ? QStringLiteral("\"key%1\":1}").arg(repeated) : QStringLiteral("\"last\":1}");
        const QVariantMap result = paste(QLatin1Char('[') + record + QLatin1Char(']'));
        QCOMPARE(result.value("valid").toBool(), valid);
        QCOMPARE(result.value("skipped").toInt(), valid ? 1 : 0);
    }

    void manyRecordsAtOnce()
    {
        QJsonArray records;
        // Every fourth record (i % 4 == 3) has an out-of-range width, so 20000 / 4 = 5000 are
        // skipped and 15000 are frames.
        for (int i = 0; i < 20000; ++i)
            records.append(i % 4 == 3 ? changedFrame("frameRect.width", "1e308") : copiedFrame());
        const QVariantMap result = paste(text(records));
        QCOMPARE(result.value("frames").toList().size(), 15000);
        QCOMPARE(result.value("skipped").toInt(), 5000);
    }

    // Past the frames asked for, records are counted, not read: a paste into
    // a nearly full document costs what fits.
    void framesPastTheMostAreLeftOut_data()
    {
        QTest::addColumn<int>("most");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("leftOut");
        // Records: frame, not a frame, frame, frame, not a frame, frame.
        QTest::newRow("all of them") << 10 << 4 << 2 << 0;
        QTest::newRow("exactly all frames") << 4 << 4 << 2 << 0;
        // With most 3, the frames in records 0, 2 and 3 are read and record 1 is skipped; records
        // 4 and 5 are only counted as left out. With most 4, the fourth frame is the last record,
        // so nothing is left out.
        QTest::newRow("three frames") << 3 << 3 << 1 << 2;
        QTest::newRow("two frames") << 2 << 2 << 1 << 3;
        // A limit of 0 reads nothing: all six records are left out and none counts as skipped.
        QTest::newRow("none") << 0 << 0 << 0 << 6;
    }

    void framesPastTheMostAreLeftOut()
    {
        QFETCH(int, most);
        QFETCH(int, frames);
        QFETCH(int, skipped);
        QFETCH(int, leftOut);
        QJsonArray records;
        for (int i = 0; i < 6; ++i)
            records.append(i == 1 || i == 4 ? changedFrame("frameRect.width", "-5") : copiedFrame());
        const QVariantMap result = CW::getInstance()->framesFromClipboardText(text(records), most);
        QCOMPARE(result.value("valid").toBool(), true);
        QCOMPARE(result.value("frames").toList().size(), frames);
        QCOMPARE(result.value("skipped").toInt(), skipped);
        QCOMPARE(result.value("leftOut").toInt(), leftOut);
    }

    // Clipboard texts the paste fuzzer found, or that stand for hostile ones.
    void fuzzFinds_data()
    {
        QTest::addColumn<QString>("path");
        // The folder comes from a build-time macro, and every file in it except README.md becomes
        // a row named after that file.
        const QDir finds(QStringLiteral(CELLWRIGHT_PASTE_REGRESSIONS));
        const QStringList names = finds.entryList(QDir::Files, QDir::Name);
        for (const QString& name : names)
            if (name != QLatin1String("README.md"))
                QTest::newRow(qPrintable(name)) << finds.filePath(name);
        // names still includes README.md, so while it is present this needs at least one kept text
        // beside it.
        QVERIFY2(names.size() > 1, "no kept clipboard texts found");
    }

    void fuzzFinds()
    {
        QFETCH(QString, path);
        const QByteArray bytes = Cellwright::Test::readFile(path);
        // Each kept text must be non-empty; an empty read fails the row before anything is pasted.
        QVERIFY(!bytes.isEmpty());
        const QVariantMap pasted = paste(QString::fromUtf8(bytes));
        // The fuzz harness's check must return an empty string for this result; any text it
        // returns shows up in the comparison failure.
        QCOMPARE(Cellwright::Fuzz::brokenPastePromise(pasted), QString());
    }

    void folderToOpen_data()
    {
        QTest::addColumn<QString>("source"); // %1 is a scratch folder holding folder/, file.txt and app.desktop
        QTest::addColumn<QString>("folder"); // empty: nothing may be opened
        QTest::newRow("frame in a folder") << "file://%1/folder/walk.png" << "%1/folder";
        QTest::newRow("folder that is gone") << "file://%1/gone/walk.png" << "";
        QTest::newRow("folder that is a file") << "file://%1/file.txt/walk.png" << "";
        QTest::newRow("folder that is a desktop file") << "file://%1/app.desktop/walk.png" << "";
        // A source ending in a slash is a folder itself, so nothing opens.
        QTest::newRow("source that is a folder") << "file://%1/folder/" << "";
        QTest::newRow("http") << "http://example.com/%1/folder/walk.png" << "";
        QTest::newRow("smb") << "smb://server%1/folder/walk.png" << "";
        QTest::newRow("javascript") << "javascript:open('%1')" << "";
        QTest::newRow("file on another host") << "file://server%1/folder/walk.png" << "";
        // %1 already starts with "/", so this puts four slashes before an existing folder, and it
        // is refused like a share path.
        QTest::newRow("network share behind four slashes") << "file:///%1/folder/walk.png" << "";
        QTest::newRow("plain path") << "%1/folder/walk.png" << "";
        QTest::newRow("nothing") << "-" << "";
    }

    void folderToOpen()
    {
        QFETCH(QString, source);
        QFETCH(QString, folder);
        QTemporaryDir scratch;
        QVERIFY(QDir(scratch.path()).mkpath("folder"));
        QVERIFY(Cellwright::Test::writeFile(scratch.filePath("file.txt"), "text"));
        // file.txt and app.desktop are plain files, so a frame path that runs through either has
        // no folder to open.
        QVERIFY(Cellwright::Test::writeFile(scratch.filePath("app.desktop"), "[Desktop Entry]\nExec=xterm\n"));
        const QUrl opened =
            CW::getInstance()->folderToOpenForFrame(source == QLatin1String("-") ? QString() : source.arg(scratch.path()));
        QCOMPARE(opened, folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder.arg(scratch.path())));
    }
};

QTEST_MAIN(TestFramePaste)
#include "tst_framepaste.moc"
