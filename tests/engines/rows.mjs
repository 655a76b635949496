// The sheets the engine test writes, one row each: the options that make the
// document (the frames as it shows them) and those of its sheet, the engines
// that load the data (both unless named), and the checks known to fail with
// today's data, whose failures are shown but not counted (one that passes
// fails the run, to be taken off). A row whose sheet options the program
// refuses as wrong usage is skipped, so rows for options still to come can
// stand here already.
//
// Phaser's createFromAseprite takes frame i as the texture frame named "i":
// the array form names its frames so; a hash names them by their files,
// which that road cannot find (its failure is shown, not counted). Phaser 3 draws no frame stored turned
// (its makers leave that to Phaser 4): turned frames are for PixiJS alone.
// PixiJS names an array's frames by their place in their own sheet, so the
// sheets of an array multi-pack cannot list each other's frames in an
// animation: only a hash multi-pack plays across its sheets.
const aseprite = ['createFromAseprite'];
const trimEach = ['--trim', 'each'];
const trimAll = ['--trim', 'all'];

export const rows = [
  { name: 'grid-hash', document: [], sheet: ['--data-format', 'hash'], pending: aseprite },
  { name: 'grid-array', document: [], sheet: ['--data-format', 'array'] },
  { name: 'grid-hash-trim-each', document: trimEach, sheet: ['--data-format', 'hash'], pending: aseprite },
  { name: 'grid-array-trim-all', document: trimAll, sheet: ['--columns', '2', '--data-format', 'array'] },
  { name: 'grid-hash-cell', document: ['--cell', '33x31', '--power-of-two'], sheet: ['--padding', '3', '--data-format', 'hash'],
    pending: aseprite },
  { name: 'packed-hash', document: [], sheet: ['--layout', 'packed', '--data-format', 'hash'], pending: aseprite },
  { name: 'packed-array-trim-each', document: trimEach, sheet: ['--layout', 'packed', '--data-format', 'array'] },
  { name: 'packed-hash-rotate', document: [], sheet: ['--layout', 'packed', '--rotate', '--data-format', 'hash'],
    engines: ['PixiJS'] },
  { name: 'packed-hash-multipack', document: [], sheet: ['--layout', 'packed', '--max-size', '40', '--data-format', 'hash'],
    pending: aseprite },
  { name: 'packed-array-multipack', document: trimEach, sheet: ['--layout', 'packed', '--max-size', '40', '--data-format', 'array'] },
  { name: 'packed-phaser-multi', document: [],
    sheet: ['--layout', 'packed', '--max-size', '40', '--data-format', 'phaser-multi'], engines: ['Phaser'] },
];
