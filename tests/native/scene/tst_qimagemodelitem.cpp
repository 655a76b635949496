// The frame item scripts hand to native code: how its URL is made from a path
// or URL text, its value semantics inside QVariant, and its notifying
// properties through the property system.
#include "app/cellwrightapplication.h"
#include "scene/qimagemodelitem.h"
#include "services/cw.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>

using Cellwright::ImageModelv1::QImageModelItem;

class TestQImageModelItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before any other slot, so the application's registered types are in place for the
    // lookups by name and through the property system below.
    void initTestCase() { Cellwright::CellwrightApplication::registerTypes(); }

    void defaultItemIsEmpty()
    {
        const QImageModelItem item;
        QVERIFY(item.imageUrl().isEmpty());
        QCOMPARE(item.frameRect(), QRect());
        QVERIFY(!item.frameRect().isValid());
        // QRect() spans (0, 0) to (-1, -1), so its width and height both come out as 0, not -1.
        QCOMPARE(item.frameRect().width(), 0);
        QCOMPARE(item.frameRect().height(), 0);
        QCOMPARE(item.parent(), nullptr);
    }

    void urlFromPathOrUrlText_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("absolute path") << "/frames/walk.png" << QUrl::fromLocalFile("/frames/walk.png");
        QTest::newRow("path with a space") << "/frames/walk 2.png" << QUrl::fromLocalFile("/frames/walk 2.png");
        QTest::newRow("file URL") << "file:///frames/walk.png" << QUrl("file:///frames/walk.png");
        QTest::newRow("encoded file URL") << "file:///frames/walk%202.png" << QUrl::fromLocalFile("/frames/walk 2.png");
        QTest::newRow("empty") << "" << QUrl();
    }

    // The same input goes through three ways of making an item: the constructor, the static
    // createImageModelItem and the CW service's imageModelItem. Each must give the same URL and
    // rectangle.
    void urlFromPathOrUrlText()
    {
        QFETCH(QString, given);
        QFETCH(QUrl, expected);
        const QRect frame(3, 4, 10, 20);

        const QImageModelItem made(frame, given);
        QCOMPARE(made.imageUrl(), expected);
        QCOMPARE(made.frameRect(), frame);

        const QImageModelItem created = QImageModelItem::createImageModelItem(frame, given);
        QCOMPARE(created.imageUrl(), expected);
        QCOMPARE(created.frameRect(), frame);
        QCOMPARE(created.parent(), nullptr);

        const QImageModelItem fromService = Cellwright::V1::CW::getInstance()->imageModelItem(frame, given);
        QCOMPARE(fromService.imageUrl(), expected);
        QCOMPARE(fromService.frameRect(), frame);
    }

    void travelsInsideVariantsUnderItsFullName()
    {
        const char* name = "Cellwright::ImageModelv1::QImageModelItem";
        QCOMPARE(QMetaType::type(name), qMetaTypeId<QImageModelItem>());

        const QImageModelItem item(QRect(32, 0, 32, 16), QStringLiteral("/frames/sheet.png"));
        const QVariant wrapped = QVariant::fromValue(item);
        // The type name a variant reports must be the full namespaced name, so that
        // QMetaType::type finds the type from that text.
        QCOMPARE(wrapped.typeName(), name);

        QVariant converted = wrapped;
        // Converting a variant to the type it already holds must succeed and keep both fields.
        QVERIFY(converted.convert(QMetaType::type(name)));
        const QImageModelItem back = converted.value<QImageModelItem>();
        QCOMPARE(back.frameRect(), item.frameRect());
        QCOMPARE(back.imageUrl(), item.imageUrl());

        // A variant made by type name alone holds a default item.
        const QVariant byName(QMetaType::type(name), nullptr);
        QCOMPARE(byName.value<QImageModelItem>().frameRect(), QRect());
    }

    void copiesAreNewParentlessObjects()
    {
        QObject owner;
        QImageModelItem original(QRect(1, 2, 3, 4), QStringLiteral("/a.png"), &owner);
        original.setObjectName(QStringLiteral("original"));

        // The copy constructor takes only the frame rectangle and the URL. Parent and objectName
        // stay at their defaults, so copying an owned item never adds a child to the owner.
        QImageModelItem copy(original);
        QCOMPARE(copy.parent(), nullptr);
        QVERIFY(copy.objectName().isEmpty());
        QCOMPARE(copy.frameRect(), original.frameRect());
        QCOMPARE(copy.imageUrl(), original.imageUrl());

        // Moving from the copy keeps the fields and still gives a parentless item. The moved-from
        // copy is not read again.
        QImageModelItem moved(std::move(copy));
        QCOMPARE(moved.parent(), nullptr);
        QCOMPARE(moved.frameRect(), QRect(1, 2, 3, 4));
        QCOMPARE(moved.imageUrl(), QUrl::fromLocalFile("/a.png"));
    }

    void assignmentTakesFieldsAndKeepsIdentity()
    {
        QObject owner;
        QImageModelItem target(QRect(), QString(), &owner);
        target.setObjectName(QStringLiteral("target"));
        const QImageModelItem source(QRect(5, 6, 7, 8), QStringLiteral("/b.png"));

        // Copy assignment replaces frameRect and imageUrl only. The target keeps its owner and
        // objectName, so an item held by a parent stays where it is.
        target = source;
        QCOMPARE(target.parent(), &owner);
        QCOMPARE(target.objectName(), QStringLiteral("target"));
        QCOMPARE(target.frameRect(), QRect(5, 6, 7, 8));
        QCOMPARE(target.imageUrl(), QUrl::fromLocalFile("/b.png"));

        // Assigning from a temporary, the move-assignment path, must keep the identity in the same
        // way.
        target = QImageModelItem(QRect(9, 9, 1, 1), QStringLiteral("/c.png"));
        QCOMPARE(target.parent(), &owner);
        QCOMPARE(target.frameRect(), QRect(9, 9, 1, 1));
        QCOMPARE(target.imageUrl(), QUrl::fromLocalFile("/c.png"));
    }

    // Through the property system, as scripts set them.
    void propertiesNotifyOnlyOnChange_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::newRow("frameRect") << QByteArray("frameRect") << QVariant(QRect(0, 0, 32, 32))
                                   << QVariant(QRect(32, 0, 32, 32));
        QTest::newRow("imageUrl") << QByteArray("imageUrl") << QVariant(QUrl("file:///frames/a.png"))
                                  << QVariant(QUrl("file:///frames/b.png"));
    }

    // Properties are set through QObject::setProperty, as scripts do. The notify signal must fire
    // once for each real change, with the new value as its first argument.
    void propertiesNotifyOnlyOnChange()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);

        QImageModelItem item;
        const QMetaObject* meta = item.metaObject();
        // indexOfProperty gives -1 for an unknown name, and property(-1) gives a null
        // QMetaProperty, so a misspelt row fails at the isReadable check below.
        const QMetaProperty metaProperty = meta->property(meta->indexOfProperty(property.constData()));
        QVERIFY(metaProperty.isReadable() && metaProperty.isWritable() && metaProperty.hasNotifySignal());
        // The spy is built from the notifySignal QMetaMethod, so the same code serves both
        // properties whatever their signals are called.
        QSignalSpy changed(&item, metaProperty.notifySignal());

        QVERIFY(item.setProperty(property.constData(), first));
        QCOMPARE(item.property(property.constData()), first);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().first(), first);

        // Setting the value the property already holds must still succeed, but it must not emit.
        QVERIFY(item.setProperty(property.constData(), first));
        QCOMPARE(changed.count(), 1);

        QVERIFY(item.setProperty(property.constData(), second));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first(), second);
    }
};

QTEST_MAIN(TestQImageModelItem)

#include "tst_qimagemodelitem.moc"
