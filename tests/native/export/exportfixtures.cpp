/*
 * Helpers for the export tests. They write source pictures whose pixels are known (solid, pattern,
 * palette, noise, oversized), build export requests shaped like the window's frame records, decode
 * written files with FreeImage back to ARGB32, and read the records a QSignalSpy caught.
 * ExportScratch owns one temporary folder, with sources under src/ and a new out<n> folder for
 * each export. A test writes its sources, builds a request with frameElement, documentRecord or
 * framesRecord, runs the export, then checks files with filesIn, decodeWritten and contentBox and
 * checks records with errorRecords. differenceFromBadFrameRecords joins these steps to check one
 * fixed sequence of error records.
 */
#include "exportfixtures.h"

#include "core/keys.h"
#include "services/cw.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRectF>
#include <QSignalSpy>
#include <QSizeF>
#include <QUrl>

#include <cstring>
#include <memory>

namespace Cellwright::ExportTest {

QColor frameColour(int index)
{
    // Index 0 gives (200, 40, 10) and index 3 gives (155, 70, 70), so neighbouring frames differ
    // in every channel.
    return QColor(200 - index * 15, 40 + index * 10, 10 + index * 20, 255);
}

bool writeSolidPng(const QString& path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

QColor patternColour(int x, int y)
{
    // The modulo binds before the addition, so red stays within 10..249, green within 20..249 and
    // blue within 100..249. For example, x = 15, y = 2 gives (25, 66, 117).
    return QColor(10 + x * 17 % 240, 20 + y * 23 % 230, 100 + (x + y) % 150, 255);
}

bool writePatternPng(const QString& path, QSize size, int border)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Pixels within `border` of any edge stay transparent; when twice the border reaches the width
    // or height, the whole picture stays transparent.
    for (int y = border; y < size.height() - border; ++y)
        for (int x = border; x < size.width() - border; ++x)
            image.setPixelColor(x, y, patternColour(x, y));
    return image.save(path, "PNG");
}

QColor paletteColour(int x, int y)
{
    static const QColor entries[4] = {QColor(250, 0, 30), QColor(0, 200, 60), QColor(20, 40, 220),
                                      QColor(240, 220, 10)};
    return entries[(x + y) % 4];
}

bool writePalettePng(const QString& path, QSize size)
{
    QImage image(size, QImage::Format_Indexed8);
    // Entry i of the table is paletteColour(i, 0), so index (x + y) % 4 below decodes to
    // paletteColour(x, y).
    image.setColorTable(
        {paletteColour(0, 0).rgb(), paletteColour(1, 0).rgb(), paletteColour(2, 0).rgb(), paletteColour(3, 0).rgb()});
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, uint((x + y) % 4));
    return image.save(path, "PNG");
}

bool writeNoisePng(const QString& path, QSize size, quint32 seed)
{
    // A fixed seed repeats the same sequence, so equal seeds write equal files.
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
    return image.save(path, "PNG");
}

bool writeOversizedPng(const QString& path)
{
    using Bitmap = std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)>;
    // The deleter frees the bitmap on every return; a failed allocation leaves it null and the
    // function returns false.
    const Bitmap bitmap(FreeImage_Allocate(70000, 1, 24), &FreeImage_Unload);
    return bitmap && FreeImage_Save(FIF_PNG, bitmap.get(), QFile::encodeName(path).constData(), 0);
}

