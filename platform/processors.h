#pragma once

namespace Cellwright {

// The processors this process may run on (its affinity mask, which taskset
// and container limits narrow), at least 1. std::thread's
// hardware_concurrency counts every processor of the machine instead.
int usableProcessors();

} // namespace Cellwright
