// Loads the sheets cellwright-cli writes in real PixiJS and Phaser in headless
// Chromium, and compares every frame they draw, pixel for pixel, with the
// frame as the document shows it (its cell in a grid sheet).
//
//   node engine_loaders.mjs CELLWRIGHT_CLI
//
// The npm packages come from this folder's lock file (npm ci); the browser is
// the system's Chromium. Exits 0 when every row passes, 1 otherwise.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng, encodePng } from './png.mjs';
import { fixtureFrames, writeFixture } from './fixture.mjs';
import { rows } from './rows.mjs';
import { serve } from './server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const chromiumPath = process.env.CELLWRIGHT_CHROMIUM ?? '/usr/bin/chromium';
const wholeRunLimitMs = 240_000;
const rowLimitMs = 60_000;
const slotGap = 4;
const sheetName = 'walk';

let step = 'starting';
let browser = null;
let server = null;
let work = null;
const failures = [];

async function cleanUp() {
  const closing = [];
  if (browser) closing.push(browser.close().catch(() => {}));
  if (server) closing.push(server.close());
  browser = server = null;
  await Promise.race([Promise.all(closing), new Promise((done) => setTimeout(done, 10_000).unref())]);
  if (work && !process.env.CELLWRIGHT_KEEP_ENGINE_TEST) rmSync(work, { recursive: true, force: true });
  work = null;
}

function stopWith(message) {
  console.error(`FAIL: ${message}`);
  cleanUp().finally(() => process.exit(1));
}

const watchdog = setTimeout(() => stopWith(`the engine test did not finish in ${wholeRunLimitMs / 1000} s (at: ${step})`),
                            wholeRunLimitMs);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(signal, () => stopWith(`stopped by ${signal} (at: ${step})`));

function withLimit(promise, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(Object.assign(new Error(`${what} did not finish in ${rowLimitMs / 1000} s`), { timedOut: true })),
                       rowLimitMs);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

function naturalOrder(a, b) {
  return a.localeCompare(b, 'en', { numeric: true });
}

function runProgram(cli, args) {
  const run = spawnSync(cli, ['--quiet', ...args], { encoding: 'utf8', timeout: 60_000 });
  if (run.error) throw new Error(`cellwright-cli ${args.join(' ')}: ${run.error.message}`);
  return run;
}

function failed(args, run) {
  return new Error(`cellwright-cli ${args.join(' ')} exited with ${run.status ?? run.signal}:\n${run.stderr}`);
}

// Each frame as the document shows it: its cell in a grid sheet made with the
// row's document options and none of its sheet's. The frames export of the
// same run gives the cell's size. (Its own pictures are not used: it centres
// a frame from the cell's bottom edge, the sheet and the window from the top,
// a row apart when the heights differ by an odd number.)
function documentFrames(cli, inputs, row, folder) {
  const sheetPath = join(folder, 'cells.png');
  const args = [...row.document, '--sheet', sheetPath, '--frames', folder, '--prefix', 'cell', ...inputs];
  const run = runProgram(cli, args);
  if (run.status !== 0) throw failed(args, run);
  const cells = decodePng(readFileSync(sheetPath), 'the grid sheet');
  const { width, height } = decodePng(readFileSync(join(folder, 'cell0.png')), 'the first frame file');
  const columns = cells.width / width;
  if (!Number.isInteger(columns) || cells.height % height)
    throw new Error(`the grid sheet (${cells.width}x${cells.height}) is not made of ${width}x${height} cells`);
  return fixtureFrames.map(([name], i) => {
    const left = (i % columns) * width, top = Math.floor(i / columns) * height;
    const rgba = new Uint8Array(width * height * 4);
    for (let y = 0; y < height; y++)
      rgba.set(cells.rgba.subarray(((top + y) * cells.width + left) * 4, ((top + y) * cells.width + left + width) * 4), y * width * 4);
    return { name, picture: { width, height, rgba } };
  });
}

