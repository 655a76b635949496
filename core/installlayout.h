#pragma once

#include <QString>

namespace Cellwright::InstallLayout {

// Where a helper program of this program lies: beside the executable (the
// build folder), else in the helpers' folder of an installation
// (<prefix>/libexec/cellwright for <prefix>/bin), else at `buildPath`, where
// the build put it, for copies of the program run from other folders. The
// first of these that is executable; `buildPath` when none is.
QString helperProgram(const QString& name, const QString& buildPath);

// The folder of the program's own read-only files (the help page), with a
// trailing separator: beside the executable in the build folder, else the
// data folder of an installation (<prefix>/share/cellwright).
QString resourcesFolder();

} // namespace Cellwright::InstallLayout
