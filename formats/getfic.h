#pragma once

#include <memory>

namespace Cellwright {

class FreeImageConverter;

// The shared still-image converter, registered as "SpriteSheetConverter" and
// created on first use. Main thread only, like the registry itself.
std::shared_ptr<FreeImageConverter> getFIC();

} // namespace Cellwright
