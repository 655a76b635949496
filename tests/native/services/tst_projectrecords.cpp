// The error records of saving and opening projects, which the window and the
// command line both post: one record for each problem, with the English
// plural forms of the bundle ("1 picture", "2 pictures").
#include "core/pluralforms.h"
#include "services/projectrecords.h"

#include <QTest>

using namespace Cellwright;

// The tests build answer maps by hand in the shape ProjectRecords reads: path, error, leftOutside
// as maps of name and reason, and missing as a list of paths.
class TestProjectRecords : public QObject
{
    Q_OBJECT

    static QVariantMap answer(const QString& error, const QVariantList& leftOutside = {},
                              const QStringList& missing = {})
    {
        // Every answer uses the same project path, so each expected text names it; an empty error
        // string stands for success.
        return {{QStringLiteral("path"), QStringLiteral("/work/walk.cellwright")},
                {QStringLiteral("error"), error},
                {QStringLiteral("leftOutside"), leftOutside},
                {QStringLiteral("missing"), missing}};
    }

    static QVariantMap picture(const QString& name, const QString& reason)
    {
        return {{QStringLiteral("name"), name}, {QStringLiteral("reason"), reason}};
    }

    // Collects each record's description. As soon as a record has another title, it returns a
    // one-item list naming that title, so a wrong title shows up as a readable mismatch in
    // QCOMPARE.
    static QStringList descriptions(const QVariantList& records, const QString& title)
    {
        QStringList texts;
        for (const QVariant& record : records) {
            if (record.toMap().value(QStringLiteral("title")).toString() != title)
                return {QStringLiteral("a record titled ") + record.toMap().value(QStringLiteral("title")).toString()};
            texts << record.toMap().value(QStringLiteral("description")).toString();
        }
        return texts;
    }

private Q_SLOTS:
    // installPluralForms runs once before all tests, because the expected texts rely on the count
    // choosing between "picture" and "pictures" and between "Its frame" and "Their frames".
    void initTestCase() { installPluralForms(); }

    void afterSave_data()
    {
        QTest::addColumn<QVariantMap>("saved");
        QTest::addColumn<QStringList>("told");
        // A save with no error and nothing left outside produces no records at all.
        QTest::newRow("saved") << answer(QString()) << QStringList{};
        QTest::newRow("not saved") << answer(QStringLiteral("No space left on device"))
                                   << QStringList{"Could not save /work/walk.cellwright: No space left on device"};
        // Each picture left outside appears as name (reason), joined by a comma and space, and the
        // count picks the singular or plural wording throughout the sentence.
        QTest::newRow("one picture outside")
            << answer(QString(), {picture(QStringLiteral("a.png"), QStringLiteral("missing"))})
            << QStringList{"1 picture could not be put inside the project /work/walk.cellwright: a.png (missing). Its "
                           "frame names the file where it is."};
        QTest::newRow("two pictures outside")
            << answer(QString(), {picture(QStringLiteral("a.png"), QStringLiteral("missing")),
                                  picture(QStringLiteral("notes.txt"), QStringLiteral("not a picture"))})
            << QStringList{"2 pictures could not be put inside the project /work/walk.cellwright: a.png (missing), "
                           "notes.txt (not a picture). Their frames name the files where they are."};
        // A failed save tells its failure alone.
        // A name that looks like a place for a text stays as it is.
        QVariantMap percent = answer(QStringLiteral("Permission denied"));
        // %2 is the form QString::arg fills in, so the path must reach the text unexpanded, with
        // "Permission denied" after it and not inside it.
        percent.insert(QStringLiteral("path"), QStringLiteral("/work/100%2 done.cellwright"));
        QTest::newRow("a name with a percent sign")
            << percent << QStringList{"Could not save /work/100%2 done.cellwright: Permission denied"};
        // The pictures left outside are dropped from the text; the failure is the only record.
        QTest::newRow("not saved, with pictures outside")
            << answer(QStringLiteral("Permission denied"), {picture(QStringLiteral("a.png"), QStringLiteral("missing"))})
            << QStringList{"Could not save /work/walk.cellwright: Permission denied"};
    }

    void afterSave()
    {
        QFETCH(QVariantMap, saved);
        QFETCH(QStringList, told);
        // Every record from afterSave must carry the title Save Project.
        QCOMPARE(descriptions(ProjectRecords::afterSave(saved), QStringLiteral("Save Project")), told);
    }

    void afterOpen_data()
    {
        QTest::addColumn<QVariantMap>("opened");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("told");
        // With nothing missing, picturesMissing returns an empty map, which the test treats as no
        // record.
        QTest::newRow("every picture found") << answer(QString()) << QString() << QString();
        // The missing paths follow the sentence, one per line after a newline.
        QTest::newRow("one missing") << answer(QString(), {}, {QStringLiteral("/work/a.png")}) << QString()
                                     << "1 picture of /work/walk.cellwright could not be found or read; its frame is "
                                        "kept and shows where the picture was:\n/work/a.png";
        // A non-empty shownName takes the place of the path in the text; an empty one, as in the
        // rows above, falls back to the answer's path.
        QTest::newRow("two missing, named for the user")
            << answer(QString(), {}, {QStringLiteral("/work/a.png"), QStringLiteral("/work/b.png")})
            << QStringLiteral("the restored work")
            << "2 pictures of the restored work could not be found or read; their frames are kept and show where "
               "each picture was:\n/work/a.png\n/work/b.png";
    }

    void afterOpen()
    {
        QFETCH(QVariantMap, opened);
        QFETCH(QString, shownName);
        QFETCH(QString, told);
        const QVariantMap missing = ProjectRecords::picturesMissing(opened, shownName);
        // The record is empty exactly when no text is expected.
        QCOMPARE(missing.isEmpty(), told.isEmpty());
        if (!told.isEmpty())
            QCOMPARE(descriptions({missing}, QStringLiteral("Open Project")), QStringList{told});
        // openFailed is checked on every row with the same failed answer, whatever the fetched
        // data; like the missing-pictures record, it is titled Open Project.
        QCOMPARE(descriptions({ProjectRecords::openFailed(answer(QStringLiteral("It is a folder")))},
                              QStringLiteral("Open Project")),
                 QStringList{"Could not open /work/walk.cellwright: It is a folder"});
    }
};

QTEST_GUILESS_MAIN(TestProjectRecords)
#include "tst_projectrecords.moc"
