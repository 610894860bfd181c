// The viewer page in headless Chromium: the canvas shows the command's pixels,
// zooming draws the new view at the canvas's resolution within its limits,
// the keys zoom and pan, bad files and the reader's warnings are told, the
// size and the colour blocks are the command's facts.
import assert from 'node:assert/strict';
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, extname, join, normalize } from 'node:path';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';
import { chromiumPath } from './chromium.mjs';
import { designFiles, differingPixels, dist, nativeError, nativeInfo, nativePicture } from './native.mjs';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml' };

let server;
let browser;
let page;
let address;
// Every response of the page that said 4xx or 5xx.
const failedRequests = [];

before(async () => {
  server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://localhost').pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = join(dist, path === '/' ? 'index.html' : path);
    if (!file.startsWith(dist) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  address = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  page = await browser.newPage({ viewport: { width: 900, height: 600 }, deviceScaleFactor: 2 });
  page.on('pageerror', (error) => assert.fail(`page error: ${error.message}`));
  page.on('response', (response) => {
    if (response.status() >= 400) {
      failedRequests.push(`${response.status()} ${response.url()}`);
    }
  });
  await page.goto(address);
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function renders() {
  return Number(await page.evaluate(() => document.body.dataset.renders || 0));
}

// Waits for the page to draw once more than `before` times, or to fail.
async function nextDrawing(before) {
  await page.waitForFunction((count) => document.body.dataset.state === 'error' ||
    (document.body.dataset.state === 'drawn' && Number(document.body.dataset.renders) > count), before);
  return page.evaluate(() => document.body.dataset.state);
}

// The canvas's RGBA bytes, brought over as base64: a list of millions of numbers takes seconds.
async function canvasPixels() {
  const shown = await page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let at = 0; at < data.length; at += 0x8000) {
      text += String.fromCharCode(...data.subarray(at, at + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, data: btoa(text) };
  });
  return { ...shown, data: new Uint8Array(Buffer.from(shown.data, 'base64')) };
}

async function setSize(width, height) {
  await page.fill('#width', String(width));
  await page.fill('#height', String(height));
  await page.dispatchEvent('#height', 'change');
}

// Waits until the page has drawn all it was asked to: a run of wheel steps or
// keys is drawn once more after the first.
async function quiet() {
  let settled = await renders();
  for (;;) {
    await page.waitForTimeout(300);
    const now = await renders();
    if (now === settled && (await page.evaluate(() => document.body.dataset.state)) === 'drawn') {
      return;
    }
    settled = now;
  }
}

async function shownView() {
  return JSON.parse(await page.evaluate(() => document.body.dataset.view));
}

// Opens a file afresh (choosing the same file again changes nothing) and waits for its picture.
async function openDesign(file) {
  await page.setInputFiles('input#file', []);
  const count = await renders();
  await page.setInputFiles('input#file', file);
  return nextDrawing(count);
}

// Opens a design at the canvas's own size.
async function openAtCanvasSize(file) {
  if ((await page.inputValue('#width')) !== '' || (await page.inputValue('#height')) !== '') {
    await page.fill('#width', '');
    await page.fill('#height', '');
    const count = await renders();
    await page.dispatchEvent('#height', 'change');
    await nextDrawing(count);
  }
  await openDesign(file);
}

async function pressKeys(...keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
  }
  await quiet();
}

function closeTo(actual, expected, what) {
  assert.ok(Math.abs(actual - expected) <= 1e-9 * Math.max(1, Math.abs(expected)), `${what}: ${actual}, not ${expected}`);
}

// Small designs that show what the page tells, written where the test runs.
function withFixtures(run) {
  const folder = mkdtempSync(join(tmpdir(), 'draw3d-web-'));
  const file = (name, bytes) => {
    writeFileSync(join(folder, name), bytes);
    return join(folder, name);
  };
  // A header with none of DST's labels, six stitches and no end record: two warnings.
  const unlabelled = file('unlabelled.dst', Buffer.concat([Buffer.alloc(512, 0x20), Buffer.from(Array(6).fill([1, 1, 3]).flat())]));
  // Two threads in three blocks: the first thread sewn again after the second.
  const blocks = file('blocks.txt', ['units=10', 'thread #1946aa name="Royal Blue"', 'thread #c8102e name="Scarlet" code="1147"',
    '0 0', '100 0', '100 100', '100 100 color color=1', '0 100 color=1', '0 0 color=1', '50 50 color=1',
    '50 50 color color=0', '80 20', ''].join('\n'));
  // No unit: the size is told in design units.
  const unitless = file('unitless.txt', '0 0\n100 0\n100 50\n');
  return Promise.resolve(run({ unlabelled, blocks, unitless })).finally(() => rmSync(folder, { recursive: true, force: true }));
}

test('the canvas shows the command pixels of each design', async () => {
  const files = designFiles().slice(0, 8);
  for (const file of files) {
    await setSize(211, 157);
    const count = await renders();
    await page.setInputFiles('input#file', file);
    assert.equal(await nextDrawing(count), 'drawn', basename(file));
    const shown = await canvasPixels();
    const expected = nativePicture(file, ['--size', '211x157']);
    assert.deepEqual([shown.width, shown.height], [211, 157]);
    assert.equal(differingPixels(shown.data, expected.data), 0, basename(file));
    assert.ok((await page.locator('#blocks li').count()) > 0);
  }
});

test('the look switch draws the realistic look as the command does', async () => {
  const file = designFiles().find((name) => basename(name) === 'star.txt');
  await setSize(211, 157);
  await page.setInputFiles('input#file', []);
  let count = await renders();
  await page.setInputFiles('input#file', file);
  await nextDrawing(count);
  count = await renders();
  await page.selectOption('#look', 'realistic');
  assert.equal(await nextDrawing(count), 'drawn');
  const shown = await canvasPixels();
  const expected = nativePicture(file, ['--size', '211x157', '--look', 'realistic']);
  assert.equal(differingPixels(shown.data, expected.data), 0);
  count = await renders();
  await page.selectOption('#look', 'exact');
  await nextDrawing(count);
});

test('zooming draws the new view at the canvas resolution', async () => {
  const file = designFiles().find((name) => basename(name) === 'star.txt');
  await page.fill('#width', '');
  await page.fill('#height', '');
  let count = await renders();
  await page.dispatchEvent('#height', 'change');
  await nextDrawing(count);
  // The file chosen last may be this one: choosing it again changes nothing.
  await page.setInputFiles('input#file', []);
  count = await renders();
  await page.setInputFiles('input#file', file);
  await nextDrawing(count);
  const whole = JSON.parse(await page.evaluate(() => document.body.dataset.view));
  const box = await page.locator('canvas#picture').boundingBox();
  // Device pixels: twice the CSS size on this screen.
  assert.equal((await canvasPixels()).width, Math.round(box.width * 2));

  await page.mouse.move(box.x + box.width * 0.4, box.y + box.height * 0.5);
  count = await renders();
  await page.mouse.wheel(0, -400);
  await nextDrawing(count);
  // A run of wheel steps is drawn once more after the first: wait until the page is quiet.
  let settled = await renders();
  for (;;) {
    await page.waitForTimeout(300);
    const now = await renders();
    if (now === settled && (await page.evaluate(() => document.body.dataset.state)) === 'drawn') {
      break;
    }
    settled = now;
  }
  const zoomed = JSON.parse(await page.evaluate(() => document.body.dataset.view));
  assert.ok(zoomed[2] - zoomed[0] < (whole[2] - whole[0]) * 0.8, 'the view is smaller after zooming in');

  const shown = await canvasPixels();
  const expected = nativePicture(file, ['--size', `${shown.width}x${shown.height}`, '--view', zoomed.join(',')]);
  assert.equal(differingPixels(shown.data, expected.data), 0);
});

test('a file that cannot be read is told in the page', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'draw3d-web-'));
  try {
    const file = join(folder, 'broken.dst');
    writeFileSync(file, Uint8Array.of(1, 2, 3));
    await page.setInputFiles('input#file', file);
    await page.waitForFunction(() => document.body.dataset.state === 'error');
    const text = await page.textContent('#message');
    assert.equal(text, nativeError(file).replace(file, 'broken.dst'));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

test('the stitch player: the slider, the steps and the keys move the picture', async () => {
  const file = designFiles().find((name) => basename(name) === 'star.txt');
  await setSize(203, 151);
  await page.setInputFiles('input#file', []);
  let count = await renders();
  await page.setInputFiles('input#file', file);
  await nextDrawing(count);
  const stitches = Number(await page.getAttribute('#slider', 'max'));
  assert.ok(stitches > 10);
  assert.match(await page.textContent('#position'), new RegExp(`^stitch ${stitches.toLocaleString('en')} of`));

  const until = Math.floor(stitches / 2);
  count = await renders();
  await page.$eval('#slider', (slider, value) => {
    slider.value = String(value);
    slider.dispatchEvent(new Event('input'));
  }, until);
  await nextDrawing(count);
  assert.equal(differingPixels((await canvasPixels()).data, nativePicture(file, ['--size', '203x151', '--until', String(until)]).data), 0);
  assert.match(await page.textContent('#position'), /block \d+ of \d+/);

  count = await renders();
  await page.click('#step-on');
  await nextDrawing(count);
  assert.equal(await page.evaluate(() => document.body.dataset.sewn), String(until + 1));
  assert.equal(differingPixels((await canvasPixels()).data, nativePicture(file, ['--size', '203x151', '--until', String(until + 1)]).data), 0);

  count = await renders();
  await page.focus('#stage');
  await page.keyboard.press('Home');
  await nextDrawing(count);
  assert.equal(await page.evaluate(() => document.body.dataset.sewn), '0');

  // A stitch on with '.', and back with the left arrow on the slider, where the arrows do not pan.
  const view = await page.evaluate(() => document.body.dataset.view);
  count = await renders();
  await page.keyboard.press('.');
  await nextDrawing(count);
  assert.equal(await page.evaluate(() => document.body.dataset.sewn), '1');
  count = await renders();
  await page.focus('#slider');
  await page.keyboard.press('ArrowLeft');
  await nextDrawing(count);
  assert.equal(await page.evaluate(() => document.body.dataset.sewn), '0');
  assert.equal(await page.evaluate(() => document.body.dataset.view), view);

  count = await renders();
  await page.keyboard.press('PageDown');
  await nextDrawing(count);
  const firstBlockEnd = Number(await page.evaluate(() => document.body.dataset.sewn));
  assert.ok(firstBlockEnd > 0 && firstBlockEnd <= stitches);
  assert.equal(differingPixels((await canvasPixels()).data, nativePicture(file, ['--size', '203x151', '--until-block', '1']).data), 0);

  // Play runs to the end and stops there, the whole design drawn.
  await page.click('#play');
  await page.waitForFunction((all) => document.body.dataset.sewn === String(all) && document.body.dataset.state === 'drawn' &&
    document.getElementById('play').textContent === 'Play', stitches, { timeout: 60000 });
  assert.equal(differingPixels((await canvasPixels()).data, nativePicture(file, ['--size', '203x151']).data), 0);
});

test('the reader\'s warnings are shown with the design, and go with it', async () => {
  await withFixtures(async ({ unlabelled }) => {
    const expected = nativeInfo(unlabelled).warnings;
    assert.equal(expected.length, 2);
    assert.equal(await openDesign(unlabelled), 'drawn');
    assert.deepEqual(await page.locator('#warnings li').allTextContents(), expected.map((text) => `Warning: ${text}`));
    assert.ok(await page.isVisible('#warnings li >> text=this may not be a DST file'));
    assert.ok(await page.isVisible('#warnings li >> text=no end record before the end of the file'));

    const star = designFiles().find((name) => basename(name) === 'star.txt');
    await openDesign(star);
    assert.equal(await page.locator('#warnings li').count(), 0);

    // A file that cannot be read takes the warnings of the one before away too.
    await openDesign(unlabelled);
    await page.setInputFiles('input#file', { name: 'broken.dst', mimeType: 'application/octet-stream', buffer: Buffer.from([1, 2, 3]) });
    await page.waitForFunction(() => document.body.dataset.state === 'error');
    assert.equal(await page.locator('#warnings li').count(), 0);
    assert.ok(await page.isHidden('#design'));
  });
});

test('the size and the colour blocks in sewing order are the command\'s facts', async () => {
  await setSize(211, 157);
  await withFixtures(async ({ blocks, unitless }) => {
    for (const file of [blocks, ...designFiles()]) {
      assert.equal(await openDesign(file), 'drawn', basename(file));
      const facts = nativeInfo(file);
      const inches = (mm) => (mm / 25.4).toFixed(2);
      const size = facts.width_mm === null ? null
        : `${facts.width_mm.toFixed(1)} × ${facts.height_mm.toFixed(1)} mm · ${inches(facts.width_mm)} × ${inches(facts.height_mm)} in`;
      if (size !== null) {
        assert.equal(await page.textContent('#size'), size, basename(file));
      }
      const shown = await page.$$eval('#blocks li', (items) => items.map((item) => ({
        count: item.querySelector('.count').textContent,
        colour: getComputedStyle(item.querySelector('.swatch')).backgroundColor,
      })));
      const rgb = (hex) => `rgb(${[1, 3, 5].map((at) => Number.parseInt(hex.slice(at, at + 2), 16)).join(', ')})`;
      assert.deepEqual(shown, facts.blocks.map((block) => ({
        count: `${block.stitches.toLocaleString('en')} ${block.stitches === 1 ? 'stitch' : 'stitches'}`,
        colour: rgb(facts.threads[block.thread].colour),
      })), basename(file));
    }
    // The fixture's threads: blue, red, then blue again.
    await openDesign(blocks);
    assert.deepEqual(await page.locator('#blocks .thread').allTextContents(), ['Royal Blue', 'Scarlet 1147', 'Royal Blue']);
    assert.equal(await page.textContent('#size'), '10.0 × 10.0 mm · 0.39 × 0.39 in');

    await openDesign(unitless);
    assert.equal(await page.textContent('#size'), '100 × 50 design units (the format gives no millimetres)');
  });
});

test('zooming stops at a few threads across and at the whole design', async () => {
  const file = designFiles().find((name) => basename(name) === 'star.txt');
  await openAtCanvasSize(file);
  const whole = await shownView();
  await page.focus('#stage');
  // Farther than the whole design is nothing: one step closer after it is one step from the whole.
  await pressKeys('-', '+');
  const closer = await shownView();
  closeTo(closer[2] - closer[0], (whole[2] - whole[0]) / 1.25, 'the width one step closer');
  closeTo(closer[0] + closer[2], whole[0] + whole[2], 'the centre one step closer');

  // 15 steps of 1.25 from the whole star's 562 units come to 20.
  await pressKeys(...Array(20).fill('+'));
  const closest = await shownView();
  closeTo(Math.min(closest[2] - closest[0], closest[3] - closest[1]), 20, 'four threads of 5 units across the narrower side');
  const shown = await canvasPixels();
  const expected = nativePicture(file, ['--size', `${shown.width}x${shown.height}`, '--view', closest.join(',')]);
  assert.equal(differingPixels(shown.data, expected.data), 0);
  assert.ok(differingPixels(shown.data, expected.data.map(() => 255)) > 0, 'thread is shown, not a blank');

  // The wheel is held to the same limits.
  const box = await page.locator('canvas#picture').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, -2000);
  await quiet();
  closeTo((await shownView())[2] - (await shownView())[0], closest[2] - closest[0], 'the width after the wheel');
  for (let step = 0; step < 8; ++step) {
    await page.mouse.wheel(0, 2000);
  }
  await quiet();
  assert.deepEqual(await shownView(), whole);
});

