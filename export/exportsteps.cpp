/*
 * Holds the steps the exporters share: checks of a record's numbers, the frames of a range and
 * their source files, and error reports about them. framePictures builds the frame list and
 * sourceFiles lists its files in the same order for decoding ahead. takeSource is then called once
 * per frame, in that order, because it only takes whatever the decoder hands out next.
 * frameReadFrom keeps an export from writing over one of its own inputs.
 */
#include "export/exportsteps.h"

#include "core/errorreporting.h"
#include "core/keys.h"
#include "core/limits.h"
#include "formats/decodedahead.h"
#include "formats/fileidentity.h"
#include "formats/unreadablepicture.h"
#include "image/image.h"
#include "platform/temporaryorigins.h"

#include <QFileInfo>
#include <QObject>

#include <algorithm>
#include <cmath>

// Only warnings and worse are shown unless Qt's logging rules turn more on.
Q_LOGGING_CATEGORY(lcExport, "cellwright.export", QtWarningMsg)

namespace Cellwright::ExportSteps {

namespace {

// A frame whose picture could not be read: the document's frame number (as
// its tile shows it), the file as the user knows it, and why.
void reportUnreadableFrame(long long index, const FramePicture& frame)
{
    const QUrl source = frame.sourceUrl();
    // A source that is not a local file has an empty path here, so its sourceText is shown
    // instead.
    const QString path = source.isLocalFile() ? source.toLocalFile() : QString();
    const QString name = path.isEmpty() ? frame.sourceText() : TemporaryOrigins::nameForUser(path);
    reportError(QObject::tr("Save Error Load Source Image For Frame "),
                QObject::tr("Could not read the picture of frame %1 from %2. %3")
                    .arg(QString::number(index), name, unreadablePictureReason(path)));
}

} // namespace

bool isSupportedBitDepth(unsigned int depth)
{
    // Only 8, 24 and 32 bits per pixel pass.
    return depth == 8 || depth == 24 || depth == 32;
}

bool fitsImageSide(long long side)
{
    // Zero and negative sides are refused, as is anything past Image::maxSide.
    return side >= 1 && side <= Image::maxSide;
}

bool pathIsTaken(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links, so a link that leads nowhere is only caught by isSymLink().
    return info.exists() || info.isSymLink();
}

QString listedNames(const QStringList& names)
{
    // With seven names, the first five are joined and " and 2 more" follows.
    const int shown = 5;
    QString listed = QStringList(names.mid(0, shown)).join(QStringLiteral(", "));
    if (names.size() > shown)
        listed += QObject::tr(" and ") + QString::number(names.size() - shown) + QObject::tr(" more");
    return listed;
}

std::vector<FramePicture> framePictures(const QVariantList& frames, const FrameRange& range)
{
    std::vector<FramePicture> pictures;
    pictures.reserve(size_t(range.count()));
    // An empty range (last below first) adds nothing; the range must lie within `frames`, as
    // frameRange makes sure.
    for (long long i = range.first; i <= range.last; ++i)
        pictures.emplace_back(frames.at(int(i)));
    return pictures;
}

std::vector<QUrl> sourceFiles(const std::vector<FramePicture>& pictures)
{
    std::vector<QUrl> files;
    files.reserve(pictures.size());
    for (const FramePicture& picture : pictures)
        files.push_back(picture.sourceUrl());
    return files;
}

std::shared_ptr<Image> takeSource(DecodedAhead& sources, const FramePicture& frame, long long index)
{
    std::shared_ptr<Image> source = sources.next();
    if (!source)
        reportUnreadableFrame(index, frame);
    return source;
}

void reportNothingSaved(const QString& title, const std::vector<long long>& unreadableFrames)
{
    QStringList numbers;
    for (const long long frame : unreadableFrames)
        numbers << QString::number(frame);
    // Needs at least one frame: numbers.first() on an empty list is not allowed.
    const QString which = unreadableFrames.size() == 1
                              ? QObject::tr("the picture of frame %1 could not be read").arg(numbers.first())
                              : QObject::tr("the pictures of frames %1 could not be read").arg(listedNames(numbers));
    reportError(title, QObject::tr("Nothing was saved, and no file was replaced: %1.").arg(which));
}

std::optional<long long> frameReadFrom(const QString& path, const std::vector<FramePicture>& pictures,
                                       long long firstIndex)
{
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const QUrl source = pictures[i].sourceUrl();
        // For example, with firstIndex 10, a match at the third picture returns 12. Sources that
        // are not local files are skipped.
        if (source.isLocalFile() && isSameFile(source.toLocalFile(), path))
            return firstIndex + static_cast<long long>(i);
    }
    return std::nullopt;
}

int frameDurationMs(const QVariantList& frames, long long index)
{
    bool ok = false;
    // A frame index outside the list gives an empty map, so there is no duration.
    const double duration = frames.value(int(index)).toMap().value(frameDurationKey).toDouble(&ok);
    // With 0 the caller uses the frame rate; 0.6 is refused here, although rounding would make it
    // 1.
    if (!ok || !std::isfinite(duration) || duration < 1.0)
        return 0;
    // The cap comes before rounding; 16.6 gives 17.
    return int(std::lround(std::min(duration, double(Limits::longestFrameDurationMs))));
}

} // namespace Cellwright::ExportSteps
