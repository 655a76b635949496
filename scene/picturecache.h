#pragma once

#include <QSize>
#include <QString>

#include <memory>

namespace Cellwright {

class Image;

// The decoded pictures of image ids (the text of a local file URL, as in
// "file:///frames/walk.png"), kept in one cache for the whole process, keyed
// by id, so each file is decoded once while it stays among the most recent
// ones. A cached entry is never refreshed, even when the file changes on disk
// or could not be decoded. The image provider the interface draws through
// (scene/imageprovider.h) serves its pictures from here; programs without an
// interface measure and read pictures here directly. Any thread.
namespace PictureCache {

// The decoded picture; empty when the id names no existing local file or the
// file could not be decoded. A requested size (either side above 0) takes a
// region of that size from storage position (0, 0), the bottom-left corner,
// rather than scaling. `size`, when given, gets the picture's size.
std::shared_ptr<Image> picture(const QString& id, QSize* size, const QSize& requestedSize);
// (-1, -1) when there is no picture.
QSize pictureSize(const QString& id);
bool isCached(const QString& id);

// The region of `requestedSize` at storage position (0, 0); a side asked for
// as 0 or less keeps the picture's own extent.
std::shared_ptr<Image> regionOf(const Image& image, const QSize& requestedSize);
bool wantsRegion(const QSize& requestedSize);

} // namespace PictureCache

} // namespace Cellwright
