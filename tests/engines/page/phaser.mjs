// Loads one row's sheets as Phaser 3 users do (an Aseprite-style atlas, one
// atlas per sheet, or a multi-atlas), draws every frame as an Image at its
// slot, and builds the animation of meta.frameTags with createFromAseprite.
import { announce, readDrawingBuffer } from './readback.mjs';

const Phaser = window.Phaser;

function preload(scene, row) {
  if (row.phaser === 'multiatlas') scene.load.multiatlas('sheet', row.data[0], row.folder);
  else if (row.data.length === 1) scene.load.aseprite('sheet', row.pictures[0], row.data[0]);
  else row.data.forEach((data, page) => scene.load.atlas(`sheet-${page}`, row.pictures[page], data));
}

function frameFor(scene, names) {
  for (const name of names) {
    for (const key of scene.textures.getTextureKeys()) {
      const texture = scene.textures.get(key);
      if (key.startsWith('sheet') && texture.has(name)) return { key, name, frame: texture.get(name) };
    }
  }
  return null;
}

function animationChecks(scene, row, frames, failures) {
  const made = scene.anims.createFromAseprite('sheet');
  const animation = made.find((a) => a.key === row.tag);
  if (!animation) {
    failures.push(`createFromAseprite made no animation "${row.tag}" (it made ${JSON.stringify(made.map((a) => a.key))})`);
    return null;
  }
  const shown = animation.frames.map((f) => f.frame?.name);
  if (animation.frames.length !== frames.length)
    failures.push(`createFromAseprite's "${row.tag}" has ${animation.frames.length} frames, not ${frames.length}: ${JSON.stringify(shown)}`);
  animation.frames.forEach((f, i) => {
    if (i < frames.length && f.frame !== frames[i])
      failures.push(`createFromAseprite's "${row.tag}" frame ${i} shows the texture frame "${f.frame?.name}", not "${frames[i]?.name}"`);
  });
  return { shown, durations: animation.frames.map((f) => f.duration) };
}

function renderRow(row) {
  return new Promise((resolve, reject) => {
    const failures = [];
    let result = null;
    const scene = {
      preload() {
        this.load.on('loaderror', (file) => failures.push(`Phaser could not load ${file.src}`));
        preload(this, row);
      },
      create() {
        try {
          const frames = [];
          const sizes = row.frames.map((frame, i) => {
            const found = frameFor(this, frame.names);
            frames.push(found?.frame);
            if (!found) {
              failures.push(`frame ${i} ("${frame.name}"): Phaser has no texture frame of that name`);
              return null;
            }
            this.add.image(frame.slot.x, frame.slot.y, found.key, found.name).setOrigin(0, 0);
            return { width: found.frame.realWidth, height: found.frame.realHeight };
          });
          const played = { check: 'createFromAseprite', failures: [] };
          played.result = row.phaser === 'aseprite' ? animationChecks(this, row, frames, played.failures) : null;
          this.game.events.once(Phaser.Core.Events.POST_RENDER, () => {
            const pixels = readDrawingBuffer(this.game.renderer.gl, row.width, row.height);
            result = { pixels, sizes, failures, animation: row.phaser === 'aseprite' ? played : null };
            this.game.destroy(true);
          });
        } catch (error) {
          reject(error);
        }
      },
    };
    const game = new Phaser.Game({
      type: Phaser.WEBGL, width: row.width, height: row.height, transparent: true, banner: false,
      audio: { noAudio: true }, input: false,
      render: { antialias: false, pixelArt: true, roundPixels: true, preserveDrawingBuffer: true },
      scene,
    });
    game.events.once(Phaser.Core.Events.DESTROY, () => {
      // Phaser leaves its context to the collector, and a page holds only so
      // many: it is let go once the renderer, destroyed after this event, is done.
      const gl = game.renderer?.gl;
      queueMicrotask(() => gl?.getExtension('WEBGL_lose_context')?.loseContext());
      if (result) resolve(result);
      else reject(new Error('Phaser stopped before drawing'));
    });
  });
}

announce('Phaser', renderRow);
