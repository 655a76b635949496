#pragma once

#include <QString>

namespace Cellwright {

// Why the picture file at local `path` gives no picture, as a sentence for
// its user: it is missing (or, for the program's own copy of a frame, gone),
// empty, too large, or not a picture the program can read.
QString unreadablePictureReason(const QString& path);

} // namespace Cellwright