QString differenceFromBadFrameRecords(const ExportScratch& scratch, const QString& title,
                                      const std::function<void(const QVariantList& frames)>& exportFrames)
{
    const QString good = scratch.source(QStringLiteral("f0.png"));
    const QString text = scratch.source(QStringLiteral("text.png"));
    const QString oversized = scratch.source(QStringLiteral("oversized.png"));
    const QString missing = scratch.source(QStringLiteral("absent.png"));
    // A file left by an earlier call on the same scratch is reused instead of written again.
    if (!QFileInfo::exists(oversized) && !writeOversizedPng(oversized))
        return QStringLiteral("could not write ") + oversized;
    const QSize size(4, 4);
    // The spy is attached before the export runs, so it catches every record the export posts.
    QSignalSpy errors(V1::CW::getInstance(), &V1::CW::postError);
    // Frames are counted from 0, so the bad ones sit at 1, 2 and 4, matching the expected messages
    // below.
    exportFrames({wholeFrame(good, size), wholeFrame(text, size), wholeFrame(oversized, size), wholeFrame(good, size),
                  wholeFrame(missing, size), wholeFrame(good, size)});
    const QList<QVariantMap> records = errorRecords(errors);

    const QString unreadable = QStringLiteral("Save Error Load Source Image For Frame ");
    const auto from = [](int frame, const QString& path) {
        return QStringLiteral("Could not read the picture of frame %1 from %2.").arg(frame).arg(path);
    };
    // Title and the start of the description (the reason follows); the "Image
    // Too Large" description only has to name the file.
    const QList<QStringList> expected{
        {unreadable, from(1, text)},
        {QStringLiteral("Image Too Large"), QDir::toNativeSeparators(oversized)},
        {unreadable, from(2, oversized)},
        {unreadable, from(4, missing)},
        {title, QStringLiteral("Nothing was saved, and no file was replaced: the pictures of frames 1, 2, 4 could not "
                               "be read.")}};
    QStringList seen;
    // When the sizes differ, `same` is already false, so the short-circuit never reads
    // expected.at(i) out of range. The loop still collects every record into `seen` for the
    // report.
    bool same = records.size() == expected.size();
    for (int i = 0; i < records.size(); ++i) {
        const QString title = records.at(i).value(QStringLiteral("title")).toString();
        const QString description = records.at(i).value(QStringLiteral("description")).toString();
        seen << title + QStringLiteral(" | ") + description;
        same = same && title == expected.at(i).at(0) &&
               (title == QStringLiteral("Image Too Large") ? description.contains(expected.at(i).at(1))
                                                           : description.startsWith(expected.at(i).at(1)));
    }
    return same ? QString() : QStringLiteral("records in this order: ") + seen.join(QStringLiteral(" // "));
}

QVariantMap frameElement(const QString& path, const QRectF& clip, const QRectF& trim)
{
    return {
        {QStringLiteral("version"), 1},
        {QStringLiteral("source"), QUrl::fromLocalFile(path).toString()},
        {QStringLiteral("frameRect"), clip},
        {QStringLiteral("imageSize"), clip.size()},
        {QStringLiteral("imageSheetClippingRect"), clip},
        {QStringLiteral("imageClippingRect"), QRectF(0, 0, 0, 0)},
        {QStringLiteral("imageTrimRect"), trim},
        {QStringLiteral("id"), -1999999999},
    };
}

QVariantMap wholeFrame(const QString& path, QSize size)
{
    const QRectF whole(QPointF(0, 0), QSizeF(size));
    return frameElement(path, whole, whole);
}

QVariantMap documentRecord(const QVariantList& frames, QSizeF cell, int columns, QSizeF canvas)
{
    return {
        {QStringLiteral("version"), 1.0},
        {QStringLiteral("cellSize"), cell},
        {QStringLiteral("columns"), columns},
        {QStringLiteral("rows"), columns > 0 ? (frames.size() + columns - 1) / columns : 0},
        {QStringLiteral("canvasSize"), canvas},
        {QStringLiteral("Model"), frames},
    };
}

