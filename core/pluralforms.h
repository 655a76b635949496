#pragma once

namespace Cellwright {

// Texts with a count are written with Qt's "%n" forms ("Saved %n frame(s) in
// %1"); the English translation in the resource bundle turns them into "1
// frame" and "2 frames". Installs it on the running application, once.
void installPluralForms();

} // namespace Cellwright