// Runs the program for one row, the sheet with its data beside it and named
// after it.
function exportRow(cli, inputs, row, folder) {
  const args = [...row.document, ...row.sheet, '--sheet', join(folder, `${sheetName}.png`), ...inputs];
  const run = runProgram(cli, args);
  if (run.status !== 0) throw failed(args, run);

  const dataFiles = readdirSync(folder).filter((f) => f.endsWith('.json')).sort(naturalOrder);
  if (!dataFiles.length) throw new Error(`cellwright-cli ${args.join(' ')} wrote no .json data`);
  const data = dataFiles.map((f) => JSON.parse(readFileSync(join(folder, f), 'utf8')));
  const multiAtlas = data.length === 1 && Array.isArray(data[0].textures);
  const pictures = multiAtlas ? data[0].textures.map((t) => t.image) : data.map((d) => d.meta?.image);
  const frames = documentFrames(cli, inputs, row, join(folder, 'document'));
  let x = slotGap;
  for (const frame of frames) {
    frame.slot = { x, y: slotGap };
    x += frame.picture.width + slotGap;
  }
  // Phaser's camera, centred on a canvas of odd height, draws one pixel low.
  const even = (n) => n + (n % 2);
  const height = even(Math.max(...frames.map((f) => f.picture.height)) + 2 * slotGap);
  const url = (file) => `/out/${row.name}/${file}`;
  return {
    name: row.name,
    pending: row.pending ?? [],
    engines: row.engines ?? (multiAtlas ? ['Phaser'] : ['PixiJS', 'Phaser']),
    page: {
      data: dataFiles.map(url), pictures: pictures.map(url), folder: url(''), tag: sheetName,
      phaser: multiAtlas ? 'multiatlas' : data.length === 1 ? 'aseprite' : 'atlas',
      width: even(x), height,
      // A frame goes by its file's name, or, where a form names frames by
      // their place in the document, by its number.
      frames: frames.map(({ name, slot }, i) => ({ name, names: [name, String(i)], slot })),
    },
    frames,
  };
}

function rgba(p) {
  return `rgba(${p.join(', ')})`;
}

// Compares the engine's drawing buffer (premultiplied) with the expected
// pictures at their slots, transparent everywhere else; returns the failures.
function compare(engine, sheet, drawn) {
  const { width, height } = sheet.page;
  const buffer = Buffer.from(drawn.pixels, 'base64');
  const found = [];
  sheet.frames.forEach((frame, i) => {
    const size = drawn.sizes[i];
    if (size && (size.width !== frame.picture.width || size.height !== frame.picture.height))
      found.push(`frame ${i} ("${frame.name}") is ${size.width}x${size.height} in ${engine}, ` +
                 `${frame.picture.width}x${frame.picture.height} in the document`);
  });
  const differing = new Map();
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const index = sheet.frames.findIndex(({ slot, picture }) =>
        x >= slot.x && y >= slot.y && x < slot.x + picture.width && y < slot.y + picture.height);
      let want = [0, 0, 0, 0];
      if (index >= 0) {
        const { slot, picture } = sheet.frames[index];
        const at = ((y - slot.y) * picture.width + (x - slot.x)) * 4;
        want = Array.from(picture.rgba.subarray(at, at + 4));
      }
      const alpha = want[3];
      const premultiplied = [...want.slice(0, 3).map((c) => Math.round((c * alpha) / 255)), alpha];
      const got = Array.from(buffer.subarray((y * width + x) * 4, (y * width + x) * 4 + 4));
      if (got.every((c, k) => c === premultiplied[k])) continue;
      const entry = differing.get(index) ?? { count: 0 };
      if (!entry.count) {
        const local = index >= 0 ? [x - sheet.frames[index].slot.x, y - sheet.frames[index].slot.y] : [x, y];
        const straight = got[3] ? [...got.slice(0, 3).map((c) => Math.round((c * 255) / got[3])), got[3]] : got;
        entry.first = `first differing pixel at (${local.join(', ')}): expected ${rgba(want)}, drawn ${rgba(straight)}` +
                      ` (premultiplied: expected ${rgba(premultiplied)}, read ${rgba(got)})`;
      }
      entry.count++;
      differing.set(index, entry);
    }
  }
  for (const [index, { count, first }] of differing) {
    const where = index >= 0 ? `frame ${index} ("${sheet.frames[index].name}")` : 'outside every frame (between the slots)';
    found.push(`${where}: ${count} pixel${count === 1 ? '' : 's'} differ; ${first}`);
  }
  return found;
}

