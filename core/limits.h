#pragma once

// Bounds on what one document takes in, so that a small hostile file (a GIF
// of a hundred thousand one-pixel frames, a clipboard of frame records) cannot
// make the program take memory and time without end. Every frame costs the
// document about 14 KB and the import about a millisecond, whatever its size.
namespace Cellwright::Limits {

// The frames taken from one animation or movie; the rest are left out, and
// the user is told.
constexpr int framesPerAnimation = 10000;

// The frames one document holds: an import or a paste that would pass it
// takes what fits, and the user is told.
constexpr int framesPerDocument = 25000;

// The longest a frame shows, in milliseconds: what every movie format the
// program writes can keep (a GIF's delay is 16 bits of hundredths, an APNG's
// 16 bits over 16 bits). Longer durations in records are refused or cut.
constexpr int longestFrameDurationMs = 65535;

} // namespace Cellwright::Limits