QVariantMap framesRecord(const QVariantList& frames, QSizeF cell, long long start, long long end, const QString& folder,
                         const QString& ext, const QVariant& bitDepth)
{
    // One column, and the canvas is exactly one cell.
    QVariantMap record = documentRecord(frames, cell, 1, cell);
    record.insert(startFrameKey, start);
    record.insert(endFrameKey, end);
    record.insert(saveFolderPathKey, QUrl::fromLocalFile(folder).toString());
    record.insert(frameNameKey, QStringLiteral("Frame"));
    record.insert(fileExtKey, ext);
    record.insert(bitDepthKey, bitDepth);
    return record;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QImage decodeWritten(const QString& path, int* bitsPerPixel)
{
    const QByteArray name = QFile::encodeName(path);
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(name.constData(), 0);
    // A file FreeImage cannot identify yields a null image, and so does a failed load.
    if (format == FIF_UNKNOWN)
        return {};
    using Bitmap = std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)>;
    const Bitmap bitmap(FreeImage_Load(format, name.constData(), 0), &FreeImage_Unload);
    if (!bitmap)
        return {};
    // The depth is read from the bitmap as loaded, before the conversion to 32 bits, so it reports
    // the file's own depth.
    if (bitsPerPixel)
        *bitsPerPixel = int(FreeImage_GetBPP(bitmap.get()));
    const Bitmap colour(FreeImage_ConvertTo32Bits(bitmap.get()), &FreeImage_Unload);
    if (!colour)
        return {};
    const int width = int(FreeImage_GetWidth(colour.get()));
    const int height = int(FreeImage_GetHeight(colour.get()));
    QImage image(width, height, QImage::Format_ARGB32);
    // FreeImage keeps blue, green, red, alpha in memory, as ARGB32 does on
    // this machine; its rows run from the bottom.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), FreeImage_GetScanLine(colour.get(), height - 1 - y), size_t(width) * 4);
    return image;
}

QRect contentBox(const QImage& image)
{
    // Starts null, and the union of a null rectangle with a pixel is that pixel. Opaque pixels at
    // (2, 4) and (10, 12) give QRect(2, 4, 9, 9); an all-transparent image returns a null
    // rectangle.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

QList<QVariantMap> errorRecords(const QList<QList<QVariant>>& spied)
{
    QList<QVariantMap> records;
    for (const QList<QVariant>& arguments : spied)
        records << arguments.value(0).toMap();
    return records;
}

QList<QVariantMap> announcements(const QList<QList<QVariant>>& spied)
{
    // One map argument each, as error records have.
    return errorRecords(spied);
}

QVariantMap summary(const QString& kind, const QString& path, long long count)
{
    return QVariantMap{
        {QStringLiteral("kind"), kind}, {QStringLiteral("path"), path}, {QStringLiteral("count"), count}};
}

QList<QVariantMap> errorRecordsBesideSettings(const QList<QList<QVariant>>& spied)
{
    QList<QVariantMap> records;
    for (const QVariantMap& record : errorRecords(spied))
        if (record.value(QStringLiteral("title")).toString() != QStringLiteral("Could not save settings"))
            records << record;
    return records;
}

bool writeSolidFrameSources(const ExportScratch& scratch, int count)
{
    // Stops at the first file that fails to save.
    for (int i = 0; i < count; ++i)
        if (!writeSolidPng(scratch.source(QStringLiteral("f%1.png").arg(i)), QSize(4, 4), frameColour(i)))
            return false;
    return true;
}

QVariantList solidFrames(const ExportScratch& scratch, int count)
{
    QVariantList frames;
    for (int i = 0; i < count; ++i)
        frames << wholeFrame(scratch.source(QStringLiteral("f%1.png").arg(i)), QSize(4, 4));
    return frames;
}

ExportScratch::ExportScratch()
{
    // If the temporary folder could not be made, this creates nothing, and isValid reports false.
    QDir().mkpath(path(QStringLiteral("src")));
}

bool ExportScratch::isValid() const
{
    return mDir.isValid() && QFileInfo(path(QStringLiteral("src"))).isDir();
}

QString ExportScratch::freshFolder()
{
    // Pre-increment, so the first call gives out1 and every later call gets a folder no earlier
    // call used.
    const QString folder = path(QStringLiteral("out%1").arg(++mFolders));
    QDir().mkpath(folder);
    return folder;
}

} // namespace Cellwright::ExportTest
