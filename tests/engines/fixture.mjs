// The frames the engine test exports: pictures of different sizes with
// transparent margins of their own, each in its own colours, with one-pixel
// patterns that show any sampling off by a pixel, one frame that fills its
// whole picture (the odd one out), one with semi-transparent pixels, and two
// identical frames.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { encodePng } from './png.mjs';

function picture(width, height, paint) {
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) rgba.set(paint(x, y) ?? [0, 0, 0, 0], (y * width + x) * 4);
  return { width, height, rgba };
}

// A box at (left, top) of the given size: a one-pixel outline in `edge`,
// inside a checkerboard of `fill` and `other`.
function boxed(width, height, left, top, boxWidth, boxHeight, edge, fill, other) {
  return picture(width, height, (x, y) => {
    const u = x - left, v = y - top;
    if (u < 0 || v < 0 || u >= boxWidth || v >= boxHeight) return null;
    if (u === 0 || v === 0 || u === boxWidth - 1 || v === boxHeight - 1) return edge;
    return (u + v) % 2 ? fill : other;
  });
}

export const fixtureFrames = [
  ['walk_0.png', boxed(24, 20, 3, 2, 15, 12, [255, 0, 0, 255], [200, 40, 40, 255], [250, 200, 0, 255])],
  ['walk_1.png', boxed(30, 16, 9, 5, 17, 9, [0, 160, 0, 255], [40, 220, 90, 255], [0, 60, 20, 255])],
  ['walk_2.png', boxed(18, 28, 1, 6, 12, 19, [0, 0, 255, 255], [60, 120, 250, 255], [10, 10, 90, 255])],
  ['walk_3.png', boxed(30, 16, 9, 5, 17, 9, [0, 160, 0, 255], [40, 220, 90, 255], [0, 60, 20, 255])],
  // No transparent margin at all, and sides of odd length.
  ['walk_4.png', picture(13, 11, (x, y) => ((x * 7 + y * 3) % 5 ? [255, 0, 255, 255] : [20, 20, 20, 255]))],
  // Alpha falling off to the right: straight colours an engine must keep.
  ['walk_5.png', picture(22, 18, (x, y) => (x >= 4 && x < 20 && y >= 3 && y < 15 ? [250, 130, 20, 255 - (x - 4) * 15] : null))],
];

// Writes the fixture into `folder` and returns the files' paths in order.
export function writeFixture(folder) {
  return fixtureFrames.map(([name, frame]) => {
    const path = join(folder, name);
    writeFileSync(path, encodePng(frame));
    return path;
  });
}
