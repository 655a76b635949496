#pragma once

#include <QString>

namespace Cellwright {

struct CommandLineOptions;

// What is wrong with where a run would write, told before any input is read:
// an output that is one of the inputs (it would be lost), two outputs that are
// the same file, an output that exists and is not a regular file (a device, a
// pipe, a folder), or a file the frames export would write over. Empty when
// the outputs are fine. A project written over the project it was read from is
// fine: the project is read whole first, and that is how one is updated.
QString outputProblem(const CommandLineOptions& options);

} // namespace Cellwright
