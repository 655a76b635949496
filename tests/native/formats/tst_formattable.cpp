// The file-format descriptions: every row of the table, the saveable lists and
// the dialog names built from them.
#include "formats/freeimageconverter.h"
#include "formats/supported.h"

#include <QTest>

using Cellwright::IFileFormat;
using Cellwright::Supported;

// Lets QTest data columns carry format descriptions by shared pointer, which rowMatchesTable_data
// and rowMatchesTable need.
Q_DECLARE_METATYPE(std::shared_ptr<IFileFormat>)

namespace {

// The ffmpeg converter owns the movie list; its descriptions are built here in
// its order so the table can be checked without that converter.
Supported movieFormats()
{
    // rowMatchesTable_data reads movieRows by the same positions as this list, so both must keep
    // the same order.
    return Supported{std::make_shared<Supported::MF_GIF>(),  std::make_shared<Supported::MF_MP4>(),
                     std::make_shared<Supported::MF_APNG>(), std::make_shared<Supported::MF_MOV>(),
                     std::make_shared<Supported::MF_M4V>(),  std::make_shared<Supported::MF_M4A>(),
                     std::make_shared<Supported::MF_AVI>(),  std::make_shared<Supported::MF_MPG>(),
                     std::make_shared<Supported::MF_MPG2>(), std::make_shared<Supported::MF_MKV>(),
                     std::make_shared<Supported::MF_3GP>()};
}

// Collects each description's extension in list order, so that tests can compare a whole list in
// one QCOMPARE.
QStringList extensions(const Supported& formats)
{
    QStringList exts;
    for (const auto& format : formats)
        exts << format->getExt();
    return exts;
}

} // namespace

class TestFormatTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows are matched to the converter's list by position, not by extension. stillRows must
    // therefore stay in exactly the converter's order, and movieRows in movieFormats' order.
    void rowMatchesTable_data()
    {
        QTest::addColumn<std::shared_ptr<IFileFormat>>("format");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("friendlyName");
        QTest::addColumn<int>("mediaFormat");
        QTest::addColumn<bool>("movie");
        QTest::addColumn<bool>("saveable");
        QTest::addColumn<bool>("bits32");
        QTest::addColumn<bool>("bits24");

        // One expected description: extension, friendly name, media-format number, and the movie,
        // saveable, 32-bit and 24-bit flags, in the order the columns are added.
        struct Row {
            const char* ext;
            const char* friendlyName;
            int mediaFormat;
            bool movie, saveable, bits32, bits24;
        };
        // jpg and jpeg share media-format number 2, but only jpeg is saveable, so a save dialog
        // offers a single entry for JPEG files.
        const Row stillRows[] = {
            {"png", "png", 13, false, true, true, true},
            {"jpg", "JPG", 2, false, false, false, true},
            {"jpeg", "JPEG", 2, false, true, false, true},
            {"tga", "tga", 17, false, true, true, true},
            {"bmp", "Microsoft bitmap format", 0, false, true, false, true},
            {"cut", "cut", 20, false, false, false, false},
            {"dds", "dds", 23, false, false, false, false},
            {"exr", "exr", 28, false, false, true, false},
            {"ico", "Microsoft icon format", 1, false, false, false, true},
            {"lbm", "IFF/LBM", 5, false, false, true, true},
            {"jng", "JNG", 3, false, false, false, true},
            {"koala", "KOALA", 4, false, false, false, true},
            {"mng", "MNG", 6, false, false, true, true},
            {"pcd", "PCD", 9, false, false, false, true},
            {"pcx", "PCX", 10, false, false, false, true},
            {"pfm", "pfm", 31, false, false, false, true},
            {"pict", "pict", 32, false, false, false, true},
            {"psd", "psd", 19, false, false, true, true},
            {"ras", "ras", 16, false, false, false, false},
            {"sgi", "sgi", 27, false, false, true, false},
            {"wbmp", "wbmp", 18, false, false, false, false},
            {"webp", "webp", 34, false, false, false, false},
            {"xbm", "xbm", 21, false, false, false, false},
            {"xpm", "xpm", 22, false, false, false, false},
        };
        // The movie numbers run from 36 to 46 in list order. Six of these entries are saveable;
        // the other five can only be opened.
        const Row movieRows[] = {
            {"gif", "gif", 36, true, true, true, true},     {"mp4", "mp4", 37, true, true, false, true},
            {"apng", "apng", 38, true, true, true, false},  {"mov", "mov", 39, true, true, false, true},
            {"m4v", "m4v", 40, true, true, false, true},    {"m4a", "m4a", 41, true, false, false, true},
            {"avi", "avi", 42, true, true, false, true},    {"mpg", "mpg", 43, true, false, false, true},
            {"mpg2", "mpg2", 44, true, false, false, true}, {"mkv", "mkv", 45, true, false, false, true},
            {"3gp", "3gp", 46, true, false, false, true},
        };

        // supports(true) gives every still format the converter can open, while supports(false)
        // gives only the saveable ones, as stillListsKeepTableOrder checks.
        const Supported still = Cellwright::FreeImageConverter().supports(true);
        // The count is checked first, so a format added to or dropped from the converter fails
        // here rather than shifting every later row onto the wrong expectations.
        QCOMPARE(still.size(), std::size(stillRows));
        for (std::size_t i = 0; i < still.size(); ++i) {
            const Row& row = stillRows[i];
            // Row names carry the 1-based position and the extension, so a failure points straight
            // at its table entry.
            QTest::addRow("still %zu %s", i + 1, row.ext)
                << still[i] << row.ext << row.friendlyName << row.mediaFormat << row.movie << row.saveable
                << row.bits32 << row.bits24;
        }
        const Supported movies = movieFormats();
        // The loop runs over movies.size(), so movieRows must hold at least as many entries as
        // movieFormats returns.
        for (std::size_t i = 0; i < movies.size(); ++i) {
            const Row& row = movieRows[i];
            QTest::addRow("movie %zu %s", i + 1, row.ext)
                << movies[i] << row.ext << row.friendlyName << row.mediaFormat << row.movie << row.saveable
                << row.bits32 << row.bits24;
        }
    }

    void rowMatchesTable()
    {
        QFETCH(std::shared_ptr<IFileFormat>, format);
        QFETCH(QString, ext);
        QFETCH(QString, friendlyName);
        QFETCH(int, mediaFormat);
        QFETCH(bool, movie);
        QFETCH(bool, saveable);
        QFETCH(bool, bits32);
        QFETCH(bool, bits24);

        QCOMPARE(format->getExt(), ext);
        QCOMPARE(format->getFriendlyName(), friendlyName);
        // The dialog name is always built as "friendly ( *.ext )". For example, the tga row must
        // give "tga ( *.tga )".
        QCOMPARE(format->getDialogueName(), friendlyName + QStringLiteral(" ( *.") + ext + QStringLiteral(" )"));
        QCOMPARE(format->getMediaFormat(), mediaFormat);
        QCOMPARE(format->isMovie(), movie);
        QCOMPARE(format->canSave(), saveable);
        QCOMPARE(format->supports32bit(), bits32);
        QCOMPARE(format->supports24bit(), bits24);
        // No format is ever written at these depths, so no dialog may offer them.
        QVERIFY(!format->supports16bit());
        QVERIFY(!format->supports8bit());
        QVERIFY(!format->supports1bit());
    }

    void dialogueNamesAreSpacedAroundThePattern()
    {
        // These spot checks cover a friendly name containing a slash, a movie format, and a name
        // of several words.
        QCOMPARE(Supported::LBM().getDialogueName(), QStringLiteral("IFF/LBM ( *.lbm )"));
        QCOMPARE(Supported::MF_MPG2().getDialogueName(), QStringLiteral("mpg2 ( *.mpg2 )"));
        QCOMPARE(Supported::BMP().getDialogueName(), QStringLiteral("Microsoft bitmap format ( *.bmp )"));
    }

    void stillListsKeepTableOrder()
    {
        const Cellwright::FreeImageConverter converter;
        // The save list keeps table order and drops the open-only rows. Of the first five still
        // rows only jpg is open-only, so png, jpeg, tga and bmp remain.
        QCOMPARE(extensions(converter.supports(false)),
                 (QStringList{"png", "jpeg", "tga", "bmp"}));
        const QStringList all = extensions(converter.supports(true));
        // 24 is the number of stillRows. The first five entries and the last one are pinned so
        // that a reordering at either end is caught.
        QCOMPARE(all.size(), 24);
        QCOMPARE(all.mid(0, 5), (QStringList{"png", "jpg", "jpeg", "tga", "bmp"}));
        QCOMPARE(all.last(), QStringLiteral("xpm"));
    }

    void movieSaveListLeavesOutOpenOnlyFormats()
    {
        // filtered(false) keeps only saveable entries, in their original order, which leaves out
        // m4a, mpg, mpg2, mkv and 3gp.
        QCOMPARE(extensions(movieFormats().filtered(false)), (QStringList{"gif", "mp4", "apng", "mov", "m4v", "avi"}));
    }

    void everyCallBuildsFreshDescriptions()
    {
        const Cellwright::FreeImageConverter converter;
        const Supported first = converter.supports(true);
        const Supported second = converter.supports(true);
        // Two calls return distinct objects, shown by the differing pointers, whose contents still
        // agree.
        QVERIFY(first.front() != second.front());
        QCOMPARE(first.front()->getExt(), second.front()->getExt());
    }
};

QTEST_GUILESS_MAIN(TestFormatTable)
#include "tst_formattable.moc"
