// The program's own temporary names, and the clean-up of those that runs
// which crashed left behind: only exact names of dead processes go.
#include "formats/freeimageconverter.h"
#include "image/image.h"
#include "platform/ownedtemporaries.h"
#include "shared/crashleftovers.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

using namespace Cellwright;
using Cellwright::Test::CrashLeftovers;

// Lets CrashLeftovers::Place be a QTest data column, which addColumn and QFETCH require.
Q_DECLARE_METATYPE(CrashLeftovers::Place)

class TestOwnedTemporaries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesCarryTheProcess()
    {
        const qint64 pid = QCoreApplication::applicationPid();
        // Built from the owned template, so the folder's name should decode back to this process's
        // id.
        QTemporaryDir folder(OwnedTemporaries::locationTemplate());
        QVERIFY(folder.isValid());
        // The owned template puts entries directly in the system temporary folder, not in a
        // subfolder of it.
        QCOMPARE(QFileInfo(folder.path()).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QCOMPARE(OwnedTemporaries::ownerOfLocationEntry(QFileInfo(folder.path()).fileName()), pid);
        QTemporaryFile file(OwnedTemporaries::locationTemplate());
        QVERIFY(file.open());
        QCOMPARE(OwnedTemporaries::ownerOfLocationEntry(QFileInfo(file.fileName()).fileName()), pid);
        const QString hidden = OwnedTemporaries::besideTargetName(QStringLiteral("mp4"));
        QVERIFY2(hidden.endsWith(QStringLiteral(".mp4")), qPrintable(hidden));
        QCOMPARE(OwnedTemporaries::ownerOfBesideTargetEntry(hidden), pid);
        // Each parser knows only its own kind of name: a beside-target name gives 0 to the
        // location parser.
        QCOMPARE(OwnedTemporaries::ownerOfLocationEntry(hidden), 0);
        // The running test process is alive, so it must never count as gone.
        QVERIFY(!OwnedTemporaries::processIsGone(pid));
    }

    void cleanUpTakesOnlyDeadLeftovers_data()
    {
        QTest::addColumn<CrashLeftovers::Place>("place");
        QTest::newRow("temporary location") << CrashLeftovers::Place::TemporaryLocation;
        QTest::newRow("beside targets") << CrashLeftovers::Place::BesideTargets;
    }

    // Either kind of clean-up must remove exactly the leftovers of dead processes and keep
    // everything else the fixture planted.
    void cleanUpTakesOnlyDeadLeftovers()
    {
        QFETCH(CrashLeftovers::Place, place);
        QTemporaryDir folder;
        const CrashLeftovers leftovers(folder.path(), place);
        QCOMPARE(leftovers.problem(), QString());
        const QStringList dead = leftovers.deadLeftovers();
        QVERIFY(!dead.isEmpty());

        if (place == CrashLeftovers::Place::TemporaryLocation) {
            const QByteArray systemTemporary = qgetenv("TMPDIR");
            // Points the temporary location at the test folder so the clean-up scans only the
            // planted leftovers; the old value is put back straight after.
            qputenv("TMPDIR", QFile::encodeName(folder.path()));
            const int removed = OwnedTemporaries::removeDeadLeftoversInTemporaryLocation();
            qputenv("TMPDIR", systemTemporary);
            // One removal for each dead leftover the fixture reported.
            QCOMPARE(removed, dead.size());
        } else {
            // Saving into a folder clears it of dead saves' hidden files.
            const QString sheet = folder.filePath(QStringLiteral("sheet.png"));
            Image picture(4, 4, 1, Type::RGBA_U8);
            picture.clear();
            // A cleared 4 x 4 RGBA picture, saved at 32 bits; the save itself runs the
            // beside-target clean-up.
            FreeImageConverter().save(QUrl::fromLocalFile(sheet), picture, 32u);
            // More than 20 bytes shows the save really wrote the sheet.
            QVERIFY(QFileInfo(sheet).size() > 20);
        }
        // Whatever survived must match what the fixture expects to outlive the clean-up.
        QCOMPARE(leftovers.present(), leftovers.keptAfterCleanUp());
        QVERIFY(leftovers.linkedFilesIntact());
    }
};

QTEST_GUILESS_MAIN(TestOwnedTemporaries)
#include "tst_ownedtemporaries.moc"
