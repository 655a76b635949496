#pragma once

#include <QString>

namespace Cellwright {

// True when `name` is an executable file beside the program's own executable.
bool checkForProgram(QString name);

// Whether there is an ffmpeg beside the executable or on the PATH; posts an
// error record when not.
bool isFfmpegInstalled();

} // namespace Cellwright
