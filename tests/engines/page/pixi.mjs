// Loads one row's sheets as PixiJS users do (Assets.load of the data, which
// brings the linked sheets of a multi-pack), draws every frame as a Sprite at
// its slot, and plays the row's animation as an AnimatedSprite.
import { AnimatedSprite, Assets, Container, Sprite, TextureSource, autoDetectRenderer } from '/modules/pixi.js/dist/pixi.mjs';
import { announce, readDrawingBuffer } from './readback.mjs';

TextureSource.defaultOptions.scaleMode = 'nearest';

// The key PixiJS gives a frame: its name in a hash, its index in an array.
function textureFor(sheets, names) {
  for (const name of names) {
    for (const sheet of sheets) {
      const frames = sheet.data.frames;
      const key = Array.isArray(frames) ? String(frames.findIndex((f) => f.filename === name)) : name;
      if (key !== '-1' && sheet.textures[key]) return { texture: sheet.textures[key], key };
    }
  }
  return null;
}

function animationChecks(sheets, tag, textures, failures) {
  const count = textures.length;
  const names = sheets.map((sheet) => sheet.data.animations?.[tag]).find((a) => a && a.length === count);
  if (!names) {
    failures.push(`no sheet lists ${count} frames under animations["${tag}"]`);
    return null;
  }
  // A sheet's animations take only its own frames; the frames of a multi-pack's
  // other sheets are found by name in the cache, where PixiJS puts them all.
  let listed = sheets.map((sheet) => sheet.animations?.[tag]).find((a) => a?.length === count && a.every(Boolean));
  if (!listed) listed = sheets.length > 1 ? names.map((name) => Assets.get(name)) : sheets[0].animations[tag];
  listed.forEach((texture, i) => {
    if (texture !== textures[i])
      failures.push(`animations["${tag}"][${i}] ("${names[i]}") is ${texture ? `the texture "${texture.label}"` : 'no texture PixiJS made'}, not frame ${i}`);
  });
  if (failures.length) return null;
  let animated;
  try {
    animated = new AnimatedSprite(listed, false);
  } catch (error) {
    failures.push(`new AnimatedSprite(sheet.animations["${tag}"]) throws: ${error.message}`);
    return null;
  }
  // One update of delta 1 at speed 1 moves one frame on, with no clock involved.
  const shown = [animated.currentFrame];
  let completed = false;
  animated.loop = false;
  animated.animationSpeed = 1;
  animated.onFrameChange = () => shown.push(animated.currentFrame);
  animated.onComplete = () => { completed = true; };
  animated.play();
  for (let step = 0; step < count && !completed; step++) {
    if (animated.texture !== listed[animated.currentFrame])
      failures.push(`AnimatedSprite shows another texture than its frame ${animated.currentFrame}`);
    animated.update({ deltaTime: 1, deltaMS: 1000 / 60, elapsedMS: 1000 / 60 });
  }
  const result = { shown, completed, playing: animated.playing };
  animated.destroy();
  return result;
}

async function renderRow(row) {
  const failures = [];
  const first = await Assets.load(row.data[0]);
  const sheets = [first, ...(first.linkedSheets ?? [])];
  const renderer = await autoDetectRenderer({
    preference: 'webgl', width: row.width, height: row.height, backgroundAlpha: 0, antialias: false,
    preserveDrawingBuffer: true, resolution: 1,
  });
  const stage = new Container();
  const textures = [];
  const sizes = row.frames.map((frame, i) => {
    const found = textureFor(sheets, frame.names);
    textures.push(found?.texture);
    if (!found) {
      failures.push(`frame ${i} ("${frame.name}"): PixiJS made no texture for it`);
      return null;
    }
    const sprite = new Sprite(found.texture);
    sprite.position.set(frame.slot.x, frame.slot.y);
    stage.addChild(sprite);
    return { width: found.texture.orig.width, height: found.texture.orig.height };
  });
  renderer.render(stage);
  const pixels = readDrawingBuffer(renderer.gl, row.width, row.height);
  const played = { check: 'AnimatedSprite', failures: [] };
  played.result = failures.length ? null : animationChecks(sheets, row.tag, textures, played.failures);
  stage.destroy({ children: true });
  renderer.destroy();
  // The next row's frames have the same names: PixiJS's cache keeps one of each.
  await Assets.unload(row.data[0]);
  return { pixels, sizes, failures, animation: played };
}

announce('PixiJS', renderRow);
