#pragma once

#include "export/exportrecord.h"
#include "export/framepicture.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcExport)

namespace Cellwright {

class DecodedAhead;
class Image;

// What the three exporters share: checks of a record's numbers, the frames of
// a range with their sources, and how problems with them are told.
namespace ExportSteps {

bool isSupportedBitDepth(unsigned int depth);
bool fitsImageSide(long long side);
// An existing file, or a link that a rename would replace.
bool pathIsTaken(const QString& path);

// The largest sheet made: 16384 pixels square (a gigabyte of pixels), as far
// as any graphics processor loads a texture.
constexpr long long kLargestSheetArea = 16384LL * 16384LL;

// File names for a message: the first few, then how many more there are.
QString listedNames(const QStringList& names);

// The frames of a range, as the exporters take them.
std::vector<FramePicture> framePictures(const QVariantList& frames, const FrameRange& range);
// Their source files, decoded ahead in that order.
std::vector<QUrl> sourceFiles(const std::vector<FramePicture>& pictures);

// The decoded picture of the next frame, document frame `index`; null, with
// the frame reported, when its source could not be read.
std::shared_ptr<Image> takeSource(DecodedAhead& sources, const FramePicture& frame, long long index);

// The one record that follows those of the frames whose pictures could not be
// read (document frame numbers): nothing was written or replaced.
void reportNothingSaved(const QString& title, const std::vector<long long>& unreadableFrames);

// Document frame `index`'s own duration ("duration" of its element) in
// whole milliseconds, 1 to 65535; 0 when it has none that can be used, for
// the record's frame rate.
int frameDurationMs(const QVariantList& frames, long long index);
// The first frame of `pictures` (counted from `firstIndex`) whose source is
// the file at `path`, if any: an export must not write over its own input.
std::optional<long long> frameReadFrom(const QString& path, const std::vector<FramePicture>& pictures,
                                       long long firstIndex);

} // namespace ExportSteps

} // namespace Cellwright
