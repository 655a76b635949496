#pragma once

#include "formats/filereplacement.h"

#include <QString>

namespace Cellwright {

// Why a file could not be saved at `targetPath`, in words a user can act on.
// When the file could not be made in its folder or put in its place, the
// answer names the folder and what is wrong with it ("the folder /home/ann/out
// does not exist"); a failure while writing keeps the system's own reason
// ("No space left on device").
QString savePlaceProblem(const FileReplacement::Failure& failure, const QString& targetPath);

} // namespace Cellwright
