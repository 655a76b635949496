#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace Cellwright::ExportTest {

// The colour of frame `index` in the fixtures: opaque, with red and blue far
// apart so that an exchange of the two shows.
QColor frameColour(int index);

// Writes a PNG of `size` filled with `colour`; true on success.
bool writeSolidPng(const QString& path, QSize size, QColor colour);
// Writes a PNG whose pixel (x, y) is patternColour(x, y), with a transparent
// border `border` pixels wide.
bool writePatternPng(const QString& path, QSize size, int border = 0);
QColor patternColour(int x, int y);
// An 8-bit palette PNG whose pixel (x, y) is the palette entry (x + y) % 4.
bool writePalettePng(const QString& path, QSize size);
QColor paletteColour(int x, int y);
// An opaque PNG of random pixels, the same for the same seed: it hardly
// compresses, so its size is close to 4 bytes a pixel.
bool writeNoisePng(const QString& path, QSize size, quint32 seed);

// A PNG of 70000 x 1 pixels: wider than any picture the program opens, so
// opening it reports "Image Too Large".
bool writeOversizedPng(const QString& path);

class ExportScratch;

// Runs `exportFrames` over the frames good, text, oversized, good, missing,
// good (4 x 4 each) from `scratch`'s sources "f0.png" and "text.png" (made by
// the caller), "oversized.png" (made here) and "absent.png" (never made). The
// export must post exactly these records, in this order: the text frame's
// unreadable-source record, "Image Too Large" from opening the oversized
// picture and its frame's record, the missing frame's, and last one record
// titled `title` saying nothing was saved, naming frames 1, 2 and 4. Empty
// when it does; otherwise the records seen.
QString differenceFromBadFrameRecords(const ExportScratch& scratch, const QString& title,
                                      const std::function<void(const QVariantList& frames)>& exportFrames);

// A frame element of an export request, as the window's frame model builds
// it: real-valued rectangles and sizes.
QVariantMap frameElement(const QString& path, const QRectF& clip, const QRectF& trim);
// The same taking the whole picture of `size`.
QVariantMap wholeFrame(const QString& path, QSize size);

// The common part of an export request: the document layout and its frames.
QVariantMap documentRecord(const QVariantList& frames, QSizeF cell, int columns, QSizeF canvas);

// A frames export request for the frames from `start` to `end`, written into
// `folder` as Frame0.<ext>, Frame1.<ext>, ...
QVariantMap framesRecord(const QVariantList& frames, QSizeF cell, long long start, long long end, const QString& folder,
                         const QString& ext = QStringLiteral("png"), const QVariant& bitDepth = QStringLiteral("32"));

// The files (hidden ones too) in `folder`, by name.
QStringList filesIn(const QString& folder);

// A written picture decoded by FreeImage, top row first, as ARGB32; its bits
// per pixel in `bitsPerPixel`. Null when it cannot be read.
QImage decodeWritten(const QString& path, int* bitsPerPixel = nullptr);
// The smallest rectangle holding every pixel with alpha above 0.
QRect contentBox(const QImage& image);

// A test's own temporary folder: source pictures under src/ (made on
// construction) and a new, empty output folder for each export.
class ExportScratch
{
public:
    ExportScratch();
    bool isValid() const;
    // Any path inside the folder.
    QString path(const QString& name) const { return mDir.filePath(name); }
    QString source(const QString& name) const { return path(QStringLiteral("src/") + name); }
    QString freshFolder();

private:
    QTemporaryDir mDir;
    int mFolders = 0;
};

// Sources f0.png, f1.png, ... of 4 x 4 pixels in frameColour(i), and frames of them.
bool writeSolidFrameSources(const ExportScratch& scratch, int count);
QVariantList solidFrames(const ExportScratch& scratch, int count);

// The error records posted while a spy on the service object's postError ran.
QList<QVariantMap> errorRecords(const QList<QList<QVariant>>& spied);
// The summaries of the exports that ImageUtil::exportFinished announced.
QList<QVariantMap> announcements(const QList<QList<QVariant>>& spied);
// A summary as exportFinished gives it.
QVariantMap summary(const QString& kind, const QString& path, long long count);
// The same without the service object's record that it has no settings store
// to remember a save dialog's folder in: tests without the window have none.
QList<QVariantMap> errorRecordsBesideSettings(const QList<QList<QVariant>>& spied);

} // namespace Cellwright::ExportTest
