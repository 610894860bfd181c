// The npm package in Node: the same pictures and messages as the native command.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { command, designFiles, differingPixels, dist, nativeError, nativePicture } from './native.mjs';

const { load } = await import(pathToFileURL(join(dist, 'draw3d.js')).href);
const d3 = await load();

test('load gives one module', async () => {
  assert.equal(await load(), d3);
  assert.match(d3.version, /^\d+\.\d+\.\d+$/);
});

test('every design renders as the command renders it, bit for bit', () => {
  for (const file of designFiles()) {
    const expected = nativePicture(file, ['--size', '203x151']);
    const picture = d3.render(readFileSync(file), basename(file), { width: 203, height: 151 });
    assert.equal(picture.width, 203);
    assert.equal(picture.height, 151);
    assert.ok(picture.data instanceof Uint8ClampedArray);
    assert.equal(differingPixels(picture.data, expected.data), 0, basename(file));
  }
});

test('options reach the picture as the command options do', () => {
  const file = join(designFiles()[0], '..', 'star.txt');
  const bytes = readFileSync(file);
  const cases = [
    [{ background: 'none', threadWidth: 8 }, ['--background', 'none', '--thread-width', '8']],
    [{ palette: ['#102030', '#c8102e'], view: [-200, -200, 100, 100] }, ['--palette', '#102030,#c8102e', '--view', '-200,-200,100,100']],
    [{ look: 'realistic' }, ['--look', 'realistic']],
    [{ look: 'realistic', light: 60 }, ['--look', 'realistic', '--light', '60']],
    [{ look: 'realistic', light: 'none' }, ['--look', 'realistic', '--light', 'none']],
    [{ ghostMode: true, background: '#000000' }, ['--ghost', '--background', '#000000']],
  ];
  for (const [options, args] of cases) {
    const expected = nativePicture(file, ['--size', '160x120', ...args]);
    const picture = d3.render(bytes, 'star.txt', { width: 160, height: 120, ...options });
    assert.equal(differingPixels(picture.data, expected.data), 0, JSON.stringify(options));
  }
});

test('the options that draw3d.d.ts declares are the ones render takes', () => {
  const declaration = readFileSync(join(dist, 'draw3d.d.ts'), 'utf8');
  const body = declaration.match(/export interface RenderOptions \{([^}]*)\}/)[1];
  const declared = [...body.matchAll(/^\s+(\w+)\?:/gm)].map((found) => found[1]).sort();
  // The module's fields by name, those that several fields carry together
  // under one option, and the picture's size.
  const parts = /^(has[A-Z]\w*|view[XY][01]|paletteCount)$/;
  const taken = [...d3.fields.keys()].filter((name) => !parts.test(name));
  assert.deepEqual(declared, [...taken, 'view', 'width', 'height', 'pixelsPerMm'].sort());
});

test('a width alone gives the command --width picture', () => {
  const file = join(designFiles()[0], '..', 'star.txt');
  const expected = nativePicture(file, ['--width', '120']);
  const picture = d3.render(readFileSync(file), 'star.txt', { width: 120 });
  assert.deepEqual([picture.width, picture.height], [expected.width, expected.height]);
  assert.equal(differingPixels(picture.data, expected.data), 0);
});

test('info gives the facts of info --json, the same object', () => {
  for (const file of designFiles()) {
    for (const [args, options] of [[[], {}], [['--jumps-per-trim', '1', '--jumps-as-sequins'], { jumpsPerTrim: 1, jumpsAsSequins: true }]]) {
      const line = execFileSync(command, ['info', '--json', ...args, file], { encoding: 'utf8' });
      const expected = { ...JSON.parse(line), file: basename(file) };
      assert.deepEqual(d3.info(readFileSync(file), basename(file), options), expected, basename(file));
    }
  }
  const star = d3.info(readFileSync(join(designFiles()[0], '..', 'star.txt')), 'star.txt');
  assert.equal(star.blocks.length, star.colour_changes + 1);
  assert.match(star.threads[0].colour, /^#[0-9a-f]{6}$/);
});

test('bad files and bad options throw Errors with the command messages', () => {
  const folder = mkdtempSync(join(tmpdir(), 'draw3d-web-'));
  try {
    const cases = [['short.dst', Uint8Array.of(1, 2, 3)], ['empty.txt', new Uint8Array()], ['what.xyz', Uint8Array.of(0, 0, 0, 0)]];
    for (const [name, bytes] of cases) {
      const file = join(folder, name);
      writeFileSync(file, bytes);
      const message = nativeError(file).replace(file, name);
      assert.throws(() => d3.info(bytes, name), { message }, name);
      assert.throws(() => d3.render(bytes, name, { width: 10, height: 10 }), { message }, name);
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  const star = readFileSync(join(designFiles()[0], '..', 'star.txt'));
  assert.throws(() => d3.render(star, 'star.txt', { width: 0, height: 10 }), Error);
  assert.throws(() => d3.render(star, 'star.txt', { width: 70000, height: 10 }), /too large/);
  assert.throws(() => d3.render(star, 'star.txt', { width: 10, height: 10, threadWidth: -1 }), Error);
  assert.throws(() => d3.render(star, 'star.txt', { width: 10, height: 10, noSuchOption: 1 }), /unknown option/);
  assert.throws(() => d3.render(star, 'star.txt', { width: 10, height: 10, background: 'reddish' }), /not a colour/);
});

test('a render up to a stitch, and frames drawn on from one another, are the command pictures', () => {
  const file = join(designFiles()[0], '..', 'star.txt');
  const bytes = readFileSync(file);
  const info = d3.info(bytes, 'star.txt');
  const blocks = d3.colourBlockEnds(bytes, 'star.txt');
  assert.equal(blocks.length, info.colour_changes + 1);
  assert.equal(blocks.at(-1).end, info.records);
  const until = Math.floor(info.records / 3);
  const expected = nativePicture(file, ['--size', '160x120', '--until', String(until)]);
  const picture = d3.render(bytes, 'star.txt', { width: 160, height: 120, untilStitch: until });
  assert.equal(differingPixels(picture.data, expected.data), 0);
  const block = nativePicture(file, ['--size', '160x120', '--until-block', '1']);
  assert.equal(differingPixels(d3.render(bytes, 'star.txt', { width: 160, height: 120, untilBlock: 1 }).data, block.data), 0);

  const frames = [...d3.frames(bytes, 'star.txt', { count: 5, width: 160, height: 120, look: 'realistic' })];
  assert.equal(frames.length, 5);
  for (const k of [1, 3, 5]) {
    const end = Math.floor((info.records * k) / 5);
    const fresh = nativePicture(file, ['--size', '160x120', '--look', 'realistic', '--until', String(end)]);
    assert.equal(differingPixels(frames[k - 1].data, fresh.data), 0, `frame ${k}`);
  }
  // Back to an earlier stitch: drawn from the start again, to the same pixels.
  const sewing = d3.sewing(bytes, 'star.txt', { width: 160, height: 120 });
  try {
    sewing.picture(info.records);
    assert.equal(differingPixels(sewing.picture(until).data, expected.data), 0);
    assert.throws(() => sewing.picture(info.records + 1), /end: a whole number of stitch records/);
  } finally {
    sewing.close();
  }
  assert.throws(() => d3.render(bytes, 'star.txt', { width: 10, height: 10, untilStitch: info.records + 1 }),
    /the options ask for what this design cannot give|cannot/);
  assert.throws(() => [...d3.frames(bytes, 'star.txt', { count: 0 })], /count: a whole number of frames/);
});
