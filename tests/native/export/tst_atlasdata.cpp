#include "export/atlasdata.h"
#include "shared/atlasreader.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

using namespace Cellwright;

using Cellwright::Test::AtlasFrame;
using Cellwright::Test::readAtlasFrames;
using Cellwright::Test::shownFrame;

class TestAtlasData : public QObject
{
    Q_OBJECT

private slots:
    void uniqueNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("unique");
        QTest::newRow("distinct") << QStringList{"a.png", "b.png"} << QStringList{"a.png", "b.png"};
        QTest::newRow("repeated") << QStringList{"walk.png", "walk.png", "walk.png"}
                                  << QStringList{"walk.png", "walk-2.png", "walk-3.png"};
        QTest::newRow("a suffix taken already")
            << QStringList{"walk.png", "walk-2.png", "walk.png"} << QStringList{"walk.png", "walk-2.png", "walk-3.png"};
        QTest::newRow("no extension") << QStringList{"frame", "frame"} << QStringList{"frame", "frame-2"};
    }

    void uniqueNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, unique);
        QCOMPARE(AtlasData::uniqueNames(names), unique);
    }

    // Every frame cut out of the sheet with nothing but the data file shows
    // what its cell shows: for a frame that fills its cell and for one drawn
    // smaller, centred in it.
    void framesCutOutWithTheDataAlone_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("hash") << "hash";
        QTest::newRow("array") << "array";
        QTest::newRow("godot") << "godot";
    }

    void framesCutOutWithTheDataAlone()
    {
        QFETCH(QString, layout);
        // Two cells of 20 x 16 side by side: the first filled, the second
        // holding a 10 x 6 picture at (5, 5) in its cell.
        QImage sheetPicture(40, 16, QImage::Format_ARGB32);
        sheetPicture.fill(Qt::transparent);
        QPainter painter(&sheetPicture);
        painter.fillRect(QRect(0, 0, 20, 16), Qt::red);
        painter.fillRect(QRect(0, 0, 4, 4), Qt::yellow);
        painter.fillRect(QRect(25, 5, 10, 6), Qt::blue);
        painter.fillRect(QRect(25, 5, 2, 2), Qt::green);
        painter.end();
        AtlasData::Sheet sheet;
        sheet.pages = {{QStringLiteral("walk.png"), sheetPicture.size()}};
        sheet.framesPerSecond = 12;
        sheet.tagName = QStringLiteral("walk");
        sheet.frames = {{QStringLiteral("a.png"), QRect(0, 0, 20, 16), false, QPoint(0, 0), QSize(20, 16)},
                        {QStringLiteral("a.png"), QRect(25, 5, 10, 6), false, QPoint(5, 5), QSize(20, 16)}};

        QByteArray data;
        if (layout == QLatin1String("godot")) {
            data = AtlasData::godotSpriteFrames(sheet, QStringLiteral("walk.png"));
            const QString text = QString::fromUtf8(data);
            QVERIFY(text.startsWith(QLatin1String("[gd_resource type=\"SpriteFrames\" load_steps=4 format=3]")));
            QVERIFY(text.contains(QLatin1String("[ext_resource type=\"Texture2D\" path=\"walk.png\" id=\"1_sheet\"]")));
            QVERIFY(text.contains(QLatin1String("\"name\": &\"default\",\n\"speed\": 12.0")));
        } else {
            data = layout == QLatin1String("hash") ? AtlasData::hashJson(sheet) : AtlasData::arrayJson(sheet);
            const QJsonObject root = QJsonDocument::fromJson(data).object();
            const QJsonObject meta = root.value(QStringLiteral("meta")).toObject();
            QCOMPARE(meta.value(QStringLiteral("image")).toString(), QStringLiteral("walk.png"));
            QCOMPARE(meta.value(QStringLiteral("format")).toString(), QStringLiteral("RGBA8888"));
            QCOMPARE(meta.value(QStringLiteral("scale")).toString(), QStringLiteral("1"));
            QCOMPARE(meta.value(QStringLiteral("size")).toObject(), (QJsonObject{{"w", 40}, {"h", 16}}));
            QCOMPARE(meta.value(QStringLiteral("frameTags")).toArray().at(0).toObject(),
                     (QJsonObject{{"name", "walk"}, {"from", 0}, {"to", 1}, {"direction", "forward"}}));
            QCOMPARE(root.value(QStringLiteral("animations")).toObject(),
                     (QJsonObject{{"walk", QJsonArray{"a.png", "a-2.png"}}}));
            QList<QJsonObject> frames;
            if (layout == QLatin1String("hash")) {
                const QJsonObject byName = root.value(QStringLiteral("frames")).toObject();
                QCOMPARE(byName.keys(), (QStringList{"a-2.png", "a.png"}));
                frames = {byName.value(QStringLiteral("a.png")).toObject(), byName.value(QStringLiteral("a-2.png")).toObject()};
            } else {
                for (const QJsonValue& frame : root.value(QStringLiteral("frames")).toArray())
                    frames << frame.toObject();
                QCOMPARE(frames.at(1).value(QStringLiteral("filename")).toString(), QStringLiteral("a-2.png"));
            }
            QCOMPARE(frames.size(), 2);
            QCOMPARE(frames.at(0).value(QStringLiteral("trimmed")).toBool(), false);
            QCOMPARE(frames.at(1).value(QStringLiteral("trimmed")).toBool(), true);
            QCOMPARE(frames.at(1).value(QStringLiteral("duration")).toInt(), 83);
            QCOMPARE(frames.at(1).value(QStringLiteral("rotated")).toBool(), false);
        }
        QList<AtlasFrame> read = readAtlasFrames(layout, data);
        // A hash lists its frames by name: "a-2.png" (the second) before "a.png".
        if (layout == QLatin1String("hash"))
            std::swap(read[0], read[1]);
        QList<QImage> cut;
        for (const AtlasFrame& frame : read)
            cut << shownFrame(sheetPicture, frame);
        QCOMPARE(cut.size(), 2);
        QCOMPARE(cut.at(0), sheetPicture.copy(0, 0, 20, 16));
        QCOMPARE(cut.at(1), sheetPicture.copy(20, 0, 20, 16));
    }
};

QTEST_GUILESS_MAIN(TestAtlasData)
#include "tst_atlasdata.moc"