async function launch() {
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch {
    throw new Error(`playwright-core is missing: run "npm ci --no-audit --no-fund" in ${here} (scripts/test.sh does)`);
  }
  for (const module of ['pixi.js/dist/pixi.mjs', 'phaser/dist/phaser.min.js'])
    if (!existsSync(join(here, 'node_modules', module)))
      throw new Error(`${module} is missing: run "npm ci --no-audit --no-fund" in ${here} (scripts/test.sh does)`);
  if (!existsSync(chromiumPath)) throw new Error(`no Chromium at ${chromiumPath} (scripts/install-deps.sh installs it)`);
  // WebGL through ANGLE on SwiftShader, Chromium's software GPU, asked for by
  // name: headless Chromium has no GPU here and no longer falls back on its own.
  return chromium.launch({
    executablePath: chromiumPath, headless: true, timeout: 60_000,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
}

async function openEngine(name, file, messages) {
  const page = await browser.newPage({ viewport: { width: 800, height: 600 }, deviceScaleFactor: 1 });
  page.on('console', (m) => messages.push(`${name} console ${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => messages.push(`${name} page error: ${e.message}`));
  page.on('requestfailed', (r) => messages.push(`${name} request failed: ${r.url()}`));
  await page.goto(`${server.url}/page/${file}`, { waitUntil: 'load', timeout: 60_000 });
  await page.waitForFunction(() => window.cellwright !== undefined, null, { timeout: 60_000 });
  return page;
}

async function main() {
  const cli = process.argv[2];
  if (!cli || !existsSync(cli)) throw new Error(`usage: node engine_loaders.mjs CELLWRIGHT_CLI (not found: "${cli ?? ''}")`);
  work = mkdtempSync(join(tmpdir(), 'engine-loaders-'));
  const inputFolder = join(work, 'input');
  mkdirSync(inputFolder);
  const inputs = writeFixture(inputFolder);

  const sheets = [];
  for (const row of rows) {
    step = `exporting ${row.name}`;
    const folder = join(work, 'out', row.name);
    mkdirSync(join(folder, 'document'), { recursive: true });
    sheets.push(exportRow(cli, inputs, row, folder));
  }

  step = 'starting the server and Chromium';
  server = await serve({ modules: join(here, 'node_modules'), page: join(here, 'page'), out: join(work, 'out') });
  browser = await launch();
  const messages = [];
  const pages = { PixiJS: await openEngine('PixiJS', 'pixi.html', messages),
                  Phaser: await openEngine('Phaser', 'phaser.html', messages) };
  console.log(`Chromium ${browser.version()}, ${await pages.PixiJS.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    const info = gl?.getExtension('WEBGL_debug_renderer_info');
    const renderer = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'no WebGL 2';
    gl?.getExtension('WEBGL_lose_context')?.loseContext();
    return renderer;
  })}`);

  const stuck = new Set();
  for (const sheet of sheets) {
    for (const engine of sheet.engines) {
      step = `${engine} drawing ${sheet.name}`;
      if (stuck.has(engine)) {
        failures.push(`${engine}, ${sheet.name}: not drawn, ${engine} stopped answering before`);
        continue;
      }
      messages.length = 0;
      let found;
      try {
        const drawn = await withLimit(pages[engine].evaluate((page) => window.cellwright.renderRow(page), sheet.page), step);
        found = [...drawn.failures, ...compare(engine, sheet, drawn)];
        if (found.length && process.env.CELLWRIGHT_KEEP_ENGINE_TEST) {
          const { width, height } = sheet.page;
          const picture = { width, height, rgba: Buffer.from(drawn.pixels, 'base64') };
          writeFileSync(join(work, 'out', sheet.name, `drawn-by-${engine}.png`), encodePng(picture));
        }
        const played = drawn.animation;
        if (played && sheet.pending.includes(played.check)) {
          if (played.failures.length)
            console.log(`PENDING ${engine} ${sheet.name} ${played.check} (not counted):\n  ${played.failures.join('\n  ')}`);
          else
            found.push(`${played.check} passes now: take it off the row's pending checks in rows.mjs`);
        } else if (played) {
          found.push(...played.failures);
          if (!played.failures.length) console.log(`  ${engine} ${sheet.name} ${played.check}: ${JSON.stringify(played.result)}`);
        }
      } catch (error) {
        found = [`${error.message}`];
        if (error.timedOut) stuck.add(engine);
      }
      if (found.length) {
        failures.push(...found.map((f) => `${engine}, ${sheet.name}: ${f}`));
        console.log(`FAIL ${engine} ${sheet.name}:\n  ${[...found, ...messages].join('\n  ')}`);
      } else {
        console.log(`PASS ${engine} ${sheet.name}: ${sheet.frames.length} frames as the document shows them`);
      }
    }
  }
}

try {
  await main();
} catch (error) {
  failures.push(error.message);
  console.error(`FAIL: ${error.message} (at: ${step})`);
}
await cleanUp();
clearTimeout(watchdog);
if (failures.length) console.error(`${failures.length} failure${failures.length === 1 ? '' : 's'}:\n  ${failures.join('\n  ')}`);
process.exit(failures.length ? 1 : 0);
