// Future.onFinished as scripts use it, on real futures and a real engine.
#include "app/cellwrightapplication.h"
#include "platform/quickfuture.h"

#include <QFutureInterface>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

class TestQuickFuture : public QObject
{
    Q_OBJECT

    QQmlEngine* mEngine = nullptr;
    QObject* mProbe = nullptr;

    // A script object that records every callback in `calls` and `last`.
    QObject* createProbe()
    {
        QQmlComponent component(mEngine);
        component.setData("import QtQml 2.15\n"
                          "import QuickFuture 1.0\n"
                          "QtObject {\n"
                          "  property int calls: 0\n"
                          "  property var last\n"
                          "  property bool wasArray: false\n"
                          "  function watch(future) {\n"
                          "    Future.onFinished(future, function(result) {\n"
                          "      calls += 1; last = result; wasArray = Array.isArray(result) })\n"
                          "  }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/probe.qml")));
        QObject* probe = component.create();
        if (!probe)
            qWarning() << component.errors();
        return probe;
    }

    void watch(const QFuture<QList<QVariant>>& future)
    {
        QMetaObject::invokeMethod(mProbe, "watch", Q_ARG(QVariant, QVariant::fromValue(future)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        Cellwright::CellwrightApplication::registerTypes();
        mEngine = new QQmlEngine(this);
    }

    void init()
    {
        mProbe = createProbe();
        QVERIFY(mProbe);
    }

    void cleanup() { delete mProbe; }

    void callsBackOnceWithAnArrayWhenFinished()
    {
        QFutureInterface<QList<QVariant>> work;
        work.reportStarted();
        watch(work.future());
        QTest::qWait(20);
        QCOMPARE(mProbe->property("calls").toInt(), 0);

        work.reportResult(QList<QVariant>{QStringLiteral("file:///a.png"), QStringLiteral("file:///b.png")});
        work.reportFinished();
        QTRY_COMPARE(mProbe->property("calls").toInt(), 1);
        QVERIFY(mProbe->property("wasArray").toBool());
        QCOMPARE(mProbe->property("last").toStringList(),
                 (QStringList{QStringLiteral("file:///a.png"), QStringLiteral("file:///b.png")}));
        QTest::qWait(20);
        QCOMPARE(mProbe->property("calls").toInt(), 1);
    }

    void callsBackAtOnceWhenAlreadyFinished()
    {
        QFutureInterface<QList<QVariant>> work;
        work.reportStarted();
        work.reportResult(QList<QVariant>{1, 2, 3});
        work.reportFinished();
        watch(work.future());
        QCOMPARE(mProbe->property("calls").toInt(), 1); // synchronously
        QCOMPARE(mProbe->property("last").toList().size(), 3);
    }

    void finishedWithoutResultGivesAnEmptyArray()
    {
        QFutureInterface<QList<QVariant>> work;
        work.reportStarted();
        watch(work.future());
        work.reportFinished();
        QTRY_COMPARE(mProbe->property("calls").toInt(), 1);
        QVERIFY(mProbe->property("wasArray").toBool());
        QCOMPARE(mProbe->property("last").toList().size(), 0);
    }

    void cancelledFuturesNeverCallBack_data()
    {
        QTest::addColumn<bool>("cancelBeforeWatching");
        QTest::newRow("cancelled while watched") << false;
        QTest::newRow("cancelled before") << true;
    }

    void cancelledFuturesNeverCallBack()
    {
        QFETCH(bool, cancelBeforeWatching);
        QFutureInterface<QList<QVariant>> work;
        work.reportStarted();
        if (cancelBeforeWatching) {
            work.cancel();
            work.reportFinished();
        }
        watch(work.future());
        if (!cancelBeforeWatching) {
            work.cancel();
            work.reportFinished();
        }
        QTest::qWait(50);
        QCOMPARE(mProbe->property("calls").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestQuickFuture)
#include "tst_quickfuture.moc"
