#pragma once

#include <QByteArray>

namespace Cellwright::ProjectText {

enum class Shape
{
    Readable,
    // More records in the "frames" array than a project may hold.
    TooManyFrames,
    // Nested deeper, or holding more arrays, objects or values, than that
    // many frames need.
    TooLarge,
    // An object gives a key twice, or one with an escape in it; or has more
    // keys than any object of a project.
    OddKeys,
};

// Looks over a project's JSON text in one pass before it is parsed, so that
// the parse cannot cost more than a project of `mostFrames` frames does. Qt's
// parser spends about a hundred bytes on every array or object however short
// the text that makes it (64 MB of "[[0],[0],..." would take gigabytes), and
// it loses the earlier value of a key given twice, memory that is never
// returned. This program's own writer nests four deep, gives every key once
// and escapes none. Text that is not JSON at all is left to the parser.
Shape shapeOf(const QByteArray& json, int mostFrames);

} // namespace Cellwright::ProjectText