test('the keys pan and zoom the view, but not while typing in a field', async () => {
  const file = designFiles().find((name) => basename(name) === 'star.txt');
  await openAtCanvasSize(file);
  const whole = await shownView();
  const { extent } = nativeInfo(file);
  await page.focus('#stage');
  await pressKeys('+', '+');
  const zoomed = await shownView();
  const width = zoomed[2] - zoomed[0];
  const height = zoomed[3] - zoomed[1];
  await pressKeys('ArrowRight', 'ArrowDown');
  const moved = await shownView();
  closeTo(moved[0], zoomed[0] + width * 0.1, 'left after one step right');
  closeTo(moved[1], zoomed[1] + height * 0.1, 'top after one step down');
  closeTo(moved[2] - moved[0], width, 'the width after panning');

  // Panning keeps the view's centre over the design.
  await pressKeys(...Array(20).fill('Shift+ArrowLeft'), ...Array(20).fill('Shift+ArrowUp'));
  const corner = await shownView();
  closeTo((corner[0] + corner[2]) / 2, extent[0], 'the centre at the left of the design');
  closeTo((corner[1] + corner[3]) / 2, extent[1], 'the centre at the top of the design');

  // Keys typed into the size field are its own: one key on the picture after them moves from where it was.
  await page.focus('#width');
  await page.keyboard.type('+-0');
  await page.keyboard.press('ArrowLeft');
  await page.focus('#stage');
  await pressKeys('ArrowDown');
  const after = await shownView();
  closeTo(after[0], corner[0], 'left after typing');
  closeTo(after[2] - after[0], corner[2] - corner[0], 'width after typing');
  closeTo(after[1], corner[1] + (corner[3] - corner[1]) * 0.1, 'top after typing and one step down');
  await page.fill('#width', '');

  // Ctrl with = is the browser's zoom, not the page's.
  await page.focus('#stage');
  await page.keyboard.press('Control+=');
  await pressKeys('ArrowUp');
  closeTo((await shownView())[2] - (await shownView())[0], width, 'the width after Ctrl and =');
  await pressKeys('0');
  assert.deepEqual(await shownView(), whole);

  // Space on a button presses it, and plays nothing.
  await pressKeys('+');
  await page.focus('#reset');
  await pressKeys(' ');
  assert.deepEqual(await shownView(), whole);
  assert.equal(await page.textContent('#play'), 'Play');
});

test('the favicon is served, and nothing the page asks for is missing', async () => {
  const href = await page.getAttribute('link[rel=icon]', 'href');
  const width = await page.evaluate(async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    return image.naturalWidth;
  }, href);
  assert.ok(width > 0);
  assert.deepEqual(failedRequests, []);
});
