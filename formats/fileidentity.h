#pragma once

#include <QString>

namespace Cellwright {

// Whether two paths lead to the same file: for files that exist, the same
// file on the same disk (links and other names included); for names not
// taken yet, the same place in the same real folder.
bool isSameFile(const QString& a, const QString& b);

} // namespace Cellwright
