#pragma once

namespace Cellwright {

class ImageTileModel;
class UndoHistory;

namespace FrameTrimming {

// Trims the document's frames to the pixels they show, for the window's Trim
// commands and the command line's --trim alike: every frame to its own box
// (`perFrame`), or every frame to the one box that holds what any of them
// shows, which keeps them in place against each other. Layouts that keep a
// power of two or a custom cell size give way to the trimmed frames. One
// step "Trim Frames" in `undo` (or performed at once without a history);
// none when nothing would change. A frame whose picture cannot be read keeps
// its rectangle, as the trimming service keeps it. Interface thread only.
void trimFrames(ImageTileModel& frames, UndoHistory* undo, bool perFrame);

} // namespace FrameTrimming

} // namespace Cellwright
