#pragma once

#include <QString>

namespace Cellwright {

class InputFile;

// Why the picture file at local `path` gives no picture, as a sentence for
// its user: it is missing (or, for the program's own copy of a frame, gone),
// empty, too large, or not a picture the program can read.
QString unreadablePictureReason(const QString& path);

// Why `file`, opened from `path`, was refused before anything was read from
// it (missing, a folder, a named pipe or a device, ...), in the same words;
// empty when it is open.
QString refusedPictureReason(const QString& path, const InputFile& file);

} // namespace Cellwright
