#pragma once

#include "project/framekeys.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <climits>
#include <optional>

namespace Cellwright::FramePaste {

// The largest picture side, and so the largest rectangle value a frame has.
constexpr double kLargestSide = 65535;

// The field of a frame record that holds its picture's URL.
inline const QString& imageFrameKey = FrameKeys::imageFrame;

// Reads clipboard text as the frame grid's Copy writes it: a JSON array of
// frame records. Returns {"valid": bool, "frames": list, "skipped": int,
// "leftOut": int}. "valid" is false, with no frames and nothing skipped, when
// the text is not a JSON array. Otherwise "frames" holds every record that
// looks like a frame, up to `most` of them, "skipped" counts the records that
// do not, and "leftOut" the records after the `most`th frame, which are not
// looked at. A frame has exactly the fields Copy writes:
//   "name", "colorCode"  text
//   "imageFrame"         a local file URL: file scheme, no host, an absolute path
//   "objID"              a 32-bit integer
//   "frameRect", "imageSheetClippingRect", "imageClippingRect", "imageTrimRect"
//                        {x, y, width, height} (left, right, top, bottom may come along)
//   "imageSize"          {width, height}
//   "addRect"            optional, a rectangle whose width and height may be -1
//   "duration"           optional, how long the frame shows: a whole number of
//                        milliseconds from 1 to Limits::longestFrameDurationMs
// with every rectangle and size value from 0 to 65535. Rectangles come back
// as QRectF, sizes as QSizeF, so scripts receive rect and size values.
QVariantMap framesFromText(const QString& text, int most = INT_MAX);

// One record in the form above, checked the same way: the frame in the form
// the frame model stores, or nothing when the record is not a frame.
std::optional<QVariantMap> frameFromRecord(const QJsonValue& record);

// The record of a frame in the frame model's form (the reverse of
// frameFromRecord), without its "imageFrame" when `withSource` is false, and
// with its "addRect" and "duration" when it has them. Rectangles and sizes may be rect and
// size values or maps of their numbers, as scripts hand them over.
QJsonObject recordFromFrame(const QVariantMap& frame, bool withSource = true);

// The text Copy puts on the clipboard: the records of `frames` (each a
// frame in the frame model's form) as one JSON array, which framesFromText
// reads back.
QString textFromFrames(const QVariantList& frames);

// The local path a frame's source URL names, when it is a local file URL as
// above; nothing otherwise.
std::optional<QString> localFileOf(const QString& frameSource);

// The folder holding a frame's source file, as a URL, when the source is a
// local file URL and that folder exists as a directory; an empty URL
// otherwise, so that nothing is opened.
QUrl folderToOpen(const QString& frameSource);

} // namespace Cellwright::FramePaste
