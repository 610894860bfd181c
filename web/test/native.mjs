// The native draw3d command, for pictures to compare the module's with.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import pngjs from 'pngjs';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const dist = join(root, 'web', 'dist');
export const command = process.env.DRAW3D_COMMAND ?? join(root, 'build', 'default', 'cli', 'draw3d');

if (!existsSync(command)) {
  throw new Error(`the native command is not built: ${command} (cmake --workflow --preset default, or set DRAW3D_COMMAND)`);
}

// The designs the project ships, and the real files of DRAW3D_SAMPLES when it is set.
export function designFiles() {
  // Only the designs: a picture the tour leaves beside them is none.
  const files = readdirSync(join(root, 'examples', 'designs'))
    .filter((name) => name.endsWith('.txt'))
    .map((name) => join(root, 'examples', 'designs', name));
  const samples = process.env.DRAW3D_SAMPLES;
  if (samples && existsSync(samples)) {
    for (const name of readdirSync(samples).sort()) {
      if (!/\.(md|tsv)$/.test(name)) {
        files.push(join(samples, name));
      }
    }
  }
  return files;
}

// The command's picture of a file as { width, height, data } RGBA.
export function nativePicture(file, args) {
  const folder = mkdtempSync(join(tmpdir(), 'draw3d-web-'));
  try {
    const out = join(folder, 'picture.png');
    execFileSync(command, ['render', file, '-o', out, ...args], { stdio: ['ignore', 'ignore', 'pipe'] });
    const png = pngjs.PNG.sync.read(readFileSync(out));
    return { width: png.width, height: png.height, data: new Uint8Array(png.data) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The command's facts of a file: the object of `draw3d info --json`.
export function nativeInfo(file) {
  return JSON.parse(execFileSync(command, ['info', '--json', file], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }));
}

// The command's one-line error for a file, without its "draw3d: " prefix.
export function nativeError(file) {
  const folder = mkdtempSync(join(tmpdir(), 'draw3d-web-'));
  try {
    const run = spawnSync(command, ['render', file, '-o', join(folder, 'picture.png')], { encoding: 'utf8' });
    return run.stderr.split('\n')[0].replace(/^draw3d: /, '');
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// How many pixels of two pictures differ.
export function differingPixels(a, b) {
  let differing = 0;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2] || a[i + 3] !== b[i + 3]) {
      ++differing;
    }
  }
  return differing;
}
