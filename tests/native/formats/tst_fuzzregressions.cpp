// Replays the inputs the decoder fuzzer found, kept in fuzz/regressions/:
// each is opened and put through the same pixel operations as in the fuzzer.
#include "formats/freeimageconverter.h"
#include "fuzz/pixelworkout.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Cellwright;

class TestFuzzRegressions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replay_data()
    {
        QTest::addColumn<QString>("path");
        const QDir regressions(QStringLiteral(CELLWRIGHT_FUZZ_REGRESSIONS));
        const QStringList names = regressions.entryList(QDir::Files, QDir::Name);
        for (const QString& name : names)
            if (name != QLatin1String("README.md"))
                QTest::newRow(qPrintable(name)) << regressions.filePath(name);
        QVERIFY2(!names.isEmpty(), "no regression inputs found");
    }

    void replay()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        FreeImageConverter converter;
        converter.open(QUrl::fromLocalFile(path));
        if (const std::shared_ptr<Image> image = converter.getImage())
            Fuzz::workOut(*image, dir.filePath(QStringLiteral("out.png")));
        QVERIFY(QFileInfo::exists(path)); // reached without a crash
    }
};

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_fuzzregressions.moc"
