// The format lists handed to file dialogs, export dialogs and drag-and-drop.
#include "formats/ffmpegconverter.h"
#include "image/image.h"
#include "services/cw.h"

#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Cellwright::V1::CW;

namespace {
// Still-image extensions in the exact order getOpenFileName lists them; the movie extensions
// follow them in the combined lists.
const QStringList stillExtensions{"png", "jpg", "jpeg", "tga", "bmp", "cut", "dds", "exr", "ico", "lbm", "jng", "koala",
                                  "mng", "pcd", "pcx", "pfm", "pict", "psd", "ras", "sgi", "wbmp", "webp", "xbm", "xpm"};
// Movie extensions in order; the converter's full support list must match these exactly.
const QStringList movieExtensions{"gif", "mp4", "apng", "mov", "m4v", "m4a", "avi", "mpg", "mpg2", "mkv", "3gp"};

// Builds the expected filter text by appending "*.ext " for each extension and then ")", so
// {"png","gif"} gives "All Supported Files (*.png *.gif )", always ending in " )".
QString allSupportedText(const QStringList& extensions)
{
    QString text = QStringLiteral("All Supported Files (");
    for (const QString& extension : extensions)
        text += QStringLiteral("*.") + extension + QStringLiteral(" ");
    return text + QStringLiteral(")");
}
} // namespace

class TestCWFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The open map has exactly four keys, listed sorted and spelled as the service spells them,
    // and covers every still and movie extension.
    void openMapListsEveryFormatStillsFirst()
    {
        const QVariantMap open = CW::getInstance()->getOpenFileName();
        QCOMPARE(open.keys(), (QStringList{"bitdepth", "importFileDialogFormatsAllSupported", "importFileFormtsString",
                                           "importFileFormtsStringExt"}));
        QCOMPARE(open.value("importFileFormtsStringExt").toStringList(), stillExtensions + movieExtensions);
        const QStringList names = open.value("importFileFormtsString").toStringList();
        // 24 still extensions plus 11 movie extensions give 35 labels, one per extension and in
        // the same order.
        QCOMPARE(names.size(), 35);
        // A label reads "name ( *.ext )", where the name is either the bare extension, as for png,
        // or a longer description, as for bmp.
        QCOMPARE(names.first(), QStringLiteral("png ( *.png )"));
        QCOMPARE(names.at(4), QStringLiteral("Microsoft bitmap format ( *.bmp )"));
        QCOMPARE(open.value("importFileDialogFormatsAllSupported").toString(),
                 allSupportedText(stillExtensions + movieExtensions));
        QVERIFY(open.value("importFileDialogFormatsAllSupported").toString().endsWith(QStringLiteral(" )")));
    }

    // Depths are strings; a format may offer two, one or none, as xbm does, and movie extensions
    // have entries in the same map.
    void bitDepths_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("depths");
        QTest::newRow("png") << "png" << QStringList{"32", "24"};
        QTest::newRow("jpeg") << "jpeg" << QStringList{"24"};
        QTest::newRow("exr") << "exr" << QStringList{"32"};
        QTest::newRow("xbm") << "xbm" << QStringList{};
        QTest::newRow("gif") << "gif" << QStringList{"32", "24"};
        QTest::newRow("apng") << "apng" << QStringList{"32"};
        QTest::newRow("mp4") << "mp4" << QStringList{"24"};
    }

    void bitDepths()
    {
        QFETCH(QString, extension);
        QFETCH(QStringList, depths);
        const QVariantMap byExtension = CW::getInstance()->getOpenFileName().value("bitdepth").toMap();
        QVERIFY(byExtension.contains(extension));
        QCOMPARE(byExtension.value(extension).toStringList(), depths);
    }

    // Saving stills offers only png, jpeg, tga and bmp, and the save map reuses the all-supported
    // key name from the open map.
    void saveMapHoldsSaveableStillsOnly()
    {
        const QVariantMap save = CW::getInstance()->getSaveFileName();
        QCOMPARE(save.keys(), (QStringList{"bitdepth", "importFileDialogFormatsAllSupported", "saveFileFormtsString",
                                           "saveFileFormtsStringExt"}));
        QCOMPARE(save.value("saveFileFormtsStringExt").toStringList(), (QStringList{"png", "jpeg", "tga", "bmp"}));
        QCOMPARE(save.value("importFileDialogFormatsAllSupported").toString(),
                 QStringLiteral("All Supported Files (*.png *.jpeg *.tga *.bmp )"));
        QCOMPARE(save.value("bitdepth").toMap().value("tga").toStringList(), (QStringList{"32", "24"}));
    }

    // No argument, -1 and 24 all give the six saveable movie formats, while 32 narrows them to gif
    // and apng, in labels as well as extensions.
    void movieMapFollowsTheBitDepth()
    {
        CW* cw = CW::getInstance();
        const QStringList saveable{"gif", "mp4", "apng", "mov", "m4v", "avi"};
        QCOMPARE(cw->getSaveMovieFileNamesFilters().value("saveFileFormtsStringExt").toStringList(), saveable);
        QCOMPARE(cw->getSaveMovieFileNamesFilters(32).value("saveFileFormtsStringExt").toStringList(),
                 (QStringList{"gif", "apng"}));
        QCOMPARE(cw->getSaveMovieFileNamesFilters(-1).value("saveFileFormtsStringExt").toStringList(), saveable);
        QCOMPARE(cw->getSaveMovieFileNamesFilters(24).value("saveFileFormtsStringExt").toStringList(), saveable);
        QCOMPARE(cw->getSaveMovieFileNamesFilters(32).value("saveFileFormtsString").toStringList(),
                 (QStringList{"gif ( *.gif )", "apng ( *.apng )"}));
    }

    // The filter is the all-supported entry followed by the 35 format labels, 36 entries in all.
    void importFilterStartsWithAllSupported()
    {
        const QStringList filter = CW::getInstance()->getImportDialogFilter();
        QCOMPARE(filter.size(), 36);
        QCOMPARE(filter.first(), allSupportedText(stillExtensions + movieExtensions));
        QCOMPARE(filter.mid(1), CW::getInstance()->getOpenFileName().value("importFileFormtsString").toStringList());
    }

    // Extensions are matched without regard to case; paths without an extension, with an unknown
    // one, or with a dot only in a folder name are dropped, the order of the rest is kept, and the
    // space in "my frame.tga" stays unencoded.
    void urlsSupported()
    {
        const QList<QUrl> urls{QUrl::fromLocalFile("/art/HERO.PNG"),     QUrl::fromLocalFile("/art/noextension"),
                               QUrl::fromLocalFile("/art/walk.gif"),     QUrl::fromLocalFile("/art/notes.txt"),
                               QUrl::fromLocalFile("/art.d/plainname"), QUrl::fromLocalFile("/art/clip.Mkv"),
                               QUrl::fromLocalFile("/art/my frame.tga")};
        const QVariantList supported = CW::getInstance()->isURLsSupported(urls);
        QCOMPARE(supported, (QVariantList{QStringLiteral("file:///art/HERO.PNG"), QStringLiteral("file:///art/walk.gif"),
                                          QStringLiteral("file:///art/clip.Mkv"),
                                          QStringLiteral("file:///art/my frame.tga")}));
        // Accepted entries come back as QString texts, not as QUrl values.
        QCOMPARE(supported.first().userType(), int(QMetaType::QString)); // texts, not URL objects
    }

    void movieConverterFormats()
    {
        // getFFMPEGIC returns the same object on every call.
        const auto converter = Cellwright::getFFMPEGIC();
        QCOMPARE(converter, Cellwright::getFFMPEGIC());
        QStringList all, saveable;
        for (const auto& format : converter->supports(true))
            all << format->getExt();
        for (const auto& format : converter->supports(false))
            saveable << format->getExt();
        QCOMPARE(all, movieExtensions);
        QCOMPARE(saveable, (QStringList{"gif", "mp4", "apng", "mov", "m4v", "avi"}));
        // isFileTypeSupported rejects an empty name and still-image extensions, and matches movie
        // extensions without regard to case.
        QVERIFY(!Cellwright::FFmpegConverter::isFileTypeSupported(QString()));
        QVERIFY(!Cellwright::FFmpegConverter::isFileTypeSupported(QStringLiteral("png")));
        QVERIFY(Cellwright::FFmpegConverter::isFileTypeSupported(QStringLiteral("GIF")));
    }

    // Reading or writing a movie through the converter is a programming error: it stops at once.
    void movieConverterRefusesOpenAndSave_data()
    {
        QTest::addColumn<QByteArray>("call");
        QTest::newRow("open") << QByteArray("open");
        QTest::newRow("save") << QByteArray("save");
    }

    // The test starts this executable again with CELLWRIGHT_CALL_MOVIE_CONVERTER set, so that main
    // calls open or save, and expects a crash whose merged output contains "movies are".
    void movieConverterRefusesOpenAndSave()
    {
        QFETCH(QByteArray, call);
        QProcess self;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CELLWRIGHT_CALL_MOVIE_CONVERTER"), QString::fromLatin1(call));
        self.setProcessEnvironment(environment);
        self.setProcessChannelMode(QProcess::MergedChannels);
        self.start(QCoreApplication::applicationFilePath(), QStringList());
        // The child gets 30 seconds; a hang fails the row instead of blocking the run.
        QVERIFY(self.waitForFinished(30000));
        QCOMPARE(self.exitStatus(), QProcess::CrashExit);
        QVERIFY(self.readAll().contains("movies are"));
    }

    // A timer firing every 50 ms closes whatever modal dialog is up, after checking that its title
    // is "Save File"; both dialogs must close this way, return empty results and leave the last
    // save path untouched.
    void cancelledSaveDialogStoresNothing()
    {
        CW* cw = CW::getInstance();
        const QString before = cw->getLastSavePath();
        int closed = 0;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Save File"));
                dialog->close();
                ++closed;
            }
        });
        closer.start(50);
        QCOMPARE(cw->getSaveFileNameFromDialog(std::nullopt), QString());
        QCOMPARE(cw->openSaveFileDilaog(), QUrl());
        QCOMPARE(closed, 2);
        QCOMPARE(cw->getLastSavePath(), before);
    }
};

int main(int argc, char** argv)
{
    // When the variable is set, this process only serves movieConverterRefusesOpenAndSave and
    // never builds the application.
    const QByteArray call = qgetenv("CELLWRIGHT_CALL_MOVIE_CONVERTER");
    if (call == "open")
        Cellwright::getFFMPEGIC()->open(QUrl::fromLocalFile(QStringLiteral("/clip.mp4")));
    if (call == "save")
        Cellwright::getFFMPEGIC()->save(QUrl::fromLocalFile(QStringLiteral("/clip.mp4")), Cellwright::Image(1, 1, 4, Cellwright::Type::RGBA_U8), 32u);
    // This return is reached only if open or save comes back normally, which the parent test then
    // sees as a normal exit and fails.
    if (!call.isEmpty())
        return 0;

    QApplication app(argc, argv);
    // Qt's own dialogs, so the test can find and close them.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // qExec runs the private slots in the order they are declared and returns the number of failed
    // tests.
    TestCWFormats test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cwformats.moc"
