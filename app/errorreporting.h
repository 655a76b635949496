#pragma once

#include <FreeImage.h>
#include <QString>

namespace Cellwright {

// Posts an error record {"title", "description"} through the service object.
// Safe to call from any thread.
void reportError(QString title, QString description);

// FreeImage's output-message callback: every message becomes an error record.
void freeImageHandeler(FREE_IMAGE_FORMAT fif, const char* message);

} // namespace Cellwright
