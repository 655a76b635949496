// New files put in place together: when one cannot take its place, the ones
// placed before it are undone, so the user keeps exactly the files they had.
#include "formats/filereplacement.h"
#include "formats/replacementset.h"
#include "shared/testutils.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Cellwright;

class TestReplacementSet : public QObject
{
    Q_OBJECT

    static std::shared_ptr<FileReplacement> flushed(const QString& target, const QByteArray& content)
    {
        auto replacement = std::make_shared<FileReplacement>(target);
        if (!replacement->prepare() || !replacement->write(content.constData(), content.size()) ||
            !replacement->flush())
            return nullptr;
        return replacement;
    }

    static QStringList entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

private Q_SLOTS:
    void allOrNothing_data()
    {
        QTest::addColumn<bool>("lastCanBePlaced");
        QTest::newRow("every file placed") << true;
        QTest::newRow("the last one refused") << false;
    }

    void allOrNothing()
    {
        QFETCH(bool, lastCanBePlaced);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString kept = folder.filePath(QStringLiteral("kept.png"));
        const QString fresh = folder.filePath(QStringLiteral("fresh.png"));
        const QString last = folder.filePath(QStringLiteral("last.png"));
        QVERIFY(Test::writeFile(kept, "old kept"));

        ReplacementSet set;
        for (const QString& target : {kept, fresh, last}) {
            const std::shared_ptr<FileReplacement> replacement = flushed(target, "new " + target.toUtf8());
            QVERIFY(replacement);
            set.add(replacement, target);
        }
        // A folder that takes the last name after the files were written
        // makes its rename fail, after the first two were placed.
        if (!lastCanBePlaced) {
            QVERIFY(QDir().mkpath(last + QStringLiteral("/inside")));
        }
        QCOMPARE(set.placeAll(), lastCanBePlaced);

        if (lastCanBePlaced) {
            QCOMPARE(Test::readFile(kept), QByteArray("new ") + kept.toUtf8());
            QCOMPARE(Test::readFile(fresh), QByteArray("new ") + fresh.toUtf8());
            QCOMPARE(Test::readFile(last), QByteArray("new ") + last.toUtf8());
            QCOMPARE(entries(folder.path()), (QStringList{QStringLiteral("fresh.png"), QStringLiteral("kept.png"),
                                                          QStringLiteral("last.png")}));
            return;
        }
        QCOMPARE(set.failedTarget(), last);
        QVERIFY(set.failure().has_value());
        QCOMPARE(Test::readFile(kept), QByteArray("old kept"));
        // What the set made, and its temporary and second names, are gone.
        QCOMPARE(entries(folder.path()), (QStringList{QStringLiteral("kept.png"), QStringLiteral("last.png")}));
    }
};

QTEST_MAIN(TestReplacementSet)
#include "tst_replacementset.moc"
